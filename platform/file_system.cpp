/*
 * Turns the host's file names into file-system names and opens, removes and renames files with
 * them. On Windows, names go from host text to UTF-8 to UTF-16 and use the wide C runtime calls.
 * Elsewhere, names are used as UTF-8 bytes, unless only the host's raw bytes name an existing
 * file.
 */
#include "platform/file_system.h"

#include "platform/text_convert.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>

namespace {

std::wstring Utf8ToWide(const std::string &text) {
    if (text.empty()) return std::wstring();
    // The first call measures the length and the second converts. A failed measure gives n of 0
    // and an empty result.
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], n);
    return wide;
}

std::string WideToUtf8(const std::wstring &text) {
    if (text.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &utf8[0], n, nullptr, nullptr);
    return utf8;
}

}  // namespace

std::filesystem::path FileSystemPath(const std::string &hostName) {
    return std::filesystem::path(Utf8ToWide(HostNameToUtf8(hostName)));
}

std::string HostName(const std::filesystem::path &path) { return Utf8NameToHost(WideToUtf8(path.wstring())); }

std::FILE *OpenHostFile(const std::string &hostName, const char *mode) {
    // The mode is converted as well, because _wfopen takes a wide mode string.
    return _wfopen(Utf8ToWide(HostNameToUtf8(hostName)).c_str(), Utf8ToWide(mode).c_str());
}

bool RemoveHostFile(const std::string &hostName) { return _wremove(Utf8ToWide(HostNameToUtf8(hostName)).c_str()) == 0; }

bool RenameHostFile(const std::string &from, const std::string &to) {
    return _wrename(Utf8ToWide(HostNameToUtf8(from)).c_str(), Utf8ToWide(HostNameToUtf8(to)).c_str()) == 0;
}

#else

namespace {

// The UTF-8 name; but a file that exists under the very bytes of the host's
// name (a library copied from Windows without recoding its names) keeps them.
std::string Native(const std::string &hostName) {
    std::string utf8 = HostNameToUtf8(hostName);
    // A name that converting leaves unchanged needs no check on disk.
    if (utf8 == hostName) return utf8;
    std::error_code ec;
    // The error_code overloads report failures without throwing. UTF-8 is used when both names
    // exist or neither does.
    if (!std::filesystem::exists(std::filesystem::path(utf8), ec) &&
        std::filesystem::exists(std::filesystem::path(hostName), ec))
        return hostName;
    return utf8;
}

}  // namespace

std::filesystem::path FileSystemPath(const std::string &hostName) { return std::filesystem::path(Native(hostName)); }

// A name that is no UTF-8 comes back with its bytes as they are.
std::string HostName(const std::filesystem::path &path) { return Utf8NameToHost(path.string()); }

std::FILE *OpenHostFile(const std::string &hostName, const char *mode) {
    return std::fopen(Native(hostName).c_str(), mode);
}

bool RemoveHostFile(const std::string &hostName) { return std::remove(Native(hostName).c_str()) == 0; }

bool RenameHostFile(const std::string &from, const std::string &to) {
    // Only the source name can fall back to the raw host bytes; the new name is always written as
    // UTF-8.
    return std::rename(Native(from).c_str(), HostNameToUtf8(to).c_str()) == 0;
}

#endif
