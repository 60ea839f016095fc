// The "Select objects:" prompt, shared by the plug-in's sds_ssget and the
// host's own commands. Both ask the same questions; they differ only in
// where the answers come from (the console, or a host command's items and
// pauses) and in how they echo.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "database/database.h"

namespace torvel {

// One answer at a selection prompt.
struct SelectionAnswer {
    enum Kind { Text, Point, Objects } kind = Text;
    std::string text;
    double point[3] = {0, 0, 0};
    std::vector<ObjectId> ids;   // Objects: a set's members or one entity
};

class SelectionDialogue {
public:
    virtual ~SelectionDialogue() = default;
    // The next answer to `prompt`; false when cancelled or input ended.
    virtual bool Next(const std::string &prompt, SelectionAnswer *answer) = 0;
    // What the prompt reports ("3 found") and its complaints.
    virtual void Report(const std::string &text) = 0;
    virtual void Complain(const std::string &text) = 0;
    // After a wrong answer: false gives up (items from a program that would
    // otherwise be asked again for ever).
    virtual bool MayAskAgain() { return true; }
};

// Runs the prompt until Enter: picks, Window, Crossing, Fence, WPolygon,
// CPolygon, ALL, Previous, Last, Remove and Add, and sets given as items.
// `single` ends it at the first answer that selects something. RTNORM with
// the objects (in the order chosen; none is possible), RTCAN when cancelled,
// RTERROR when the dialogue gave up on a wrong answer.
// `accept`, when given, is the caller's filter: objects it refuses are not
// taken and not counted in "N found".
int SelectObjects(SelectionDialogue &dialogue, const std::string &prompt, bool single,
                  std::vector<ObjectId> *chosen, const std::function<bool(ObjectId)> &accept = nullptr);

}  // namespace torvel
