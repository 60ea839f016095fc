// Small file helpers for the Gallery reader tests: a scratch folder per test
// and whole-file reads and writes.
#ifndef TOLLEX_TESTS_GALLERY_FILES_H
#define TOLLEX_TESTS_GALLERY_FILES_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace galleryfiles {

// A folder under the system temp directory, made on construction and removed with everything in it
// on destruction, so each owner works in files no other test shares.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        // Two random_device draws joined make the name; create_directories throws if the folder
        // cannot be made.
        path_ = std::filesystem::temp_directory_path() / ("tollex-gallery-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string &name) const { return (path_ / name).string(); }
    const std::filesystem::path &Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::string &path, const std::string &bytes) {
    // Binary and trunc make the bytes land unchanged and replace any earlier contents; an empty
    // string leaves an empty file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same seed always gives the same bytes, and each byte is below alphabet, so alphabet 2 gives
// only 0 and 1.
inline std::string RandomBytes(size_t n, unsigned seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = static_cast<char>(rng() % static_cast<unsigned>(alphabet));
    return s;
}

}  // namespace galleryfiles

#endif
