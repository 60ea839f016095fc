// The running host: one drawing, its variables, undo history, selection sets,
// the command line and the loaded plug-in. The sds_* functions work on it.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/database.h"
#include "database/sysvars.h"
#include "database/undo.h"
#include "frame/sds.h"

namespace torvel {

// The command line: where prompts go and answers come from. The console
// implements it for terminals and scripts; tests may implement it too.
class CommandLine {
public:
    virtual ~CommandLine() = default;
    // Next input line; false when input has ended (treated as a cancel).
    virtual bool ReadLine(std::string *line) = 0;
    // Raw bytes in the host's code page (prompts, messages, echoes).
    virtual void Write(const std::string &bytes) = 0;
    // An input line was consumed by a prompt: echo it to the transcript.
    virtual void Echo(const std::string &line) { (void)line; }
};

// An ordered set of entities with O(1) membership and removal.
class SelectionSet {
public:
    bool Add(ObjectId id);
    bool Remove(ObjectId id);
    bool Contains(ObjectId id) const { return index_.count(id) != 0; }
    size_t Size() const { return index_.size(); }
    ObjectId At(size_t i);              // i-th live member in order, 0 past the end
    std::vector<ObjectId> Members() const;
    void Clear();

private:
    void Compact();
    std::vector<ObjectId> order_;       // 0 marks a removed slot
    std::unordered_map<ObjectId, size_t> index_;
    size_t holes_ = 0;
};

struct TempVector {
    std::array<double, 3> from, to;
    int color;
    int highlight;
};

class Host {
public:
    static Host &Get();
    // Replaces the drawing (after load); resets selections and undo.
    void SetDrawing(std::unique_ptr<Database> db);

    Database &Db() { return *db_; }
    SysVars vars;
    UndoLog undo;
    CommandLine *io = nullptr;

    // ---- entity names and selection sets (sds_name = {id, tag})
    static constexpr long kEntityTag = 0x7E5E;
    static constexpr long kSetTag = 0x55E7;
    void NameOf(ObjectId id, sds_name out) const;
    ObjectId IdOf(const sds_name name) const;   // 0 when not an entity/record name
    SelectionSet *Set(const sds_name name);
    long NewSet();                               // returns the set's id
    bool FreeSet(const sds_name name);
    void SetOf(long id, sds_name out) const { out[0] = id; out[1] = kSetTag; }
    std::map<long, SelectionSet> sets;
    long nextSetId = 1;
    std::vector<ObjectId> previousSelection;
    std::vector<ObjectId> pickFirst;
    std::vector<ObjectId> gripped;
    long pickFirstChanges = 0;               // counts sds_sssetfirst calls

    // ---- variables with undo and side effects
    bool GetVar(const std::string &name, Group *value) const;
    SysVars::SetResult SetVar(const std::string &name, const Group &value, bool force = false);
    void SetErrno(int code);

    // ---- input state
    struct InitGet {
        int bits = 0;
        std::string keywords;
        bool active = false;
    } initget;
    std::string lastInput;          // what sds_getinput returns
    std::deque<std::string> pendingInput;  // answers queued by host commands
    std::array<double, 3> lastPoint{0, 0, 0};
    std::vector<TempVector> tempVectors;   // sds_grdraw record, cleared by redraw
    // The last frame of the last sds_draggen: the set's outlines through the
    // callback's matrix (there is no screen; tests and transcripts read it).
    std::vector<TempVector> dragImage;
    // sds_redraw of single entities: highlighted (mode 3, off with 4) and
    // undrawn (mode 2, drawn again with 1).
    std::unordered_set<ObjectId> highlighted, undrawn;
    std::vector<std::string> postedCommands;

    // ---- output helpers
    void Print(const std::string &bytes);

    // ---- plug-in
    std::map<std::string, int> functions;    // "C:LMAN" (upper) -> code
    std::vector<std::string> functionNames;  // as registered
    int currentFunction = -1;
    bool pluginDead = false;
    int refuseDefunAt = 0;                   // test hook: refuse the n-th sds_defun
    int linkError = 0;                       // test hook: the next sds_link answers this
    int defunCalls = 0;
    std::string appName = "Tollex";
    void *pluginInstance = nullptr;

    // ---- memory accounting (tagged allocations)
    bool strictMemory = false;
    long badFrees = 0;

    // ---- command state
    int commandDepth = 0;                    // >0 while a command runs
    bool scriptRunning = false;
    std::string drawingPath;   // the file system's name (UTF-8); empty: never saved

    // Whether the drawing changed since it was opened or last saved: its
    // objects, or a variable it keeps.
    bool Modified() const;
    void MarkSaved();

private:
    Host();
    std::unique_ptr<Database> db_;
    uint64_t savedRevision_ = 0;
    SysVars savedVars_;   // as the drawing was opened or saved
};

// Result buffers: host-side helpers (every node and string from sds_malloc).
sds_resbuf *NewNode(int type);
// Object lists carry their angle groups in radians (see api/angle_groups.h):
// GroupsToList converts those of the object its group 0 names; ListToGroups
// converts back those of an object list (of the type its group 0 names, or
// else `type`; unchanged angles of `stored`, the object's groups now, keep
// their exact value) and leaves a filter's values as given.
enum class ListAngles { Object, AsGiven };
sds_resbuf *GroupsToList(const GroupList &groups, bool enamesForPointers);
bool ListToGroups(const sds_resbuf *list, GroupList *out, std::string *error,
                  ListAngles angles = ListAngles::Object, std::string_view type = {},
                  const GroupList *stored = nullptr);
char *DupString(std::string_view s);
bool IsStringType(int restype);
bool IsBinaryType(int restype);
bool IsPointerCode(int code);
int RestypeOfCode(int code);

}  // namespace torvel
