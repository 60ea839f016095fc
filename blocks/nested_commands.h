// nested_commands.h - the driver that ncopy, btrim and bextend share.
#pragma once

#include <string>
#include <vector>

#include "frame/sds.h"
#include "frame/utilities.h"

// Lets the user pick objects, copies nested ones out as temporaries, runs
// the host command on them (with `filter`, when given, choosing which may
// take part) and deletes the temporaries again.
void RunNestedCommand(const char *prompt, const char *hostCommand, const sds_resbuf *filter);

// Fills `valid` with the picked objects (temporaries for nested ones, which
// also go to `toDelete`). 0 when the user cancelled, else 1.
int PickNestedObjects(const char *prompt, HeldSet &valid, HeldSet &toDelete);

// Unlocks every locked layer; the names of those it unlocked.
std::vector<std::string> UnlockAllLayers();

// The drag callback: a translation from the drag base point to the cursor.
int SDS_CALL DragTranslate(sds_point point, sds_matrix matrix);
