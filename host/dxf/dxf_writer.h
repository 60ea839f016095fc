// Writes a drawing as ASCII drawing-exchange text (R2000 layout, or the
// later version the drawing was read as).
#pragma once

#include <ostream>
#include <string>

#include "database/database.h"

namespace torvel {

// Writes every live object; $HANDSEED comes from the database's next handle.
// False, with the reason in *error, when the stream fails or a value would
// make a line longer than the reader accepts.
bool WriteDxf(const Database &db, std::ostream &out, std::string *error = nullptr);

// Writes to a temporary file in the target's folder and renames it over the
// target only when everything was written: on failure the old file stays.
bool SaveDxfFile(const Database &db, const std::string &path, std::string *error);

// A real as the shortest text that reads back as the same double.
std::string FormatReal(double v);

}  // namespace torvel
