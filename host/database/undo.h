// Undo history of before-images. Each command is one step; a step keeps the
// first image of every object it changed, so its cost follows the change,
// not the size of the drawing.
#pragma once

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

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    size_t StepCount() const;
    std::string LastStepName() const;

private:
    struct Entry {
        Kind kind = Kind::Step;
        std::string name;
        std::vector<ObjectImage> images;
        std::vector<VariableImage> variables;
        std::unordered_set<ObjectId> seen;
        std::unordered_set<std::string> seenVars;
    };
    Entry *Current();
    void DropEmptyStep();
    template <class F> void Revert(Database &db, Entry &e, F restoreVar);

    std::vector<Entry> entries_;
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
    for (size_t i = e.variables.size(); i-- > 0;) restoreVar(e.variables[i]);
    enabled_ = was;
}

template <class F> int UndoLog::Undo(Database &db, int n, F restoreVar) {
    int done = 0;
    while (done < n && !entries_.empty()) {
        Entry &last = entries_.back();
        if (last.kind == Kind::Mark) { entries_.pop_back(); continue; }
        if (last.kind == Kind::GroupEnd) {
            entries_.pop_back();
            int nest = 1;
            while (!entries_.empty() && nest > 0) {
                Kind k = entries_.back().kind;
                if (k == Kind::GroupEnd) ++nest;
                else if (k == Kind::GroupBegin) --nest;
                else if (k == Kind::Step) Revert(db, entries_.back(), restoreVar);
                entries_.pop_back();
            }
            ++done;
            continue;
        }
        if (last.kind == Kind::GroupBegin) { entries_.pop_back(); continue; }
        Revert(db, last, restoreVar);
        entries_.pop_back();
        ++done;
    }
    open_ = false;
    return done;
}

template <class F> bool UndoLog::UndoToMark(Database &db, F restoreVar) {
    while (!entries_.empty()) {
        Entry &last = entries_.back();
        if (last.kind == Kind::Mark) { entries_.pop_back(); open_ = false; return true; }
        if (last.kind == Kind::Step) Revert(db, last, restoreVar);
        entries_.pop_back();
    }
    open_ = false;
    return false;
}

}  // namespace torvel
