/*
 * Holds a drawing's objects in fixed-size chunks addressed by 1-based id. It also keeps an
 * open-addressed table from handles to ids, per-table name indexes for symbol-table records, and
 * per-block entity lists. A new object goes through NewObject; GiveHandle then picks, notes and
 * indexes its handle, and PlaceInBlock or AddRecord links it to its owner. Staged objects take the
 * same steps later through PlaceObject or PlaceEntity. Most changes raise revision and, when an
 * undo recorder is set, tell it, while ReindexRecord carries name changes of records back into the
 * indexes.
 */
#include "database/database.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "database/undo.h"

namespace torvel {

std::string HandleToHex(uint64_t h) {
    // Digits are written from the end of the buffer, and sixteen fit any 64-bit value. Zero still
    // yields "0" because the loop runs once; 0x1F gives "1F".
    char buf[16];
    char *p = buf + sizeof buf;
    do {
        *--p = "0123456789ABCDEF"[h & 15];
        h >>= 4;
    } while (h);
    return std::string(p, buf + sizeof buf);
}

bool HexToHandle(std::string_view hex, uint64_t *h) {
    // At most sixteen digits are accepted, so the shifts never overflow; *h is left untouched on
    // any rejected input. "2a" gives 42.
    if (hex.empty() || hex.size() > 16) return false;
    uint64_t v = 0;
    for (char c : hex) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = (v << 4) | unsigned(d);
    }
    *h = v;
    return true;
}

// A drawing holds millions of objects: DbObject is 64 bytes on 64-bit hosts
// (it was 120 with a string type, a separate section and erased, a size_t
// order and an inline extended-data list).
static_assert(sizeof(TypeName) == sizeof(void *) && sizeof(XDataList) == sizeof(void *), "one pointer each");
static_assert(sizeof(void *) != 8 || sizeof(DbObject) == 64, "keep DbObject at 64 bytes");

const std::string *TypeName::Intern(const std::string &name) {
    // An empty name interns to null. Set nodes never move on rehash, so a returned pointer stays
    // valid, and equal names yield the same pointer.
    if (name.empty()) return nullptr;
    // never freed: names stay valid for objects that outlive static destruction
    static std::mutex *guard = new std::mutex;
    static std::unordered_set<std::string> *names = new std::unordered_set<std::string>;
    // Guards the shared set against callers on several threads.
    std::lock_guard<std::mutex> lock(*guard);
    return &*names->insert(name).first;
}

const std::string &TypeName::Empty() {
    static const std::string *empty = new std::string;
    return *empty;
}

const GroupList &XDataList::Empty() {
    static const GroupList *empty = new GroupList;
    return *empty;
}

Database::Database() = default;
Database::~Database() = default;

DbObject *Database::Get(ObjectId id) {
    // Ids start at 1, so 0 and anything past the count give null. id - 1 splits into a chunk index
    // in the high bits and a place in the chunk in the low bits; the shift and the mask agree only
    // when kChunkSize is 1 << kChunkBits. Chunks are held by pointer, so objects never move as
    // more are added.
    if (id == 0 || id > objectCount_) return nullptr;
    return &chunks_[(id - 1) >> kChunkBits][(id - 1) & (kChunkSize - 1)];
}

const DbObject *Database::Get(ObjectId id) const {
    if (id == 0 || id > objectCount_) return nullptr;
    return &chunks_[(id - 1) >> kChunkBits][(id - 1) & (kChunkSize - 1)];
}

// Handles mostly come in runs (0x20, 0x21 ...): a run of eight shares one
// cache line of the table, and a multiplicative hash spreads the runs.
size_t Database::HandleSlot(uint64_t handle) const {
    // handle >> 3 names a run of eight consecutive handles. The multiply, and then the top
    // handleBits_ - 3 bits of the product, pick a group of eight slots, and the handle's low three
    // bits pick the slot inside it, so handles 0x20 to 0x27 land in eight adjacent slots.
    size_t run = size_t(((handle >> 3) * 0x9E3779B97F4A7C15ull) >> (64 - (handleBits_ - 3)));
    return (run << 3) | size_t(handle & 7);
}

// A slot keeps a digest of its handle, so that a probe reads the object
// only when the digests agree.
static uint32_t HandleTag(uint64_t handle) { return uint32_t(handle) ^ uint32_t(handle >> 32); }

// The slot that holds this handle, or the free slot where it would go.
size_t Database::FindHandleSlot(uint64_t handle) const {
    const size_t mask = handleSlots_.size() - 1;
    const uint32_t tag = HandleTag(handle);
    size_t i = HandleSlot(handle);
    // Linear probing stops at the first empty slot (id 0), and the 5/8 fill limit keeps one
    // available. The tag check avoids reading objects whose handle cannot match.
    for (; handleSlots_[i].id; i = (i + 1) & mask) {
        const HandleEntry &s = handleSlots_[i];
        if (s.tag == tag && Get(s.id)->handle == handle) break;
    }
    return i;
}

ObjectId Database::ByHandle(uint64_t handle) const {
    // Handle 0 is never indexed, and an empty table holds nothing.
    if (handle == 0 || handleSlots_.empty()) return 0;
    return handleSlots_[FindHandleSlot(handle)].id;
}

void Database::ResizeHandleTable(unsigned bits) {
    std::vector<HandleEntry> old;
    old.swap(handleSlots_);
    handleBits_ = bits;
    handleSlots_.assign(size_t(1) << handleBits_, HandleEntry{});
    const size_t mask = handleSlots_.size() - 1;
    // Each entry is placed afresh by its object's stored handle; its tag stays valid because the
    // handle is unchanged.
    for (const HandleEntry &o : old) {
        if (o.id == 0) continue;
        size_t i = HandleSlot(Get(o.id)->handle);
        while (handleSlots_[i].id) i = (i + 1) & mask;
        handleSlots_[i] = o;
    }
}

// at most 5/8 full, so that a probe meets a free slot soon
static bool HandleTableFull(size_t count, size_t slots) { return count * 8 > slots * 5; }

void Database::ReserveHandles(size_t count) {
    unsigned bits = handleBits_ ? handleBits_ : 8;
    while (HandleTableFull(handleCount_ + count, size_t(1) << bits)) ++bits;
    if (bits != handleBits_) ResizeHandleTable(bits);
}

void Database::IndexHandle(uint64_t handle, ObjectId id) {
    if (handle == 0) return;
    // The table grows before probing, so a probe never meets a full table; an empty table starts
    // at 256 slots.
    if (HandleTableFull(handleCount_ + 1, handleSlots_.size())) ResizeHandleTable(handleBits_ ? handleBits_ + 1 : 8);
    HandleEntry &slot = handleSlots_[FindHandleSlot(handle)];
    // A handle already indexed is pointed at the new id without raising the count.
    if (!slot.id) ++handleCount_;
    slot = HandleEntry{id, HandleTag(handle)};   // a used handle now names this object
}

int OwnHandleIndex(const std::string &type, const GroupList &groups) {
    // DIMSTYLE records carry their own handle in group 105; every other type uses group 5.
    const int code = type == "DIMSTYLE" ? 105 : 5;
    bool markers = false;
    for (const Group &g : groups) markers = markers || g.code == 100;
    for (size_t i = 0; i < groups.size(); ++i) {
        // When subclass markers are present, only groups before the first 100 count, so a 5 group
        // inside subclass data is not taken as the object's handle. Without markers, the whole
        // list is searched.
        if (markers && groups[i].code == 100) break;
        if (groups[i].code == code) return int(i);
    }
    return -1;
}

void Database::SetNextHandle(uint64_t h) {
    // This only raises the next handle, and never once the range is used up.
    if (!handlesExhausted_ && h > nextHandle_) nextHandle_ = h;
}

void Database::NoteHandleUsed(uint64_t h) {
    if (handlesExhausted_ || h < nextHandle_) return;
    // Taking the last value marks the range as used up instead of wrapping nextHandle_ to 0.
    if (h == UINT64_MAX) handlesExhausted_ = true;
    else nextHandle_ = h + 1;
}

uint64_t Database::AllocateHandle() {
    if (!handlesExhausted_) {
        uint64_t h = nextHandle_;
        NoteHandleUsed(h);
        return h;
    }
    // nothing above the highest handle: take the lowest free one (the cursor
    // only moves up, as handles are never given back)
    while (ByHandle(gapCursor_) || (reservedHandle && reservedHandle(gapCursor_))) ++gapCursor_;
    return gapCursor_++;
}

// Puts the object's own handle group first and the owner pointer after it
// (and after any 102 reactor blocks), the order other programs expect. Other
// 5 and 105 groups are data and stay.
static void PlaceOwner(GroupList &groups, uint64_t ownerHandle);

static void PlaceHandleAndOwner(const std::string &type, GroupList &groups, uint64_t handle,
                                const uint64_t *ownerHandle) {
    int own = OwnHandleIndex(type, groups);
    const int code = type == "DIMSTYLE" ? 105 : 5;
    std::string hex = HandleToHex(handle);
    if (own >= 0) {
        // the handle group moves to the front in place (no new list)
        std::rotate(groups.begin(), groups.begin() + own, groups.begin() + own + 1);
        Group &g = groups[0];
        // The group is rebuilt when it is not a handle or its text differs, so a lower-case "2a"
        // becomes "2A".
        if (g.kind != ValueKind::Handle || g.Text() != hex) g = Group::Hnd(code, std::move(hex));
    } else {
        groups.insert(groups.begin(), Group::Hnd(code, std::move(hex)));
    }
    if (ownerHandle) PlaceOwner(groups, *ownerHandle);
}

// The owner pointer of a list whose own handle group is already first.
static void PlaceOwner(GroupList &groups, uint64_t ownerHandle) {
    // the owner is the first 330 outside a 102 block, before the first
    // subclass marker; a new one goes after the handle and the 102 blocks
    size_t pos = 1;
    bool in102 = false, placed = false;
    // Scanning starts at index 1. A 102 group whose text begins with "{" opens a block, and any
    // other 102 closes it; pos follows the end of the last block until a group outside blocks is
    // seen. For [5, 102 {R, 330 A, 102 }, 8, 100], the 330 inside the block is skipped, pos ends
    // at 4, and the owner is inserted there, before the 8 group.
    for (size_t i = 1; i < groups.size(); ++i) {
        const Group &g = groups[i];
        if (g.code == 100) break;
        if (g.code == 102) {
            in102 = !in102 && !g.Text().empty() && g.Text()[0] == '{';
            if (!placed) pos = i + 1;
            continue;
        }
        if (in102) {
            if (!placed) pos = i + 1;
            continue;
        }
        if (g.code == 330) {
            std::string hex = HandleToHex(ownerHandle);
            // An existing owner group outside the blocks is rewritten in place rather than moved.
            if (g.Text() != hex) groups[i].SetText(hex);
            return;
        }
        placed = true;
    }
    groups.insert(groups.begin() + long(pos), Group::Hnd(330, HandleToHex(ownerHandle)));
}

ObjectId Database::AddObject(Section section, const std::string &type, GroupList groups, uint64_t handle) {
    // readers hand over upper-case names: no copy for them
    bool lower = false;
    // Only a name that contains lower-case letters is copied to upper case.
    for (char c : type) lower = lower || (c >= 'a' && c <= 'z');
    DbObject *obj = NewObject(section, lower ? TypeName(UpperAscii(type)) : TypeName(type), std::move(groups));
    GiveHandle(obj, handle);
    return obj->id;
}

DbObject *Database::NewObject(Section section, TypeName type, GroupList groups) {
    // A new chunk is allocated only when every slot of the existing ones is in use.
    if (objectCount_ == chunks_.size() * kChunkSize) chunks_.emplace_back(new DbObject[kChunkSize]);
    DbObject *obj = &chunks_[objectCount_ >> kChunkBits][objectCount_ & (kChunkSize - 1)];
    // Ids follow creation order, which the entity walks below rely on.
    obj->id = ObjectId(++objectCount_);
    obj->section = section;
    obj->type = type;
    obj->groups = std::move(groups);
    return obj;
}

// `handle` as asked when it is free, else the one the groups hold when that
// is free, else a new one.
void Database::GiveHandle(DbObject *obj, uint64_t handle) {
    if (handle == 0) {
        int own = OwnHandleIndex(obj->type, obj->groups);
        uint64_t existing = 0;
        // The handle the groups already hold is kept if it parses, is nonzero and is free. For
        // example, groups with 5 "2A" and no object at 0x2A yield 0x2A.
        if (own >= 0 && HexToHandle(obj->groups[size_t(own)].Text(), &existing) && existing && !ByHandle(existing))
            handle = existing;
    }
    // A requested or held handle that is already in use falls back to a fresh one.
    if (handle == 0 || ByHandle(handle)) handle = AllocateHandle();
    // Keeps nextHandle_ above any handle given explicitly, so later allocations do not collide
    // with it.
    NoteHandleUsed(handle);
    obj->handle = handle;
    // the owner pointer stays as given; entities and records get theirs later
    PlaceHandleAndOwner(obj->type, obj->groups, handle, nullptr);
    IndexHandle(handle, obj->id);
    ++revision;
    // Undo hears of the object only after it has its handle and index entry.
    if (undo) undo->RecordCreation(*this, obj->id);
}

void Database::PlaceInBlock(DbObject *obj, ObjectId block, ObjectId owner) {
    // Block 0 means model space, and owner 0 means the block itself; parts such as attributes pass
    // their main entity as owner.
    if (block == 0) block = modelSpace_;
    obj->block = block;
    obj->owner = owner ? owner : block;
    const DbObject *ownerObj = Get(obj->owner);
    const uint64_t ownerHandle = ownerObj ? ownerObj->handle : 0;
    PlaceOwner(obj->groups, ownerHandle);   // the handle is first already
    BlockDef *def = Block(block);
    if (def) {
        // order is the index in the block's entity list, which SetErased and NextEntity use to
        // find the parts that follow an entity.
        obj->order = def->entities.size();
        def->entities.push_back(obj->id);
    }
    ++revision;
    Changed(obj->id);
}

ObjectId Database::AddEntity(const std::string &type, GroupList groups, ObjectId block, ObjectId owner,
                             uint64_t handle) {
    ObjectId id = AddObject(Section::Entity, type, std::move(groups), handle);
    PlaceInBlock(Get(id), block, owner);
    return id;
}

ObjectId Database::StageObject(Section section, TypeName type, GroupList groups, XDataList xdata) {
    // Staged objects get no handle, index entry, revision or undo record here; PlaceObject or
    // PlaceEntity gives them these later.
    DbObject *obj = NewObject(section, type, std::move(groups));
    obj->xdata = std::move(xdata);
    return obj->id;
}

void Database::PlaceObject(ObjectId id, uint64_t handle) {
    DbObject *obj = Get(id);
    obj->handle = 0;   // the reader's until now
    GiveHandle(obj, handle);
}

void Database::PlaceEntity(ObjectId id, ObjectId block, ObjectId owner, uint64_t handle) {
    PlaceObject(id, handle);
    PlaceInBlock(Get(id), block, owner);
}

void Database::Touch(ObjectId id) {
    // Called before a change is made, so undo is told while the object still holds its old state.
    ++revision;
    if (undo) undo->RecordChange(*this, id);
}

void Database::SetGroups(ObjectId id, GroupList groups) {
    DbObject *obj = Get(id);
    if (!obj) return;
    Touch(id);
    obj->groups = std::move(groups);
    ++revision;
    // A record's name may change with its groups, so records are reindexed; other objects are
    // reported as changed.
    if (obj->section == Section::TableRecord) ReindexRecord(id);
    else Changed(id);
}

void Database::SetXData(ObjectId id, GroupList xdata) {
    DbObject *obj = Get(id);
    if (!obj) return;
    Touch(id);
    obj->xdata = std::move(xdata);
}

void Database::SetErased(ObjectId id, bool erased) {
    DbObject *obj = Get(id);
    if (!obj) return;
    Touch(id);
    obj->erased = erased;
    ++revision;
    if (obj->section == Section::TableRecord) ReindexRecord(id);
    Changed(id);
    // sub-entities (attributes, vertices, SEQEND) follow their parent
    if (obj->section == Section::Entity) {
        const BlockDef *def = Block(obj->block);
        if (!def) return;
        // The parts are the entries right after the parent in the block list that the parent owns;
        // the first entry owned by anything else ends them.
        for (size_t i = obj->order + 1; i < def->entities.size(); ++i) {
            DbObject *sub = Get(def->entities[i]);
            if (!sub || sub->owner != id) break;
            Touch(sub->id);
            sub->erased = erased;
            Changed(sub->id);
        }
    }
}

const std::vector<std::string> &Database::TableNames() {
    static const std::vector<std::string> names = {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW",
                                                   "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"};
    return names;
}

SymbolTable *Database::Table(const std::string &name) {
    // Table names are matched case-insensitively.
    std::string key = UpperAscii(name);
    auto it = tables_.find(key);
    return it == tables_.end() ? nullptr : &it->second;
}

const SymbolTable *Database::Table(const std::string &name) const {
    auto it = tables_.find(UpperAscii(name));
    return it == tables_.end() ? nullptr : &it->second;
}

SymbolTable &Database::EnsureTable(const std::string &name, uint64_t handle) {
    std::string key = UpperAscii(name);
    auto it = tables_.find(key);
    if (it != tables_.end()) return it->second;
    SymbolTable &t = tables_[key];
    t.name = key;
    GroupList g;
    g.push_back(Group::Str(2, key));
    g.push_back(Group::Hnd(330, "0"));
    g.push_back(Group::Str(100, "AcDbSymbolTable"));
    g.push_back(Group::Int(70, 0));
    t.table = AddObject(Section::Table, "TABLE", std::move(g), handle);
    // AddObject does not touch tables_, so this is the entry that t refers to.
    return tables_[key];
}

ObjectId Database::FindRecord(const std::string &table, const std::string &name) const {
    const SymbolTable *t = Table(table);
    if (!t) return 0;
    auto it = t->byName.find(UpperAscii(name));
    return it == t->byName.end() ? 0 : it->second;
}

std::string Database::RecordName(ObjectId id) const {
    const DbObject *obj = Get(id);
    return obj ? GroupString(obj->groups, 2) : std::string();
}

void Database::IndexRecordName(SymbolTable &t, const std::string &name, ObjectId id) {
    // Later records with the same name stay out of the index. nameById remembers the key, so the
    // entry can be removed without reading the groups again.
    if (name.empty() || t.byName.count(name)) return;   // the first record of a name keeps it
    t.byName[name] = id;
    t.nameById[id] = name;
}

void Database::UnindexRecordName(SymbolTable &t, ObjectId id) {
    auto key = t.nameById.find(id);
    if (key == t.nameById.end()) return;
    auto it = t.byName.find(key->second);
    // The name's entry is removed only while it still points to this record, so a duplicate never
    // removes the first record's entry.
    if (it != t.byName.end() && it->second == id) t.byName.erase(it);
    t.nameById.erase(key);
}

void Database::IndexBlockName(const std::string &name, ObjectId record) {
    // Unlike record names, a block name goes to the record indexed last; the record's old name is
    // dropped first.
    UnindexBlockName(record);
    if (name.empty()) return;
    blockByName_[name] = record;
    blockNameById_[record] = name;
}

void Database::UnindexBlockName(ObjectId record) {
    auto key = blockNameById_.find(record);
    if (key == blockNameById_.end()) return;
    auto it = blockByName_.find(key->second);
    if (it != blockByName_.end() && it->second == record) blockByName_.erase(it);
    blockNameById_.erase(key);
}

ObjectId Database::AddRecord(const std::string &table, GroupList groups, uint64_t handle) {
    SymbolTable &t = EnsureTable(table);
    ObjectId id = AddObject(Section::TableRecord, t.name, std::move(groups), handle);
    DbObject *obj = Get(id);
    obj->owner = t.table;
    const uint64_t tableHandle = Get(t.table)->handle;
    // The handle is placed again, now with the table's handle as owner.
    PlaceHandleAndOwner(obj->type, obj->groups, obj->handle, &tableHandle);
    t.records.push_back(id);
    std::string name = UpperAscii(GroupString(obj->groups, 2));
    IndexRecordName(t, name, id);
    return id;
}

void Database::ReindexRecord(ObjectId id) {
    DbObject *obj = Get(id);
    if (!obj || obj->section != Section::TableRecord) return;
    SymbolTable *t = Table(obj->type);
    if (!t) return;
    // by the key the record is under: a change to one record costs the
    // same in a table of ten records as in one of a hundred thousand
    UnindexRecordName(*t, id);
    if (obj->type == "BLOCK_RECORD") UnindexBlockName(id);
    // An erased record leaves both indexes.
    if (obj->erased) return;
    std::string name = UpperAscii(GroupString(obj->groups, 2));
    IndexRecordName(*t, name, id);
    if (obj->type == "BLOCK_RECORD") {
        IndexBlockName(name, id);
        // inserts that name the block now see another definition
        if (const BlockDef *def = Block(id))
            if (def->begin) Changed(def->begin);
    }
}

void Database::ReindexNames() {
    blockByName_.clear();
    for (auto &entry : tables_) {
        SymbolTable &t = entry.second;
        // Rebuilt from scratch; emplace keeps the first record of each name, in table order.
        t.byName.clear();
        for (ObjectId id : t.records) {
            const DbObject *obj = Get(id);
            if (!obj || obj->erased) continue;
            std::string name = UpperAscii(GroupString(obj->groups, 2));
            if (name.empty()) continue;
            t.byName.emplace(name, id);
            if (obj->type == "BLOCK_RECORD") blockByName_.emplace(name, id);
        }
    }
}

BlockDef *Database::Block(ObjectId record) {
    auto it = blocks_.find(record);
    return it == blocks_.end() ? nullptr : &it->second;
}

const BlockDef *Database::Block(ObjectId record) const {
    auto it = blocks_.find(record);
    return it == blocks_.end() ? nullptr : &it->second;
}

ObjectId Database::BlockByName(const std::string &name) const {
    auto it = blockByName_.find(UpperAscii(name));
    if (it == blockByName_.end()) return 0;
    const DbObject *rec = Get(it->second);
    // A name still indexed for an erased record finds nothing.
    return (rec && !rec->erased) ? it->second : 0;
}

void Database::RegisterBlockParts(ObjectId record, ObjectId begin, ObjectId end) {
    BlockDef &def = blocks_[record];
    def.record = record;
    // A zero begin or end keeps the part registered earlier.
    if (begin) def.begin = begin;
    if (end) def.end = end;
    std::string name = UpperAscii(RecordName(record));
    IndexBlockName(name, record);
    // Only the exact names set the two spaces.
    if (name == "*MODEL_SPACE") modelSpace_ = record;
    if (name == "*PAPER_SPACE") paperSpace_ = record;
}

ObjectId Database::CreateBlock(const std::string &name, int flags, const std::array<double, 3> &base,
                               ObjectId layout) {
    GroupList rec;
    rec.push_back(Group::Str(100, "AcDbSymbolTableRecord"));
    rec.push_back(Group::Str(100, "AcDbBlockTableRecord"));
    rec.push_back(Group::Str(2, name));
    // A layout of 0 writes handle "0".
    rec.push_back(Group::Hnd(340, layout ? HandleToHex(Get(layout)->handle) : "0"));
    // The record is made first so its handle can be written as the owner of BLOCK and ENDBLK.
    ObjectId record = AddRecord("BLOCK_RECORD", std::move(rec));
    const std::string recHandle = HandleToHex(Get(record)->handle);

    GroupList b;
    b.push_back(Group::Hnd(330, recHandle));
    b.push_back(Group::Str(100, "AcDbEntity"));
    // Names starting with *PAPER_SPACE get group 67 = 1 on both BLOCK and ENDBLK.
    if (UpperAscii(name).rfind("*PAPER_SPACE", 0) == 0) b.push_back(Group::Int(67, 1));
    b.push_back(Group::Str(8, "0"));
    b.push_back(Group::Str(100, "AcDbBlockBegin"));
    b.push_back(Group::Str(2, name));
    b.push_back(Group::Int(70, flags));
    b.push_back(Group::Pt(10, base[0], base[1], base[2]));
    b.push_back(Group::Str(3, name));
    b.push_back(Group::Str(1, ""));
    ObjectId begin = AddObject(Section::BlockHeader, "BLOCK", std::move(b));
    Get(begin)->owner = record;

    GroupList e;
    e.push_back(Group::Hnd(330, recHandle));
    e.push_back(Group::Str(100, "AcDbEntity"));
    if (UpperAscii(name).rfind("*PAPER_SPACE", 0) == 0) e.push_back(Group::Int(67, 1));
    e.push_back(Group::Str(8, "0"));
    e.push_back(Group::Str(100, "AcDbBlockEnd"));
    ObjectId end = AddObject(Section::BlockEnd, "ENDBLK", std::move(e));
    Get(end)->owner = record;
    RegisterBlockParts(record, begin, end);
    return record;
}

std::vector<ObjectId> Database::BlockRecords() const {
    const SymbolTable *t = Table("BLOCK_RECORD");
    return t ? t->records : std::vector<ObjectId>();
}

std::string Database::NewAnonymousBlockName(const std::string &prefix) {
    for (;;) {
        // The counter is never reset, so with prefix "*U" names run *U1, *U2 and on, skipping any
        // already defined, and no name is handed out twice.
        std::string name = prefix + std::to_string(++anonymousCounter_);
        if (!blockByName_.count(UpperAscii(name))) return name;
    }
}

// Model and paper space are walked together in the order their objects were
// made (ids grow with creation), each main entity followed by its parts.
ObjectId Database::NextEntity(ObjectId id, bool includeErased) const {
    const DbObject *obj = Get(id);
    if (!obj || obj->section != Section::Entity) return 0;
    const BlockDef *def = Block(obj->block);
    if (!def) return 0;
    // In a block other than the two spaces, the walk is simply the next list entry. In a space,
    // the next entry is returned only when it is a part of the current main entity; otherwise the
    // walk scans ids from main + 1 for the next main entity of either space.
    bool inSpace = obj->block == modelSpace_ || obj->block == paperSpace_;
    ObjectId main = obj->owner == obj->block ? obj->id : obj->owner;
    for (size_t i = obj->order + 1; i < def->entities.size(); ++i) {
        const DbObject *n = Get(def->entities[i]);
        // Erased entries are skipped unless asked for, so an erased part does not end the run of
        // parts.
        if (!n || (!includeErased && n->erased)) continue;
        if (!inSpace || n->owner == main) return n->id;
        break;
    }
    if (!inSpace) return 0;
    // This scan is linear in the object count.
    for (ObjectId next = main + 1; next <= ObjectCount(); ++next) {
        const DbObject *n = Get(next);
        if (n && n->section == Section::Entity && n->owner == n->block &&
            (n->block == modelSpace_ || n->block == paperSpace_) && (includeErased || !n->erased))
            return next;
    }
    return 0;
}

ObjectId Database::FirstEntity() const {
    for (ObjectId id = 1; id <= ObjectCount(); ++id) {
        const DbObject *n = Get(id);
        // Finds the lowest id among live main entities of either space.
        if (n && n->section == Section::Entity && !n->erased && n->owner == n->block &&
            (n->block == modelSpace_ || n->block == paperSpace_))
            return id;
    }
    return 0;
}

// The most recently made main entity of either space (ids grow with creation).
ObjectId Database::LastEntity() const {
    ObjectId last = 0;
    for (ObjectId space : {paperSpace_, modelSpace_}) {
        const BlockDef *def = Block(space);
        if (!def) continue;
        // Walking back from the end of each list, the first live main entity is the newest in that
        // space; the larger id of the two wins.
        for (size_t i = def->entities.size(); i-- > 0;) {
            const DbObject *n = Get(def->entities[i]);
            if (n && !n->erased && n->owner == space) {
                if (n->id > last) last = n->id;
                break;
            }
        }
    }
    return last;
}

void Database::ForEachSpaceEntity(const std::function<void(const DbObject &)> &f) const {
    for (ObjectId space : {modelSpace_, paperSpace_}) {
        const BlockDef *def = Block(space);
        if (!def) continue;
        // Model space comes first, then paper space, each in list order; parts are left out.
        for (ObjectId e : def->entities) {
            const DbObject *n = Get(e);
            if (n && !n->erased && n->owner == space) f(*n);
        }
    }
}

GroupList *Database::HeaderVar(const std::string &name) {
    std::string key = UpperAscii(name);
    // A linear search keeps the variables in the order they were read; new ones go at the end.
    for (auto &p : header)
        if (p.first == key) return &p.second;
    return nullptr;
}

void Database::SetHeaderVar(const std::string &name, GroupList value) {
    std::string key = UpperAscii(name);
    if (GroupList *g = HeaderVar(key)) *g = std::move(value);
    else header.emplace_back(key, std::move(value));
}

bool Database::IsAppRegistered(const std::string &name) const { return FindRecord("APPID", name) != 0; }

ObjectId Database::RegisterApp(const std::string &name) {
    // An application that is already registered keeps its record.
    if (ObjectId id = FindRecord("APPID", name)) return id;
    GroupList g;
    g.push_back(Group::Str(100, "AcDbSymbolTableRecord"));
    g.push_back(Group::Str(100, "AcDbRegAppTableRecord"));
    g.push_back(Group::Str(2, name));
    g.push_back(Group::Int(70, 0));
    return AddRecord("APPID", std::move(g));
}

void Database::RebuildOrder(ObjectId block) {
    BlockDef *def = Block(block);
    if (!def) return;
    // order must match the list index after a reorder, or SetErased and NextEntity follow the
    // wrong entries.
    for (size_t i = 0; i < def->entities.size(); ++i)
        if (DbObject *o = Get(def->entities[i])) o->order = i;
}

void Database::RestoreImage(const ObjectImage &image) {
    DbObject *obj = Get(image.id);
    if (!obj) return;
    // An object created after the image was taken is erased rather than removed, so ids stay
    // dense.
    if (!image.existed) {
        obj->erased = true;
    } else {
        obj->groups = image.before.groups;
        obj->xdata = image.before.xdata;
        obj->erased = image.before.erased;
    }
    // Restoring bypasses Touch, so undo records nothing for it.
    ++revision;
    if (obj->section == Section::TableRecord) ReindexRecord(obj->id);
    else Changed(obj->id);
}

}  // namespace torvel
