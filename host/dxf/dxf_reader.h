// Reads ASCII drawing-exchange files (R12 and R2000 to R2018) into a Database.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "database/database.h"

namespace torvel {

// Reads a whole drawing into `db`, which must be freshly constructed. Every
// group of every object is kept; R12 drawings are brought to the R2000 shape
// (handles, block records, subclass markers, layouts). On malformed input the
// result is false and `error` says what and on which line. The caller then
// loads the system variables from the header (SysVars::LoadFromHeader).
bool ReadDxf(std::istream &in, Database &db, std::string *error);

// Opens and reads a file; null with a message on failure.
std::unique_ptr<Database> LoadDxfFile(const std::string &path, std::string *error);

// The sample drawing built into the host.
std::unique_ptr<Database> LoadSampleDrawing(std::string *error);

}  // namespace torvel
