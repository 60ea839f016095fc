// pick_layer_loop.h - the engine of layoff and layfrz: the user picks
// objects one after another and the layer of each is turned off or frozen
// through the host's own layer commands, with an undo of the last step and a
// choice of whose layer counts when the pick lies inside a block reference.
#pragma once

#include <string>

#include "frame/sds.h"

// Whose layer counts for a pick inside a block reference.
enum class NestingLevel {
    No = 1,      // the first block reference of the containers list
    Entity = 2,  // the picked object itself
    Block = 3,   // as No, except inside an external reference: the object
};

// The layer a pick acts on: `entity` is the picked (innermost) object,
// `containers` the list of block references that contain it (null when the
// pick is not inside a block reference).
std::string LayerOfPick(NestingLevel level, const sds_name entity, const sds_resbuf *containers);

// Runs the pick loop with the mode "off" or "frz" (without regard to case)
// until the user ends it with Enter or cancel.
void PickLayerLoop(const char *mode);
