// Where each group of an entity or table record belongs: the subclass
// sections (100 markers) of the drawing-exchange format, in the order other
// programs expect, and the groups a new table record needs.
#pragma once

#include <string>

#include "database/group.h"

namespace torvel {

class Database;

// Puts a list built without subclass markers (8 layer, 62 colour, 10 point,
// 40 radius ...) into AcDbEntity and the type's own subclass sections, keeping
// the order of the groups inside each section. Handle, owner and 102 reactor
// groups stay in front; extended data (1000 and up) stays at the end. A list
// that already has markers, and a type without a known layout, is left alone.
void NormalizeEntity(const std::string &type, GroupList &groups);

// The same for a table record (LAYER, LTYPE, STYLE, APPID, BLOCK_RECORD,
// DIMSTYLE, UCS, VIEW, VPORT): AcDbSymbolTableRecord, then the record's class.
void NormalizeRecord(const std::string &table, GroupList &groups);

// The record class marker of a table ("AcDbLayerTableRecord"), or "" when the
// table is not one of the nine.
std::string RecordClassName(const std::string &table);

// The groups of a new record of `table` named `name`, markers included (no
// handle or owner): a LAYER gets 70 0, 62 7, 6 Continuous, 370 -3 and, when
// `db` has the plot style placeholder "Normal", 390 pointing to it.
GroupList DefaultRecordGroups(const std::string &table, const std::string &name,
                              const Database *db = nullptr);

// Adds to a record's list the required groups it lacks (values from
// DefaultRecordGroups), then normalizes it.
void CompleteRecordGroups(const std::string &table, GroupList &groups, const Database *db = nullptr);

// Hex handle of the "Normal" plot style placeholder, "" when the drawing has none.
std::string NormalPlotStyleHandle(const Database &db);

}  // namespace torvel
