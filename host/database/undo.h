// Undo history of before-images. Each command is one step; a step keeps the
// first image of every object it changed, so its cost follows the change,
// not the size of the drawing. Once a step is over its images shrink to the
// groups that really changed (a MOVE keeps the old points, not whole
// objects): undoing steps newest first, each finds its objects exactly as
// it left them, since every change goes through Database::Touch.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "database/database.h"

namespace torvel {

struct VariableImage {
    std::string name;
    GroupList before;   // the variable's value as one group (code = its type)
};

class UndoLog {
public:
    enum class Kind { Step, Mark, GroupBegin, GroupEnd };

    // A command starts and ends a step; nested begins are counted.
    void BeginStep(const std::string &name);
    void EndStep();
    bool InStep() const { return depth_ > 0; }

    void RecordCreation(Database &db, ObjectId id);
    void RecordChange(Database &db, ObjectId id);
    void RecordVariable(const std::string &name, const GroupList &before);

    void Mark();
    void BeginGroup();
    void EndGroup();

    // Undoes the last n steps (a group counts as one); returns how many
    // steps were undone. Variable images are handed to `restoreVar`.
    template <class F> int Undo(Database &db, int n, F restoreVar);
    // Undoes back to the last mark (removing it); false when there is none,
    // in which case everything is undone.
    template <class F> bool UndoToMark(Database &db, F restoreVar);
    // Puts back what the last Undo or UndoToMark took back, when nothing has
    // changed since; false when there is nothing to redo.
    template <class F> bool Redo(Database &db, F restoreVar);
    bool CanRedo() const { return !redo_.entries.empty(); }

    // Reads a variable's current value (for redo), given by the host.
    std::function<bool(const std::string &name, GroupList *value)> readVariable;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    size_t StepCount() const;
    std::string LastStepName() const;

    // Bytes held by the history's object images (for measuring).
    size_t ImageBytes() const;

private:
    // An object's image once its step is over: the groups that differ from
    // the state the step left, or the whole list when its shape changed. The
    // groups of all a step's images share one list of the step, so an image
    // costs little more than what changed.
    struct ImageDelta {
        ObjectId id = 0;
        bool existed = true;
        bool erased = false;
        bool whole = false;            // its groups are the whole list before
        bool xdataChanged = false;     // the step's deltaXdata[xdataIndex] is the list before
        uint32_t firstGroup = 0;       // its groups in the step's deltaGroups
        uint32_t groupCount = 0;
        uint32_t firstAt = 0;          // not whole: each group's place in the list, in deltaAt
        uint32_t xdataIndex = 0;
    };
    struct Entry {
        Kind kind = Kind::Step;
        std::string name;
        std::vector<ObjectImage> images;   // while the step is open
        std::vector<ImageDelta> deltas;    // once it is over
        GroupList deltaGroups;
        std::vector<uint32_t> deltaAt;
        std::vector<XDataList> deltaXdata;
        std::vector<VariableImage> variables;
        std::unordered_set<ObjectId> seen;
        std::unordered_set<std::string> seenVars;
    };
    Entry *Current();
    void DropEmptyStep();
    // Shrinks the images of the open step at the back, which is over.
    void CloseStep();
    static ImageDelta Shrink(const Database &db, ObjectImage &&image, Entry &step);
    static ObjectImage Expand(const Database &db, const Entry &step, const ImageDelta &delta);
    static bool Empty(const Entry &e) { return e.images.empty() && e.deltas.empty() && e.variables.empty(); }
    template <class F> void Revert(Database &db, Entry &e, F restoreVar);
    // Takes the last entry off the log, reverting it when it is a step, and
    // keeps it with the state it had undone for a redo.
    template <class F> void TakeBack(Database &db, F restoreVar);
    Entry StateAfter(const Database &db, const Entry &step) const;

    // What the last undo took back: the entries in the order they came off
    // the log, and for each step the objects and variables as they were.
    struct RedoRecord {
        std::vector<Entry> entries;
        std::vector<Entry> after;
    };

    std::vector<Entry> entries_;
    RedoRecord redo_;
    Database *db_ = nullptr;  // the drawing the images are of
    int depth_ = 0;
    bool open_ = false;       // a step entry is open at the back
    int groupDepth_ = 0;
public:
    int GroupDepth() const { return groupDepth_; }

private:
    bool enabled_ = true;
};

template <class F> void UndoLog::Revert(Database &db, Entry &e, F restoreVar) {
    bool was = enabled_;
    enabled_ = false;
    for (size_t i = e.images.size(); i-- > 0;) db.RestoreImage(e.images[i]);
    for (size_t i = e.deltas.size(); i-- > 0;) db.RestoreImage(Expand(db, e, e.deltas[i]));
    for (size_t i = e.variables.size(); i-- > 0;) restoreVar(e.variables[i]);
    enabled_ = was;
}

template <class F> void UndoLog::TakeBack(Database &db, F restoreVar) {
    Entry &e = entries_.back();
    if (e.kind == Kind::Step) {
        redo_.after.push_back(StateAfter(db, e));
        Revert(db, e, restoreVar);
    } else {
        redo_.after.emplace_back();
    }
    redo_.entries.push_back(std::move(e));
    entries_.pop_back();
}

template <class F> int UndoLog::Undo(Database &db, int n, F restoreVar) {
    if (open_) CloseStep();
    redo_ = RedoRecord();
    int done = 0;
    while (done < n && !entries_.empty()) {
        Kind kind = entries_.back().kind;
        if (kind == Kind::Mark || kind == Kind::GroupBegin) {
            TakeBack(db, restoreVar);
            continue;
        }
        if (kind == Kind::GroupEnd) {
            TakeBack(db, restoreVar);
            int nest = 1;
            while (!entries_.empty() && nest > 0) {
                Kind k = entries_.back().kind;
                if (k == Kind::GroupEnd) ++nest;
                else if (k == Kind::GroupBegin) --nest;
                TakeBack(db, restoreVar);
            }
            ++done;
            continue;
        }
        TakeBack(db, restoreVar);
        ++done;
    }
    open_ = false;
    return done;
}

template <class F> bool UndoLog::UndoToMark(Database &db, F restoreVar) {
    if (open_) CloseStep();
    redo_ = RedoRecord();
    while (!entries_.empty()) {
        bool mark = entries_.back().kind == Kind::Mark;
        TakeBack(db, restoreVar);
        if (mark) {
            open_ = false;
            return true;
        }
    }
    open_ = false;
    return false;
}

template <class F> bool UndoLog::Redo(Database &db, F restoreVar) {
    if (redo_.entries.empty()) return false;
    bool was = enabled_;
    enabled_ = false;
    for (size_t i = redo_.entries.size(); i-- > 0;) {
        for (const ObjectImage &img : redo_.after[i].images) db.RestoreImage(img);
        for (const VariableImage &v : redo_.after[i].variables) restoreVar(v);
        entries_.push_back(std::move(redo_.entries[i]));
    }
    enabled_ = was;
    redo_ = RedoRecord();
    open_ = false;
    return true;
}

}  // namespace torvel
