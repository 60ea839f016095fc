// test_paths.h - where tests find their fixtures and put their files.
#ifndef TOLLEX_TESTS_TEST_PATHS_H
#define TOLLEX_TESTS_TEST_PATHS_H

#include <string>

namespace tollex_test {

// A file of the source tree, e.g. SourcePath("tests/fixtures/plan.dxf").
// Under Wine the absolute Unix path is given as a Z: drive path.
std::string SourcePath(const std::string& relative);

// A private folder for this test process, removed when the process ends
// (kept when TOLLEX_KEEP_TEMP is set, for looking at a failure).
std::string TempRoot();

// A new, empty folder inside TempRoot(), its name starting with prefix.
std::string MakeTempDir(const std::string& prefix);

// Whole-file helpers in binary mode. ReadFileBytes gives "" for a missing
// file; use FileExists to tell an empty file from a missing one.
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Joins a folder and a name with the platform's separator.
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace tollex_test

#endif
