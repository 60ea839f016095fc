// The parts every drawing needs to open in other programs.
#pragma once

#include "database/database.h"

namespace torvel {

// Makes the nine tables that the drawing lacks, each with its own object in
// the layout other programs write.
void EnsureTables(Database &db);

// Adds whatever of these the drawing lacks, leaving what it has alone: the
// nine tables; the standard records (VPORT *Active, linetypes ByBlock,
// ByLayer and Continuous, layer 0, text style and dimension style Standard,
// application ACAD); model and paper space with their layouts; the root
// dictionary with ACAD_GROUP, ACAD_LAYOUT, ACAD_MLINESTYLE, ACAD_PLOTSETTINGS
// and ACAD_PLOTSTYLENAME; the class list.
void CompleteDrawingStructure(Database &db);

}  // namespace torvel
