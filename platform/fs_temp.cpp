/*
 * Makes private temporary files with unpredictable names. TempFolder finds the folder, and
 * KeepAlnum trims the caller's prefix and extension to at most eight ASCII letters or digits each.
 * RandomPart adds twelve base-36 characters from one process-wide generator, and CreateNew claims
 * the name in one step, failing when anything already has it. CreatePrivateTempFile tries up to
 * 100 fresh names, so a clash costs only another attempt.
 */
#include "platform/fs_temp.h"

#include <cstdlib>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Characters after the eighth one kept are dropped, but the loop still runs to the end: "a-b.c/d"
// gives "abcd".
std::string KeepAlnum(const std::string &text) {
    std::string out;
    for (char c : text) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (alnum && out.size() < 8)
            out += c;
    }
    return out;
}

std::string RandomPart() {
    // Seeded once, on the first call, from four random_device draws; later calls continue the same
    // sequence.
    static std::mt19937_64 engine{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    for (int i = 0; i < 12; ++i)
        out += kDigits[engine() % 36];
    return out;
}

// Creates `path` only if nothing is there yet, private to the user.
bool CreateNew(const std::string &path) {
#ifdef _WIN32
    // CREATE_NEW fails when the name already exists, so a name another process took first is never
    // reused.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
#else
    // O_EXCL with O_CREAT fails when anything already has the name, so a file made first by
    // someone else is never opened; the mode gives read and write to the owner only.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
#endif
}

}  // namespace

std::string TempFolder() {
#ifdef _WIN32
    char buffer[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof buffer, buffer);
    // GetTempPathA returns the length it would need when the buffer is too small, so a value
    // beyond MAX_PATH means no usable path.
    if (n == 0 || n > MAX_PATH)
        return std::string();
    std::string folder(buffer, n);
    if (folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder;
#else
    const char *env = std::getenv("TMPDIR");
    // A TMPDIR that is not absolute is ignored, and one naming no folder falls back to /tmp below.
    std::string folder = (env && env[0] == '/') ? env : "/tmp";
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        folder = "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
#endif
}

bool CreatePrivateTempFile(const std::string &prefix, const std::string &extension, std::string *path) {
    std::string folder = TempFolder();
    if (folder.empty())
        return false;
    std::string head = KeepAlnum(prefix);
    std::string ext = KeepAlnum(extension);
    // Each attempt draws new random characters, so a name taken between attempts is simply
    // skipped.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = folder + head + RandomPart();
        if (!ext.empty())
            candidate += "." + ext;
        if (CreateNew(candidate)) {
            *path = candidate;
            return true;
        }
    }
    return false;
}
