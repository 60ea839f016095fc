// layer_commands.h - the commands that act on the layers of chosen objects:
// turn off or freeze the layer of each picked object, move objects to
// another layer, isolate, lock and unlock layers, turn on or thaw them all.
#pragma once

// Pick objects one after another and turn their layers off.
void LayoffCommand();
// Pick objects one after another and freeze their layers (in the current
// viewport when working through a layout viewport).
void LayfrzCommand();

// Move the chosen objects to the layer of a target object or a typed layer.
void LaymchCommand();
// Move the chosen objects to the current layer.
void LaycurCommand();

// Keep only the layers of the chosen objects visible.
void LayisoCommand();
// Lock, or unlock, the layer of one picked object.
void LaylckCommand();
void LayulkCommand();
// Turn on, or thaw, every layer.
void LayonCommand();
void LaythwCommand();

// Merge the layers the user chooses into a target layer, or delete them with
// everything on them, then purge them from the drawing.
void LaymrgCommand();
void LaydelCommand();
// The engine of both: `mode` is "MERGE" or "DELETE" (without regard to case).
void LayerMergeDelete(const char *mode);
