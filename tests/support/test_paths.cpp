/*
 * Gives the tests their file locations and file helpers: paths into the source tree, one private
 * temporary root per test process, numbered folders inside it, and whole-file binary reads and
 * writes. TempRoot creates the root through a function-local static on its first call. MakeTempDir
 * calls TempRoot on every call, so the first folder asked for also creates the root. The holder's
 * destructor runs at program exit and removes the whole tree unless TOLLEX_KEEP_TEMP is set.
 */
#include "support/test_paths.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#ifndef TOLLEX_SOURCE_DIR
#error "TOLLEX_SOURCE_DIR must name the source tree"
#endif

namespace fs = std::filesystem;

namespace tollex_test {
namespace {

unsigned long ProcessId() {
#ifdef _WIN32
  return static_cast<unsigned long>(GetCurrentProcessId());
#else
  return static_cast<unsigned long>(getpid());
#endif
}

class TempRootHolder {
 public:
  TempRootHolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = fs::current_path();
    // The seed mixes the random device with the clock, so a random device that repeats its value
    // still gives differing names.
    std::mt19937_64 rng(std::random_device{}() ^
                        static_cast<unsigned long long>(
                            std::chrono::steady_clock::now().time_since_epoch().count()));
    // create_directory returns false for a folder that already exists, so a name collision moves
    // on to a new random name; after 100 failed tries the process aborts.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::ostringstream name;
      name << "tollex-test-" << ProcessId() << "-" << std::hex << (rng() & 0xffffffffu);
      fs::path candidate = base / name.str();
      if (fs::create_directory(candidate, ec) && !ec) {
        path_ = candidate.string();
        return;
      }
    }
    std::abort();  // no temporary folder: nothing can run
  }
  // TOLLEX_KEEP_TEMP only has to be set: any value, even an empty one, keeps the folder.
  ~TempRootHolder() {
    if (std::getenv("TOLLEX_KEEP_TEMP")) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::string SourcePath(const std::string& relative) {
  std::string root = TOLLEX_SOURCE_DIR;
#ifdef _WIN32
  // Wine maps the Unix root to drive Z:.
  if (!root.empty() && root[0] == '/') root = "Z:" + root;
#endif
  // make_preferred turns separators into the platform's own; under Windows, root "/src" and
  // "tests/fixtures/plan.dxf" give "Z:\src\tests\fixtures\plan.dxf".
  return (fs::path(root) / fs::path(relative)).make_preferred().string();
}

std::string TempRoot() {
  static TempRootHolder holder;
  return holder.path();
}

std::string MakeTempDir(const std::string& prefix) {
  // One counter is shared by every prefix, so calls give "a-1", then "b-2"; an existing name just
  // advances the counter, while a real error aborts.
  static std::atomic<unsigned> counter{0};
  for (;;) {
    std::ostringstream name;
    name << prefix << "-" << ++counter;
    fs::path dir = fs::path(TempRoot()) / name.str();
    std::error_code ec;
    if (fs::create_directory(dir, ec) && !ec) return dir.string();
    if (ec) std::abort();
  }
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(fs::path(path), std::ios::binary);
  if (!in) return std::string();
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed write sets badbit, which flush keeps, so the result reports both the write and the
  // flush.
  return static_cast<bool>(out.flush());
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  return (fs::path(dir) / fs::path(name)).string();
}

}  // namespace tollex_test
