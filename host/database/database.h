// The drawing database: objects kept as group lists, with handles, owners,
// symbol tables, block definitions, layouts and the drawing's header.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/group.h"

namespace torvel {

using ObjectId = uint32_t;  // 0 is "no object"

enum class Section : uint8_t { Entity, TableRecord, BlockHeader, BlockEnd, Object, Table };

// An object's type name, upper case ("LINE", "LAYER", "DICTIONARY" ...), kept
// once for the whole process: a drawing of a million lines holds one "LINE"
// and a pointer to it in each object. Reads like the string it stands for.
class TypeName {
public:
    TypeName() = default;
    TypeName(const std::string &name) : name_(Intern(name)) {}
    TypeName(const char *name) : name_(Intern(name)) {}

    const std::string &str() const { return name_ ? *name_ : Empty(); }
    operator const std::string &() const { return str(); }
    const char *c_str() const { return str().c_str(); }
    size_t size() const { return str().size(); }
    bool empty() const { return name_ == nullptr; }

    // one name, one pointer: two names are equal when their pointers are
    friend bool operator==(const TypeName &a, const TypeName &b) { return a.name_ == b.name_; }
    friend bool operator==(const TypeName &a, const std::string &b) { return a.str() == b; }
    friend bool operator==(const std::string &a, const TypeName &b) { return a == b.str(); }
    friend bool operator==(const TypeName &a, const char *b) { return a.str() == b; }
    friend bool operator==(const char *a, const TypeName &b) { return a == b.str(); }
    friend bool operator!=(const TypeName &a, const TypeName &b) { return !(a == b); }
    friend bool operator!=(const TypeName &a, const std::string &b) { return !(a == b); }
    friend bool operator!=(const std::string &a, const TypeName &b) { return !(a == b); }
    friend bool operator!=(const TypeName &a, const char *b) { return !(a == b); }
    friend bool operator!=(const char *a, const TypeName &b) { return !(a == b); }
    friend std::string operator+(const TypeName &a, const std::string &b) { return a.str() + b; }
    friend std::string operator+(const std::string &a, const TypeName &b) { return a + b.str(); }
    friend std::string operator+(const TypeName &a, const char *b) { return a.str() + b; }
    friend std::string operator+(const char *a, const TypeName &b) { return a + b.str(); }
    friend std::ostream &operator<<(std::ostream &os, const TypeName &t) { return os << t.str(); }

private:
    static const std::string *Intern(const std::string &name);   // null for ""
    static const std::string &Empty();
    const std::string *name_ = nullptr;
};

// An object's extended data: a group list that most objects never have, so
// that an empty one costs a pointer and the list is made on its first group.
// Reads as the GroupList it holds.
class XDataList {
public:
    XDataList() = default;
    XDataList(const GroupList &groups) { *this = groups; }
    XDataList(GroupList &&groups) { *this = std::move(groups); }
    XDataList(const XDataList &other) { *this = other.Groups(); }
    XDataList(XDataList &&) noexcept = default;
    XDataList &operator=(const XDataList &other) {
        if (this != &other) *this = other.Groups();
        return *this;
    }
    XDataList &operator=(XDataList &&) noexcept = default;
    XDataList &operator=(const GroupList &groups) {
        if (groups.empty()) list_.reset();
        else if (list_) *list_ = groups;
        else list_.reset(new GroupList(groups));
        return *this;
    }
    XDataList &operator=(GroupList &&groups) {
        if (groups.empty()) list_.reset();
        else list_.reset(new GroupList(std::move(groups)));
        return *this;
    }

    const GroupList &Groups() const { return list_ ? *list_ : Empty(); }
    operator const GroupList &() const { return Groups(); }
    GroupList &Edit() {   // the list to change in place, made when there is none
        if (!list_) list_.reset(new GroupList);
        return *list_;
    }

    bool empty() const { return !list_ || list_->empty(); }
    size_t size() const { return list_ ? list_->size() : 0; }
    GroupList::const_iterator begin() const { return Groups().begin(); }
    GroupList::const_iterator end() const { return Groups().end(); }
    Group *begin() { return list_ ? list_->data() : nullptr; }
    Group *end() { return list_ ? list_->data() + list_->size() : nullptr; }
    const Group &operator[](size_t i) const { return (*list_)[i]; }
    Group &operator[](size_t i) { return (*list_)[i]; }
    const Group &at(size_t i) const { return Groups().at(i); }
    const Group &back() const { return list_->back(); }
    Group &back() { return list_->back(); }
    void push_back(Group g) { Edit().push_back(std::move(g)); }

    friend bool operator==(const XDataList &a, const XDataList &b) { return a.Groups() == b.Groups(); }
    friend bool operator==(const XDataList &a, const GroupList &b) { return a.Groups() == b; }
    friend bool operator==(const GroupList &a, const XDataList &b) { return a == b.Groups(); }

private:
    static const GroupList &Empty();
    std::unique_ptr<GroupList> list_;
};

struct DbObject {
    DbObject() : order(0), section(Section::Entity), erased(false) {}
    ObjectId id = 0;
    uint32_t order : 28;       // index in the block's entity list
    Section section : 3;
    bool erased : 1;
    TypeName type;             // upper case: "LINE", "LAYER", "BLOCK", "DICTIONARY" ...
    uint64_t handle = 0;
    ObjectId owner = 0;        // entity: its block record; sub-entity: its parent; record: 0
    ObjectId block = 0;        // entities: the BLOCK_RECORD whose list holds them
    GroupList groups;          // every group after the type, in order; 5 and 330 included
    XDataList xdata;           // 1001 application, then its groups; repeated per application
};

// What an undo step must put back.
struct ObjectImage {
    ObjectId id;
    bool existed;              // false: the object was created in this step
    DbObject before;
};

class UndoLog;

struct BlockDef {
    ObjectId record = 0;        // BLOCK_RECORD table record
    ObjectId begin = 0;         // BLOCK entity
    ObjectId end = 0;           // ENDBLK entity
    std::vector<ObjectId> entities;  // in drawing order, sub-entities after their parent
};

struct SymbolTable {
    std::string name;                               // "LAYER"
    ObjectId table = 0;                             // the TABLE object
    std::vector<ObjectId> records;                  // in order
    std::unordered_map<std::string, ObjectId> byName;  // upper-case name
    std::unordered_map<ObjectId, std::string> nameById; // the key each indexed record is under
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // An empty drawing with every table, the standard records, model and
    // paper space, their layouts and the root dictionary.
    static std::unique_ptr<Database> CreateEmpty();

    // ---- objects
    DbObject *Get(ObjectId id);
    const DbObject *Get(ObjectId id) const;
    ObjectId ByHandle(uint64_t handle) const;
    size_t ObjectCount() const { return objectCount_; }
    // The next handle to hand out ($HANDSEED): above every handle in use.
    // Handles are 64 bits wide; once FFFFFFFFFFFFFFFF is in use the space
    // above is exhausted, NextHandle stays at that value and new objects get
    // the lowest handles nobody uses.
    uint64_t NextHandle() const { return handlesExhausted_ ? UINT64_MAX : nextHandle_; }
    void SetNextHandle(uint64_t h);
    uint64_t AllocateHandle();
    // While a drawing is read: handles of the file not yet added, which the
    // search for an unused handle must pass over.
    std::function<bool(uint64_t)> reservedHandle;

    // Adds a new object; assigns an id and, when handle is 0, a new handle.
    // Entities go to the end of `block`'s list (model space when 0).
    ObjectId AddEntity(const std::string &type, GroupList groups, ObjectId block, ObjectId owner = 0,
                       uint64_t handle = 0);
    ObjectId AddObject(Section section, const std::string &type, GroupList groups, uint64_t handle = 0);
    // While a drawing is read: an object kept with its groups before it has
    // a handle (or, an entity, a place), so that a big drawing is not held
    // twice. Until it is placed its handle field is the reader's; PlaceObject
    // and PlaceEntity then do what AddObject and AddEntity do.
    ObjectId StageObject(Section section, TypeName type, GroupList groups, XDataList xdata);
    void PlaceObject(ObjectId id, uint64_t handle);
    void PlaceEntity(ObjectId id, ObjectId block, ObjectId owner, uint64_t handle);
    // Room for `count` more handles, for a reader that knows how many come.
    void ReserveHandles(size_t count);

    // Before-image hook: every mutation goes through Touch(id) first.
    void Touch(ObjectId id);
    // Replaces an object's groups (keeping the handle and owner groups).
    void SetGroups(ObjectId id, GroupList groups);
    void SetXData(ObjectId id, GroupList xdata);
    void SetErased(ObjectId id, bool erased);  // with its sub-entities

    // ---- tables
    static const std::vector<std::string> &TableNames();  // VPORT, LTYPE, LAYER, ...
    SymbolTable *Table(const std::string &name);           // case-insensitive
    const SymbolTable *Table(const std::string &name) const;
    ObjectId FindRecord(const std::string &table, const std::string &name) const;
    ObjectId AddRecord(const std::string &table, GroupList groups, uint64_t handle = 0);
    void ReindexRecord(ObjectId id);   // after its name (group 2) changed
    void ReindexNames();               // after every name may have changed (text recoded)
    std::string RecordName(ObjectId id) const;

    // ---- blocks
    BlockDef *Block(ObjectId record);
    const BlockDef *Block(ObjectId record) const;
    ObjectId BlockByName(const std::string &name) const;   // BLOCK_RECORD id
    ObjectId ModelSpace() const { return modelSpace_; }
    ObjectId PaperSpace() const { return paperSpace_; }
    // Creates BLOCK_RECORD, BLOCK and ENDBLK; `flags` as group 70.
    ObjectId CreateBlock(const std::string &name, int flags, const std::array<double, 3> &base,
                         ObjectId layoutOrZero = 0);
    std::vector<ObjectId> BlockRecords() const;   // all, in table order
    std::string NewAnonymousBlockName(const std::string &prefix);  // "*U12"

    // The entity after `id` (live or erased as asked), or 0. Model and paper
    // space together in creation order, parts after their parent; inside a
    // block its own list.
    ObjectId NextEntity(ObjectId id, bool includeErased = false) const;
    ObjectId FirstEntity() const;
    ObjectId LastEntity() const;     // last main entity (not a sub-entity) in model/paper space
    // Calls f for every live entity of model and paper space in order.
    void ForEachSpaceEntity(const std::function<void(const DbObject &)> &f) const;

    // ---- header (drawing variables, "$ACADVER" -> groups)
    std::vector<std::pair<std::string, GroupList>> header;
    GroupList *HeaderVar(const std::string &name);
    void SetHeaderVar(const std::string &name, GroupList value);

    // ---- non-graphical objects (OBJECTS section) in order
    std::vector<ObjectId> objectsSection;
    ObjectId rootDictionary = 0;

    // Other sections kept as read (CLASSES, THUMBNAILIMAGE ...): name -> raw pairs
    std::vector<std::pair<std::string, GroupList>> extraSections;
    // texts whose file bytes a plain conversion would not give back (drawing_text.h)
    std::shared_ptr<struct FileTexts> fileTexts;

    // ---- applications
    bool IsAppRegistered(const std::string &name) const;
    ObjectId RegisterApp(const std::string &name);

    // ---- undo
    UndoLog *undo = nullptr;

    // Called after an entity's geometry or state may have changed (added,
    // modified, erased, restored by undo): spatial indexes listen here.
    // (mutable: an index built lazily for a const drawing registers itself)
    mutable std::vector<std::function<void(ObjectId)>> observers;
    void Changed(ObjectId id) const {
        for (auto &f : observers) f(id);
    }
    uint64_t revision = 0;   // bumped by every change

    // Index of the block list that owns entity `id` (model/paper/other block).
    void RebuildOrder(ObjectId block);

    // Generic accessors used by loaders: make the table skeleton.
    SymbolTable &EnsureTable(const std::string &name, uint64_t handle = 0);
    void RegisterBlockParts(ObjectId record, ObjectId begin, ObjectId end);
    void SetSpaces(ObjectId model, ObjectId paper) { modelSpace_ = model; paperSpace_ = paper; }
    void RestoreImage(const ObjectImage &image);

private:
    static void IndexRecordName(SymbolTable &t, const std::string &name, ObjectId id);
    static void UnindexRecordName(SymbolTable &t, ObjectId id);
    void IndexBlockName(const std::string &name, ObjectId record);
    void UnindexBlockName(ObjectId record);

    // Objects in chunks of kChunkSize, never moved or freed before the
    // drawing: object id is at chunks_[(id - 1) / kChunkSize][(id - 1) % kChunkSize].
    // Small chunks keep the many small drawings cheap; for a big one the
    // chunk costs one allocation per kChunkSize objects.
    static constexpr unsigned kChunkBits = 6;
    static constexpr size_t kChunkSize = size_t(1) << kChunkBits;
    std::vector<std::unique_ptr<DbObject[]>> chunks_;
    size_t objectCount_ = 0;

    // Handle -> id: open addressing with linear probing over a power-of-two
    // table of ids (0: free slot); a slot's handle is read from its object.
    // Handles are never taken out (an erased object keeps its handle).
    struct HandleEntry {
        ObjectId id = 0;     // 0: a free slot
        uint32_t tag = 0;    // digest of the object's handle
    };
    std::vector<HandleEntry> handleSlots_;
    size_t handleCount_ = 0;
    unsigned handleBits_ = 0;   // handleSlots_.size() == 1 << handleBits_
    size_t HandleSlot(uint64_t handle) const;
    size_t FindHandleSlot(uint64_t handle) const;
    void IndexHandle(uint64_t handle, ObjectId id);
    void ResizeHandleTable(unsigned bits);
    DbObject *NewObject(Section section, TypeName type, GroupList groups);
    void GiveHandle(DbObject *obj, uint64_t handle);
    void PlaceInBlock(DbObject *obj, ObjectId block, ObjectId owner);
    std::map<std::string, SymbolTable> tables_;         // upper-case table name
    std::unordered_map<ObjectId, BlockDef> blocks_;     // by BLOCK_RECORD id
    std::unordered_map<std::string, ObjectId> blockByName_;
    std::unordered_map<ObjectId, std::string> blockNameById_;   // the key each record is under
    ObjectId modelSpace_ = 0, paperSpace_ = 0;
    void NoteHandleUsed(uint64_t h);

    uint64_t nextHandle_ = 0x20;
    bool handlesExhausted_ = false;
    uint64_t gapCursor_ = 1;   // where the search for an unused handle goes on
    int anonymousCounter_ = 0;
};

std::string HandleToHex(uint64_t h);
bool HexToHandle(std::string_view hex, uint64_t *h);

// Index in `groups` of the object's own handle, or -1: the first 5 (105 for a
// dimension style) ahead of the first subclass marker, or anywhere in a list
// without markers. Every other 5 or 105 group is data (sort handles, arrow
// block names) and stays where it is.
int OwnHandleIndex(const std::string &type, const GroupList &groups);

}  // namespace torvel
