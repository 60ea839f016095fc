#include "database/undo.h"

namespace torvel {

void UndoLog::BeginStep(const std::string &name) {
    // every host command is a step of its own, also inside a plug-in command;
    // a new command ends what a redo could put back
    redo_ = RedoRecord();
    ++depth_;
    Entry e;
    e.kind = Kind::Step;
    e.name = name;
    entries_.push_back(std::move(e));
    open_ = true;
}

void UndoLog::EndStep() {
    if (depth_ == 0) return;
    --depth_;
    open_ = false;
    // A command stays a step even when it changed nothing: UNDO counts
    // commands, and a plug-in that undoes "its last command" must not reach
    // an older one.
}

void UndoLog::DropEmptyStep() {
    if (!entries_.empty() && entries_.back().kind == Kind::Step && entries_.back().images.empty() &&
        entries_.back().variables.empty())
        entries_.pop_back();
}

UndoLog::Entry *UndoLog::Current() {
    if (!enabled_) return nullptr;
    if (!open_) {
        // changes outside a host command (a plug-in's own) gather in a step
        // that lasts until the next command, mark or group boundary
        Entry e;
        e.kind = Kind::Step;
        entries_.push_back(std::move(e));
        open_ = true;
        redo_ = RedoRecord();
    }
    return &entries_.back();
}

UndoLog::Entry UndoLog::StateAfter(const Database &db, const Entry &step) const {
    Entry after;
    for (const ObjectImage &img : step.images) {
        const DbObject *obj = db.Get(img.id);
        if (!obj) continue;
        ObjectImage now;
        now.id = img.id;
        now.existed = true;
        now.before.groups = obj->groups;
        now.before.xdata = obj->xdata;
        now.before.erased = obj->erased;
        after.images.push_back(std::move(now));
    }
    for (const VariableImage &v : step.variables) {
        GroupList value;
        if (readVariable && readVariable(v.name, &value)) after.variables.push_back({v.name, value});
    }
    return after;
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
    redo_ = RedoRecord();
    if (open_) DropEmptyStep();
    Entry e;
    e.kind = Kind::Mark;
    entries_.push_back(std::move(e));
    open_ = false;
}

void UndoLog::BeginGroup() {
    redo_ = RedoRecord();
    if (open_) DropEmptyStep();
    Entry e;
    e.kind = Kind::GroupBegin;
    entries_.push_back(std::move(e));
    ++groupDepth_;
    open_ = false;
}

void UndoLog::EndGroup() {
    if (groupDepth_ == 0) return;
    --groupDepth_;
    DropEmptyStep();
    open_ = false;
    if (!entries_.empty() && entries_.back().kind == Kind::GroupBegin) {
        entries_.pop_back();   // an empty group leaves nothing
        return;
    }
    Entry e;
    e.kind = Kind::GroupEnd;
    entries_.push_back(std::move(e));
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
