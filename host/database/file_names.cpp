/*
 * Converts file names between the host's code page, the system's argument encoding and UTF-8, and
 * opens them as paths. Recoding is skipped for pure ASCII, so such names pass through unchanged in
 * both directions.
 */
#include "database/file_names.h"

#include <fstream>

#include "database/text_codec.h"

namespace torvel {

std::string FileNameFromText(const std::string &text) {
    if (PlainAscii(text)) return text;
    return RecodeText(text, DatabaseCodepage(), kUtf8Codepage);
}

// A recoded name that equals the input yields a single candidate, so callers never try the same
// name twice.
std::vector<std::string> FileNamesToTry(const std::string &text) {
    std::string name = FileNameFromText(text);
    if (name == text) return {name};
    return {name, text};
}

std::string FileNameToText(const std::string &name) {
    if (PlainAscii(name)) return name;
    return RecodeText(name, kUtf8Codepage, DatabaseCodepage());
}

// When conversion throws, the argument's bytes are kept as they are.
std::string FileNameFromArgument(const std::string &arg) {
    try {
        return std::filesystem::path(arg).u8string();
    } catch (const std::exception &) {
        return arg;   // not text of the system's encoding: the bytes as they are
    }
}

std::filesystem::path FsPath(const std::string &name) {
    // When u8path throws, the bytes become a native path unchanged.
    try {
        return std::filesystem::u8path(name);
    } catch (const std::exception &) {
        return std::filesystem::path(name);
    }
}

bool FileReadable(const std::string &name) {
    std::error_code ec;
    // The error_code overload does not throw; an error there reads as not a directory and the open
    // test decides.
    if (std::filesystem::is_directory(FsPath(name), ec)) return false;
    std::ifstream f(FsPath(name), std::ios::binary);
    return f.good();
}

}  // namespace torvel
