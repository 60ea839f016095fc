// Helpers shared by the drawing-exchange tests.
#ifndef TOLLEX_TESTS_HOST_TEST_DXF_UTIL_H
#define TOLLEX_TESTS_HOST_TEST_DXF_UTIL_H

#include <memory>
#include <string>

#include "database/database.h"

namespace dxf_test {

// Reads DXF text; null with the reader's message in *error on failure.
std::unique_ptr<torvel::Database> ReadText(const std::string &text, std::string *error = nullptr);
std::string WriteText(const torvel::Database &db);

// Result of the other-program check on a file: "" when clean, the audit's
// complaints otherwise. *available is false when python3 with ezdxf is not
// on this machine (the caller skips).
std::string ExternalAudit(const std::string &path, bool *available);

// Describes the first difference between two drawings ("" when they hold the
// same objects with the same handles, groups, extended data, block lists,
// header and OBJECTS order).
std::string CompareDrawings(const torvel::Database &a, const torvel::Database &b);

}  // namespace dxf_test

#endif
