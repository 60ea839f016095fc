// lay_file.h - layer-state files (".lay"): plain text that lists, layer by
// layer, the layer-state records as dotted pairs:
//
//     "WALLS"
//     (1000 . "{PLAN")
//     (1070 . 0)
//     ...
//     (1000 . "PLAN}")
//
// The import creates the layers the drawing lacks, refuses xref-dependent
// layers and stores each record on its layer; the export writes the same
// layout, so that a file exported from one drawing imports into another.
#pragma once

#include <string>
#include <vector>

#include "layerstates/lay_parse.h"

// ---- the drawing -------------------------------------------------------------

// Shows the open-file dialog; when a file is chosen stores its path in
// `path`, imports it and answers 1; answers 0 when the user cancels or the
// file could not be imported.
int ImportLayerStateFile(std::string &path);
// Imports one file into the drawing.
void ReadLayerStateFile(const std::string &fileName);
// The same; false (after a message) when the file could not be read or was
// refused whole, and the drawing is unchanged.
bool ImportLayerStates(const std::string &fileName);

// Asks for the file an export writes (the save-file dialog). False when the
// user cancels.
bool AskExportFile(std::string *path);

// Writes the records of the named states (all saved states when `names` is
// empty) to `fileName`. False, with a message, when the file cannot be
// written or there is nothing to write.
bool ExportLayerStates(const std::string &fileName, const std::vector<std::string> &names);
