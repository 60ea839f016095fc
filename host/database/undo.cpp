/*
 * Keeps the undo history as a list of entries: steps, marks, and group begin and end markers.
 * Record calls copy an object's or variable's state the first time the open step touches it. When
 * a step closes, those copies shrink into deltas against the database as the step left it. Expand
 * later rebuilds them while undoing newest first. Any history change resets the redo record.
 */
#include "database/undo.h"

namespace torvel {

void UndoLog::BeginStep(const std::string &name) {
    // every host command is a step of its own, also inside a plug-in command;
    // a new command ends what a redo could put back
    redo_ = RedoRecord();
    // A step still open here, such as one Current opened for a plug-in's own changes, is closed
    // but kept even when empty.
    if (open_) CloseStep();
    // Every BeginStep pushes a new entry whatever the depth; depth_ only tells InStep and guards
    // EndStep.
    ++depth_;
    Entry e;
    e.kind = Kind::Step;
    e.name = name;
    entries_.push_back(std::move(e));
    open_ = true;
}

void UndoLog::EndStep() {
    // An EndStep with no step begun changes nothing.
    if (depth_ == 0) return;
    --depth_;
    if (open_) CloseStep();
    open_ = false;
    // A command stays a step even when it changed nothing: UNDO counts
    // commands, and a plug-in that undoes "its last command" must not reach
    // an older one.
}

// Only a Step entry with no images, deltas or variables is removed; marks and group entries stay.
void UndoLog::DropEmptyStep() {
    if (!entries_.empty() && entries_.back().kind == Kind::Step && Empty(entries_.back())) entries_.pop_back();
}

UndoLog::ImageDelta UndoLog::Shrink(const Database &db, ObjectImage &&image, Entry &step) {
    ImageDelta d;
    d.id = image.id;
    d.existed = image.existed;
    if (!image.existed) return d;
    d.erased = image.before.erased;
    const DbObject *now = db.Get(image.id);
    GroupList &before = image.before.groups;
    // An image's groups and positions sit at the ends of the step's shared lists, so its data
    // starts at their present sizes.
    d.firstGroup = uint32_t(step.deltaGroups.size());
    d.firstAt = uint32_t(step.deltaAt.size());
    // When the object is gone or its group count changed, positions no longer match, so the whole
    // list before is kept.
    d.whole = !now || now->groups.size() != before.size();
    if (!d.whole) {
        // For example, 6 of 10 groups differing gives 12 > 10, so the whole list is kept; 5 of 10
        // keeps only those 5 with their positions.
        for (size_t i = 0; i < before.size(); ++i)
            if (!(before[i] == now->groups[i])) step.deltaAt.push_back(uint32_t(i));
        // most of it changed: the whole list is no larger
        d.whole = (step.deltaAt.size() - d.firstAt) * 2 > before.size();
    }
    if (d.whole) {
        // Drops the positions this image just pushed, keeping earlier images' entries intact.
        step.deltaAt.resize(d.firstAt);
        for (Group &g : before) step.deltaGroups.push_back(std::move(g));
    } else {
        for (size_t k = d.firstAt; k < step.deltaAt.size(); ++k) step.deltaGroups.push_back(std::move(before[step.deltaAt[k]]));
    }
    d.groupCount = uint32_t(step.deltaGroups.size() - d.firstGroup);
    // A deleted object counts as changed xdata, since nothing remains to copy it from.
    if (!now || !(now->xdata == image.before.xdata)) {
        d.xdataChanged = true;
        d.xdataIndex = uint32_t(step.deltaXdata.size());
        step.deltaXdata.push_back(std::move(image.before.xdata));
    }
    return d;
}

ObjectImage UndoLog::Expand(const Database &db, const Entry &step, const ImageDelta &d) {
    ObjectImage img;
    img.id = d.id;
    img.existed = d.existed;
    if (!d.existed) return img;
    const DbObject *now = db.Get(d.id);
    img.before.erased = d.erased;
    const Group *groups = step.deltaGroups.data() + d.firstGroup;
    if (d.whole) {
        img.before.groups.assign(groups, groups + d.groupCount);
    } else {
        // A partial delta starts from the object as it is now, which holds only if the steps after
        // this one were undone first.
        if (now) img.before.groups = now->groups;
        const uint32_t *at = step.deltaAt.data() + d.firstAt;
        for (size_t k = 0; k < d.groupCount; ++k)
            if (at[k] < img.before.groups.size()) img.before.groups[at[k]] = groups[k];
    }
    if (d.xdataChanged) img.before.xdata = step.deltaXdata[d.xdataIndex];
    else if (now) img.before.xdata = now->xdata;
    return img;
}

void UndoLog::CloseStep() {
    if (entries_.empty() || entries_.back().kind != Kind::Step) return;
    Entry &e = entries_.back();
    // Without a recorded database there is nothing to compare against, so the full images stay.
    if (db_) {
        e.deltas.reserve(e.deltas.size() + e.images.size());
        for (ObjectImage &img : e.images) e.deltas.push_back(Shrink(*db_, std::move(img), e));
        // Swapping with an empty vector frees the images' memory, which clear alone would keep.
        std::vector<ObjectImage>().swap(e.images);
        e.deltaGroups.shrink_to_fit();
        e.deltaAt.shrink_to_fit();
    }
    // what the step saw matters only while it is open
    std::unordered_set<ObjectId>().swap(e.seen);
    std::unordered_set<std::string>().swap(e.seenVars);
}

// An estimate: container capacities, the heap text of groups, and per-node guesses for the seen
// set.
size_t UndoLog::ImageBytes() const {
    auto groupBytes = [](const GroupList &g) {
        size_t n = g.capacity() * sizeof(Group);
        for (const Group &x : g)
            n += x.HeapTextBytes();
        return n;
    };
    size_t n = 0;
    for (const Entry &e : entries_) {
        n += e.images.capacity() * sizeof(ObjectImage) + e.deltas.capacity() * sizeof(ImageDelta);
        for (const ObjectImage &img : e.images) n += groupBytes(img.before.groups) + groupBytes(img.before.xdata);
        n += groupBytes(e.deltaGroups) + e.deltaAt.capacity() * sizeof(uint32_t);
        n += e.deltaXdata.capacity() * sizeof(XDataList);
        for (const XDataList &x : e.deltaXdata) n += x.empty() ? 0 : sizeof(GroupList) + groupBytes(x);
        n += e.seen.size() * (sizeof(ObjectId) + 2 * sizeof(void *)) + e.seen.bucket_count() * sizeof(void *);
    }
    return n;
}

UndoLog::Entry *UndoLog::Current() {
    // While disabled, as during Revert and Redo, no changes are recorded.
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
    std::vector<ObjectId> ids;
    for (const ObjectImage &img : step.images) ids.push_back(img.id);
    for (const ImageDelta &d : step.deltas) ids.push_back(d.id);
    // Objects that no longer exist are left out, so redo puts back only objects present after the
    // step.
    for (ObjectId id : ids) {
        const DbObject *obj = db.Get(id);
        if (!obj) continue;
        ObjectImage now;
        now.id = id;
        now.existed = true;
        now.before.groups = obj->groups;
        now.before.xdata = obj->xdata;
        now.before.erased = obj->erased;
        after.images.push_back(std::move(now));
    }
    for (const VariableImage &v : step.variables) {
        GroupList value;
        // Variables count only when the host set readVariable and it returned a value.
        if (readVariable && readVariable(v.name, &value)) after.variables.push_back({v.name, value});
    }
    return after;
}

void UndoLog::RecordCreation(Database &db, ObjectId id) {
    db_ = &db;
    Entry *e = Current();
    // Only the first record of an id in a step counts, so the image is the state before the step's
    // first change.
    if (!e || !e->seen.insert(id).second) return;
    ObjectImage img;
    img.id = id;
    img.existed = false;
    e->images.push_back(std::move(img));
}

void UndoLog::RecordChange(Database &db, ObjectId id) {
    const DbObject *obj = db.Get(id);
    // A change to an unknown id is ignored.
    if (!obj) return;
    db_ = &db;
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
    // As with objects, the first value before a variable's change in the step wins.
    if (!e || !e->seenVars.insert(name).second) return;
    e->variables.push_back({name, before});
}

void UndoLog::Mark() {
    redo_ = RedoRecord();
    if (open_) {
        CloseStep();
        // An empty step is dropped before a mark or group boundary, unlike at EndStep.
        DropEmptyStep();
    }
    Entry e;
    e.kind = Kind::Mark;
    entries_.push_back(std::move(e));
    open_ = false;
}

void UndoLog::BeginGroup() {
    redo_ = RedoRecord();
    if (open_) {
        CloseStep();
        DropEmptyStep();
    }
    Entry e;
    e.kind = Kind::GroupBegin;
    entries_.push_back(std::move(e));
    ++groupDepth_;
    open_ = false;
}

void UndoLog::EndGroup() {
    // An EndGroup with no open group does nothing.
    if (groupDepth_ == 0) return;
    --groupDepth_;
    if (open_) CloseStep();
    // An empty step at the back is dropped even when it was already closed.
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

// Returns "" when no step exists, and also for implicit steps, which have no name.
std::string UndoLog::LastStepName() const {
    for (size_t i = entries_.size(); i-- > 0;)
        if (entries_[i].kind == Kind::Step) return entries_[i].name;
    return "";
}

}  // namespace torvel
