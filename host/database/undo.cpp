#include "database/undo.h"

namespace torvel {

void UndoLog::BeginStep(const std::string &name) {
    if (depth_++ > 0) return;
    Entry e;
    e.kind = Kind::Step;
    e.name = name;
    entries_.push_back(std::move(e));
    open_ = true;
}

void UndoLog::EndStep() {
    if (depth_ == 0) return;
    if (--depth_ > 0) return;
    open_ = false;
    // a step that changed nothing leaves no trace
    if (!entries_.empty() && entries_.back().kind == Kind::Step && entries_.back().images.empty() &&
        entries_.back().variables.empty())
        entries_.pop_back();
}

UndoLog::Entry *UndoLog::Current() {
    if (!enabled_) return nullptr;
    if (!open_) {
        // a change outside any command (a script's setvar, a loader) is a step of its own
        Entry e;
        e.kind = Kind::Step;
        e.name = "";
        entries_.push_back(std::move(e));
        open_ = true;
        Entry *cur = &entries_.back();
        if (depth_ == 0) open_ = false;  // closes right away: the next change opens another
        return cur;
    }
    return &entries_.back();
}

void UndoLog::RecordCreation(Database &, ObjectId id) {
    Entry *e = Current();
    if (!e || !e->seen.insert(id).second) return;
    ObjectImage img;
    img.id = id;
    img.existed = false;
    e->images.push_back(std::move(img));
}

void UndoLog::RecordChange(Database &db, ObjectId id) {
    const DbObject *obj = db.Get(id);
    if (!obj) return;
    Entry *e = Current();
    if (!e || !e->seen.insert(id).second) return;
    ObjectImage img;
    img.id = id;
    img.existed = true;
    img.before.groups = obj->groups;
    img.before.xdata = obj->xdata;
    img.before.erased = obj->erased;
    e->images.push_back(std::move(img));
}

void UndoLog::RecordVariable(const std::string &name, const GroupList &before) {
    Entry *e = Current();
    if (!e || !e->seenVars.insert(name).second) return;
    e->variables.push_back({name, before});
}

void UndoLog::Mark() {
    Entry e;
    e.kind = Kind::Mark;
    entries_.push_back(std::move(e));
    open_ = false;
}

void UndoLog::BeginGroup() {
    Entry e;
    e.kind = Kind::GroupBegin;
    entries_.push_back(std::move(e));
    ++groupDepth_;
    open_ = false;
}

void UndoLog::EndGroup() {
    if (groupDepth_ == 0) return;
    --groupDepth_;
    Entry e;
    e.kind = Kind::GroupEnd;
    entries_.push_back(std::move(e));
    open_ = false;
}

size_t UndoLog::StepCount() const {
    size_t n = 0;
    for (const Entry &e : entries_)
        if (e.kind == Kind::Step) ++n;
    return n;
}

std::string UndoLog::LastStepName() const {
    for (size_t i = entries_.size(); i-- > 0;)
        if (entries_[i].kind == Kind::Step) return entries_[i].name;
    return "";
}

}  // namespace torvel
