// Helpers shared by the API's source files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "api/host.h"

namespace torvel {

bool IsTableRecordType(const std::string &type);
bool IsLayerLockedId(ObjectId entity);
// Layer names hold none of <>/\":;?*|,=` and at most 255 bytes.
bool ValidLayerName(const std::string &name);
// Creates a missing layer named by an object's group 8; false when the name
// cannot be a layer's.
bool EnsureLayer(const std::string &name);
sds_resbuf *EntityList(ObjectId id, const sds_resbuf *apps);
long XDataSize(const GroupList &xdata);
void ResetEntmakeState();
// Ends the pairing of an object made again with the delete of its original:
// it holds within one plug-in command only.
void ForgetRemake();
// Makes the TEXT or MTEXT of a dimension's block show what the dimension's
// text (group 1) says, "<>" standing for the measurement.
void RedrawDimensionText(ObjectId dimension);

// Input: one answer from the command line (queued host answers first).
// Returns false at the end of input. ReadAnswer takes the rest of the typed
// line whole (texts that may hold spaces, cursor and dialog input); ReadWord
// takes it up to the next space, which ends an answer as Enter does, and
// leaves the rest for the next prompts.
bool ReadAnswer(const std::string &prompt, std::string *answer);
bool ReadWord(const std::string &prompt, std::string *answer);
// Forgets what is left of the typed line (after a cancel or a failed command).
void DropRestOfLine();
bool RestOfLinePending();
// Parses "x,y[,z]" or "@dx,dy[,dz]" (relative to the last point).
bool ParsePoint(const std::string &text, double out[3]);
bool IsCancel(const std::string &text);
// Folders searched by sds_findfile after the drawing's own.
std::vector<std::string> &SearchPath();
// The pick aperture in drawing units.
double PickAperture();

// Interactive object selection at the host's "Select objects:" prompt.
// Returns RTNORM with members, RTNONE when nothing was chosen, RTCAN.
int SelectObjectsInteractively(std::vector<ObjectId> *chosen, bool single,
                               const std::function<bool(ObjectId)> &accept = nullptr);

// Entities of the current space: model space, or paper space while a
// layout is active (TILEMODE 0) and the paper itself (CVPORT 1) is current.
ObjectId CurrentSpace();
// Paper-space viewports of the layout, the paper's own (id 1) left out.
std::vector<ObjectId> LayoutViewports();
// The layout viewport the user works through (CVPORT), or 0.
ObjectId CurrentViewport();
// Sets the view (VIEWCTR, VIEWSIZE) to the one the drawing was saved with,
// or else to its extents; called whenever a drawing is opened.
void ShowOwnView();
// The window of the world (x and y) that the current view shows; false
// when the view is not usable.
bool CurrentViewWindow(double lo[2], double hi[2]);

// Objects a user can pick or window: their layer is on and thawed, and not
// frozen in the viewport the user works through.
const std::function<bool(const DbObject &)> *SelectableFilter();
// A typed point of the current user system in world coordinates.
void UcsToWorld(const double in[3], double out[3]);

// "ALL": every object of `space` but what sits on frozen layers.
std::vector<ObjectId> AllInSpace(ObjectId space);

// After a selection: the host's previous set, less objects on locked layers.
void RememberPrevious(const std::vector<ObjectId> &members);

}  // namespace torvel
