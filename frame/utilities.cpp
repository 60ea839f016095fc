/*
 * Wraps host API calls in small helpers for the command handlers. The list helpers walk rbnext
 * chains through pointers to links, so the head and a middle node are spliced by the same code,
 * and detached nodes go back only through sds_relrb or sds_free. LocateGroupCode hands its result
 * to callers through the global LastGroupNode. The system-variable helpers read a variable before
 * writing it so the host's value type is kept. SavedVariables copies values, strings into its own
 * storage, and writes them back on Restore or destruction. HeldSet tracks whether its name refers
 * to a live set, so Free releases it once.
 */
#include "frame/utilities.h"

#include <cstring>

#include "frame/command_table.h"
#include "frame/mbcs.h"
#include "platform/ui/module_state.h"

// ---- window and resources ------------------------------------------------

sds_hwnd HostMainWindow = CaptureHostWindow();

sds_hwnd CaptureHostWindow() {
    HostMainWindow = sds_torvelmain();
    return HostMainWindow;
}

// The previous module is read before switching, so nested guards each restore the module that was
// current when they were made.
ResourceModuleGuard::ResourceModuleGuard() : previous_(ui::CurrentResourceModule()) {
    ui::SetCurrentResourceModule(DialogResourceModule);
}

ResourceModuleGuard::~ResourceModuleGuard() { ui::SetCurrentResourceModule(previous_); }

// ---- strings ---------------------------------------------------------------

char *ResizeString(char *old, std::size_t size) {
    char *fresh = static_cast<char *>(sds_malloc(size));
    // sds_malloc(0) may return null, which is not treated as failure. On real failure the function
    // returns before `old` is touched, so the caller still owns it.
    if (!fresh && size != 0) return nullptr;
    if (size != 0) {
        std::memset(fresh, 0, size);
        if (old) {
            std::size_t length = std::strlen(old);
            // At most size - 1 bytes are copied, and the memset left the rest zero, so the result
            // is always terminated. For example, "layer1" with size 4 becomes "lay".
            std::memcpy(fresh, old, length < size - 1 ? length : size - 1);
        }
    }
    if (old) sds_free(old);
    return fresh;
}

// ---- result-buffer lists ---------------------------------------------------

sds_resbuf *LastGroupNode = nullptr;

// LastGroupNode is written only on success, so a failed lookup leaves the previous node in place.
int LocateGroupCode(sds_resbuf *list, int code) {
    sds_resbuf *node = FindGroupCode(list, code);
    if (!node) return -1;
    LastGroupNode = node;
    return 0;
}

sds_resbuf *FindGroupCode(sds_resbuf *list, int code) {
    for (sds_resbuf *node = list; node; node = node->rbnext) {
        if (node->restype == code) return node;
    }
    return nullptr;
}

const sds_resbuf *FindGroupCode(const sds_resbuf *list, int code) {
    // The const_cast only reuses the search, which reads the list and never writes to it.
    return FindGroupCode(const_cast<sds_resbuf *>(list), code);
}

// ---- plain linked lists ----------------------------------------------------

int ListCount(const sds_resbuf *head) {
    int count = 0;
    for (const sds_resbuf *node = head; node; node = node->rbnext) ++count;
    return count;
}

sds_resbuf *ListNodeAt(sds_resbuf *head, int index) {
    if (index < 0) return nullptr;
    sds_resbuf *node = head;
    // The loop stops early at the end of the list, so an index past the end returns null rather
    // than reading beyond it.
    for (int i = 0; node && i < index; ++i) node = node->rbnext;
    return node;
}

void ListRemoveAt(sds_resbuf **head, int index) {
    if (!head || index < 0) return;
    sds_resbuf **link = head;
    // Walking the link rather than the node lets removal at index 0 rewrite *head itself.
    for (int i = 0; *link && i < index; ++i) link = &(*link)->rbnext;
    sds_resbuf *node = *link;
    if (!node) return;
    *link = node->rbnext;
    // The node is cut off so that sds_relrb, which releases the chain from the node on, frees only
    // this node.
    node->rbnext = nullptr;
    sds_relrb(node);
}

void ListAppend(sds_resbuf **head, sds_resbuf *node) {
    if (!head || !node) return;
    sds_resbuf **link = head;
    while (*link) link = &(*link)->rbnext;
    *link = node;
}

// ---- selection sets --------------------------------------------------------

long CopySelectionSet(sds_name destination, const sds_name source) {
    sds_ssadd(nullptr, nullptr, destination);
    long count = 0;
    sds_name member;
    // The index doubles as the count. The first status other than RTNORM means the index passed
    // the last member.
    while (sds_ssname(source, count, member) == RTNORM) {
        if (sds_ssadd(member, destination, destination) != RTNORM) return -1;
        ++count;
    }
    return count;
}

// ---- extended data ---------------------------------------------------------

namespace {

// The link (the marker's or a node's next field) that points to the 1001
// node of `application` after the extended-data marker, or null.
sds_resbuf **FindAppLink(sds_resbuf **head, const char *application) {
    // Only 1001 nodes after the -3 marker count. A list without the marker, or a 1001 node before
    // it, gives null.
    sds_resbuf **link = head;
    while (*link && (*link)->restype != -3) link = &(*link)->rbnext;
    if (!*link) return nullptr;
    // The link is returned rather than the node so the caller can put a new chain in its place.
    for (link = &(*link)->rbnext; *link; link = &(*link)->rbnext) {
        const sds_resbuf *node = *link;
        if (node->restype == 1001 && node->resval.rstring && MbcsEqualNoCase(node->resval.rstring, application))
            return link;
    }
    return nullptr;
}

}  // namespace

int HasXDataApp(const sds_resbuf *list, const char *application) {
    if (!application) return 0;
    // The const_cast only builds a local head for FindAppLink, which reads through it without
    // writing.
    sds_resbuf *head = const_cast<sds_resbuf *>(list);
    return FindAppLink(&head, application) ? 1 : 0;
}

int RemoveXDataApp(sds_resbuf **head, sds_resbuf *group) {
    if (!head || !group || group->restype != 1001 || !group->resval.rstring) return 0;
    const char *application = group->resval.rstring;
    if (!HasXDataApp(*head, application)) return 0;
    sds_resbuf **link = FindAppLink(head, application);

    // The old group: its 1001 node and everything up to the next 1001 node.
    sds_resbuf *old = *link;
    sds_resbuf *last = old;
    while (last->rbnext && last->rbnext->restype != 1001) last = last->rbnext;
    sds_resbuf *following = last->rbnext;

    sds_resbuf *tail = group;
    while (tail->rbnext) tail = tail->rbnext;
    *link = group;
    // The new chain is joined to the following group before the old group is cut loose, so the
    // list is never left broken.
    tail->rbnext = following;

    // The old group is cut at its last node so sds_relrb does not also free the groups behind it.
    last->rbnext = nullptr;
    sds_relrb(old);
    return 1;
}

// ---- layers ----------------------------------------------------------------

int IsLayerLocked(const char *name) {
    if (!name) return 0;
    sds_resbuf *record = sds_tblsearch("layer", name, 0);
    if (!record) return 0;
    int locked = 0;
    // LastGroupNode points into `record`, so it is read before the release below. For example,
    // flags 5 give 5 & 4 = 4, locked; flags 1 give 0.
    if (LocateGroupCode(record, 70) == 0) locked = (LastGroupNode->resval.rint & 4) ? 1 : 0;
    sds_relrb(record);
    return locked;
}

// ---- system variables ------------------------------------------------------

namespace {

// Angles share resval.rreal with plain reals, so both are read and written the same way.
bool IsRealType(int type) { return type == RTREAL || type == RTANG; }

// Releases what sds_getvar allocated inside a result buffer.
void ReleaseValue(sds_resbuf &value) {
    // Only a string value owns memory; the other types are held inline in the union.
    if (value.restype == RTSTR && value.resval.rstring) {
        sds_free(value.resval.rstring);
        value.resval.rstring = nullptr;
    }
}

int WriteIntVar(const char *name, int value) {
    // The node is zero-initialised so rstring is null if sds_getvar leaves it untouched.
    sds_resbuf rb{};
    if (sds_getvar(name, &rb) != RTNORM) return RTERROR;
    ReleaseValue(rb);
    if (rb.restype == RTLONG) {
        rb.resval.rlong = value;
    } else {
        rb.restype = RTSHORT;
        rb.resval.rint = static_cast<short>(value);
    }
    return sds_setvar(name, &rb);
}

int WriteRealVar(const char *name, double value) {
    sds_resbuf rb{};
    if (sds_getvar(name, &rb) != RTNORM) return RTERROR;
    ReleaseValue(rb);
    // A real is written with the variable's own type if it is RTREAL or RTANG, and as RTREAL
    // otherwise.
    if (!IsRealType(rb.restype)) rb.restype = RTREAL;
    rb.resval.rreal = value;
    return sds_setvar(name, &rb);
}

}  // namespace

void GetIntVar(const char *name, int *value) {
    sds_resbuf rb{};
    if (!value || sds_getvar(name, &rb) != RTNORM) return;
    // Any type other than RTSHORT or RTLONG leaves *value as it was.
    if (rb.restype == RTSHORT) *value = rb.resval.rint;
    else if (rb.restype == RTLONG) *value = static_cast<int>(rb.resval.rlong);
    ReleaseValue(rb);
}

void SetIntVar(const char *name, int value) { WriteIntVar(name, value); }

void GetRealVar(const char *name, double *value) {
    sds_resbuf rb{};
    if (!value || sds_getvar(name, &rb) != RTNORM) return;
    if (IsRealType(rb.restype)) *value = rb.resval.rreal;
    else if (rb.restype == RTSHORT) *value = rb.resval.rint;
    else if (rb.restype == RTLONG) *value = static_cast<double>(rb.resval.rlong);
    ReleaseValue(rb);
}

void SetRealVar(const char *name, double value) { WriteRealVar(name, value); }

// ---- saved variables -------------------------------------------------------

SavedVariables::~SavedVariables() { Restore(); }

bool SavedVariables::Keep(const char *name) {
    if (!name) return false;
    if (Kept(name)) return true;
    sds_resbuf rb{};
    if (sds_getvar(name, &rb) != RTNORM) return false;
    // std::list does not move its nodes, so the pointer into entry.text set below stays valid
    // while more entries are added.
    Entry &entry = entries_.emplace_back();
    entry.name = name;
    entry.value = rb;
    // Only this one node is saved; its link is cleared so Restore never hands the host a chain.
    entry.value.rbnext = nullptr;
    if (rb.restype == RTSTR) {
        entry.text = rb.resval.rstring ? rb.resval.rstring : "";
        // The saved string points into the entry's own text, which is terminated even when empty,
        // so the host copy can be freed.
        entry.value.resval.rstring = &entry.text[0];
        ReleaseValue(rb);
    }
    return true;
}

bool SavedVariables::Set(const char *name, int value) {
    // If Keep fails, the && stops the write, so a variable is never changed without its old value
    // being saved.
    return Keep(name) && WriteIntVar(name, value) == RTNORM;
}

bool SavedVariables::Set(const char *name, double value) {
    return Keep(name) && WriteRealVar(name, value) == RTNORM;
}

bool SavedVariables::Set(const char *name, const char *value) {
    if (!Keep(name)) return false;
    sds_resbuf rb{};
    rb.restype = RTSTR;
    // A null value is written as an empty string. The cast is needed only because rstring is not
    // const.
    rb.resval.rstring = const_cast<char *>(value ? value : "");
    return sds_setvar(name, &rb) == RTNORM;
}

void SavedVariables::Restore() {
    // Values are written back in the order kept, and failed writes are ignored. Clearing
    // afterwards makes the destructor's second Restore do nothing.
    for (Entry &entry : entries_) sds_setvar(entry.name.c_str(), &entry.value);
    entries_.clear();
}

const sds_resbuf *SavedVariables::Kept(const char *name) const {
    if (!name) return nullptr;
    for (const Entry &entry : entries_) {
        // Names compare without regard to case, so "CMDECHO" finds an entry kept as "cmdecho".
        if (MbcsEqualNoCase(entry.name.c_str(), name)) return &entry.value;
    }
    return nullptr;
}

// ---- HeldSet -----------------------------------------------------------------

int HeldSet::Get(const char *mode, const void *first, const void *second, const sds_resbuf *filter) {
    // The old set is released before the new selection, even if that selection then fails.
    Free();
    int status = sds_ssget(mode, first, second, filter, name_);
    held_ = status == RTNORM;
    return status;
}

bool HeldSet::MakeEmpty() {
    Free();
    held_ = sds_ssadd(nullptr, nullptr, name_) == RTNORM;
    return held_;
}

bool HeldSet::Add(const sds_name entity) {
    return held_ && sds_ssadd(entity, name_, name_) == RTNORM;
}

long HeldSet::Length() const {
    long length = 0;
    // Returns 0 both when no set is held and when the host cannot report a length.
    if (!held_ || sds_sslength(name_, &length) != RTNORM) return 0;
    return length;
}

void HeldSet::Free() {
    // The flag is cleared and the name zeroed after the release, so a second Free does nothing.
    if (held_) sds_ssfree(name_);
    held_ = false;
    name_[0] = name_[1] = 0;
}
