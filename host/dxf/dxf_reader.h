// Reads drawing-exchange files, ASCII or binary (R12 and R2000 to R2018),
// into a Database.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "database/database.h"

namespace torvel {

// Reads a whole drawing into `db`, which must be freshly constructed. Every
// group of every object is kept; R12 drawings are brought to the R2000 shape
// (handles, block records, subclass markers, layouts). On malformed input the
// result is false and `error` says what and on which line (on which byte of a
// binary file). Damage that can be mended (duplicate or empty handles,
// layouts without their block record) is mended, with one line each in
// `warnings`. The caller then loads the system variables from the header
// (SysVars::LoadFromHeader).
bool ReadDxf(std::istream &in, Database &db, std::string *error, std::vector<std::string> *warnings = nullptr);

// Opens and reads a file, ASCII or binary; null with a message on failure.
// The message does not name the file: the caller does.
std::unique_ptr<Database> LoadDxfFile(const std::string &path, std::string *error,
                                      std::vector<std::string> *warnings = nullptr);

// The sample drawing built into the host.
std::unique_ptr<Database> LoadSampleDrawing(std::string *error);

}  // namespace torvel
