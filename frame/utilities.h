// utilities.h - helpers shared by the command handlers: the dialog parent,
// the resource-module guard, result-buffer list lookups and splices,
// selection-set copying and holding, the layer-lock test and system-variable
// access.
//
// Memory: every string or node the plug-in puts into a host list comes from
// the host's allocator (sds_malloc, sds_newrb), and host memory is released
// only with sds_free (strings) and sds_relrb (nodes), so the host can take
// back lists that mix its own nodes with ours.
//
// None of these functions prints or prompts.
#pragma once

#include <cstddef>
#include <list>
#include <string>

#include "frame/sds.h"

// ---- window and resources ------------------------------------------------

// The host's main window: parent of every modal dialog of the plug-in.
extern sds_hwnd HostMainWindow;

// Sets HostMainWindow from sds_torvelmain and returns it. Runs once, while
// the library is initialised, before the entry point.
sds_hwnd CaptureHostWindow();

// Makes DialogResourceModule the current resource module for the lifetime of
// the object and puts the previous one back afterwards. Create one on the
// stack before creating a dialog that comes from the plug-in's resources.
class ResourceModuleGuard {
public:
    ResourceModuleGuard();
    virtual ~ResourceModuleGuard();
    ResourceModuleGuard(const ResourceModuleGuard &) = delete;
    ResourceModuleGuard &operator=(const ResourceModuleGuard &) = delete;

private:
    void *previous_;
};

// ---- strings ---------------------------------------------------------------

// A new buffer of `size` bytes (from sds_malloc) holding at most size - 1
// bytes of `old`, the rest zero-filled; `old` (host memory, may be null) is
// released with sds_free. Typical use: make room for a new value in a string
// node of a list from sds_entget. If the allocation fails, `old` is kept and
// null is returned.
char *ResizeString(char *old, std::size_t size);

// ---- result-buffer lists ---------------------------------------------------

// The node the last successful LocateGroupCode found. It points into the
// caller's list and is valid only until that list is released.
extern sds_resbuf *LastGroupNode;

// Finds the first node whose type field equals `code`. Found: sets
// LastGroupNode and returns 0. Empty list or not found: returns -1 and leaves
// LastGroupNode alone.
int LocateGroupCode(sds_resbuf *list, int code);

// The first node whose type field equals `code`, or null. Touches no global.
sds_resbuf *FindGroupCode(sds_resbuf *list, int code);
const sds_resbuf *FindGroupCode(const sds_resbuf *list, int code);

// ---- plain linked lists of result buffers --------------------------------
// A list is held by its head pointer; an empty list is a null head.

// Number of nodes; 0 for a null head.
int ListCount(const sds_resbuf *head);

// The node at the zero-based `index`, or null when the list is shorter.
sds_resbuf *ListNodeAt(sds_resbuf *head, int index);

// Unlinks the node at the zero-based `index` and releases it with sds_relrb;
// an index outside the list changes nothing.
void ListRemoveAt(sds_resbuf **head, int index);

// Links `node` behind the last node, or makes it the head of an empty list.
// The node's own next link is left as it is: pass a node whose next is null.
void ListAppend(sds_resbuf **head, sds_resbuf *node);

// ---- selection sets --------------------------------------------------------

// Creates a new empty set in `destination` and adds every member of `source`
// to it in index order. Returns the number of members copied, or -1 as soon
// as an addition fails (the destination then holds what was added so far and
// the caller frees it).
long CopySelectionSet(sds_name destination, const sds_name source);

// ---- extended data ---------------------------------------------------------

// 1 when the list has an extended-data marker (-3) followed somewhere by a
// 1001 node naming `application` (without regard to case), else 0.
int HasXDataApp(const sds_resbuf *list, const char *application);

// Replaces the extended-data group of one application in the entity list at
// `*head` by `group`, a chain whose first node is the 1001 node naming that
// application. The old group (its 1001 node up to, not including, the next
// 1001 node or the end) is released; the new chain takes its place and the
// list owns it. Returns 1, or 0 when the list has no group of that
// application (nothing changes then, and `group` stays the caller's).
int RemoveXDataApp(sds_resbuf **head, sds_resbuf *group);

// ---- layers ----------------------------------------------------------------

// 1 when the layer exists and its flags (group 70) have the locked bit (4).
int IsLayerLocked(const char *name);

// ---- system variables ------------------------------------------------------
// Meant for variables that exist; failures are not reported. A getter leaves
// the target unchanged when the variable cannot be read as a number.

void GetIntVar(const char *name, int *value);
void SetIntVar(const char *name, int value);
void GetRealVar(const char *name, double *value);
void SetRealVar(const char *name, double value);

// Saves system variables as a command changes them and writes every saved
// value back, in the order saved, when it goes out of scope (or on Restore),
// so that every way out of a command restores the user's settings.
//
//     SavedVariables saved;
//     saved.Set("cmdecho", 0);
//     saved.Set("cecolor", "bylayer");
//     saved.Keep("ucsicon");             // restored, not changed
class SavedVariables {
public:
    SavedVariables() = default;
    virtual ~SavedVariables();
    SavedVariables(const SavedVariables &) = delete;
    SavedVariables &operator=(const SavedVariables &) = delete;

    // Reads the variable and keeps its value. False when it cannot be read
    // (nothing is kept then). A name kept twice keeps its first value only.
    bool Keep(const char *name);

    // Keeps the variable, then sets the working value. False when the
    // variable cannot be read or the host refuses the value.
    bool Set(const char *name, int value);
    bool Set(const char *name, double value);
    bool Set(const char *name, const char *value);

    // Writes the kept values back in the order kept; runs once.
    void Restore();

    // The kept value of a variable, or null when it was not kept.
    const sds_resbuf *Kept(const char *name) const;

private:
    struct Entry {
        std::string name;
        sds_resbuf value{};
        std::string text;  // the value of a string variable
    };
    std::list<Entry> entries_;  // nodes stay put: value.rstring points into text
};

// A selection set a command holds, freed with sds_ssfree when the holder goes
// (unless it was handed over to the host).
class HeldSet {
public:
    HeldSet() { name_[0] = name_[1] = 0; }
    ~HeldSet() { Free(); }
    HeldSet(const HeldSet &) = delete;
    HeldSet &operator=(const HeldSet &) = delete;

    // sds_ssget into this set, freeing what it held before. The host's
    // status; the set is held only on RTNORM (an empty selection is RTERROR).
    int Get(const char *mode, const void *first = nullptr, const void *second = nullptr,
            const sds_resbuf *filter = nullptr);
    // A new empty set (sds_ssadd without an entity). False when refused.
    bool MakeEmpty();
    // Adds an entity; false when the host refuses it or no set is held.
    bool Add(const sds_name entity);
    long Length() const;
    bool Held() const { return held_; }
    long *Name() { return name_; }
    const long *Name() const { return name_; }
    // The host keeps the set (given to sds_sssetfirst): it is not freed here.
    void HandOver() { held_ = false; }
    void Free();

private:
    sds_name name_;
    bool held_ = false;
};
