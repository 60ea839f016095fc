/*
 * Gives CRegistry two stores behind one interface. On Windows, Open creates or opens a registry
 * key, and Read and Write go straight to it, with each name and text converted to or from wide
 * characters through the fixed code page kCodePage. Elsewhere, Open only records the section
 * "HIVE\key". Each Read loads and parses the whole settings file, and each Write loads it, changes
 * one value and saves it all through a temporary file renamed over the old one. Read and Write
 * return 0 until Open has succeeded.
 */
#include "platform/ostsds/registry.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/ui/win32/text_win32.h"

namespace {
// The hive constants carry the numeric values of the predefined handles, so a cast turns them back
// into an HKEY.
HKEY AsHive(unsigned long hive) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(hive)); }
const unsigned kCodePage = 950;
}  // namespace

CRegistry::CRegistry(unsigned long hive) : hive_(hive) {}
CRegistry::~CRegistry() { Close(); }

// On Windows the settings live in the registry, so there is no file path.
std::string CRegistry::SettingsFilePath() { return ""; }

bool CRegistry::Open(unsigned long hive, const char *key) {
    Close();
    hive_ = hive;
    HKEY opened = nullptr;
    std::wstring wide = ui::win32::Widen(key ? key : "", kCodePage);
    // RegCreateKeyExW opens the key or creates it, so Open succeeds on a first run too.
    if (RegCreateKeyExW(AsHive(hive), wide.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &opened,
                        nullptr) != ERROR_SUCCESS)
        return false;
    handle_ = opened;
    open_ = true;
    return true;
}

void CRegistry::Close() {
    if (handle_) RegCloseKey(static_cast<HKEY>(handle_));
    handle_ = nullptr;
    open_ = false;
}

int CRegistry::Read(const char *name, int &value) {
    if (!handle_ || !name) return 0;
    DWORD type = 0, data = 0, size = sizeof data;
    std::wstring wide = ui::win32::Widen(name, kCodePage);
    // Only a REG_DWORD of exactly four bytes is accepted; any other type or size leaves `value`
    // untouched and returns 0.
    if (RegQueryValueExW(static_cast<HKEY>(handle_), wide.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(&data),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return 0;
    value = static_cast<int>(data);
    return 1;
}

int CRegistry::Read(const char *name, std::string &value) {
    if (!handle_ || !name) return 0;
    std::wstring wide = ui::win32::Widen(name, kCodePage);
    DWORD type = 0, size = 0;
    // The first query asks only for the type and the size in bytes; texts over 65536 bytes are
    // refused.
    if (RegQueryValueExW(static_cast<HKEY>(handle_), wide.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size > 65536)
        return 0;
    // One wchar_t more than the reported size, so a value stored without its terminator still ends
    // in zero.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = DWORD(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(static_cast<HKEY>(handle_), wide.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(&text[0]),
                         &got) != ERROR_SUCCESS)
        return 0;
    // `got` is the byte count actually written; trailing terminators are stripped so that they do
    // not end up in the text.
    text.resize(got / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    value = ui::win32::Narrow(text, kCodePage);
    return 1;
}

int CRegistry::Write(const char *name, int value) {
    if (!handle_ || !name) return 0;
    DWORD data = static_cast<DWORD>(value);
    std::wstring wide = ui::win32::Widen(name, kCodePage);
    return RegSetValueExW(static_cast<HKEY>(handle_), wide.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE *>(&data), sizeof data) == ERROR_SUCCESS;
}

int CRegistry::Write(const char *name, const char *value) {
    if (!handle_ || !name) return 0;
    std::wstring wide = ui::win32::Widen(name, kCodePage);
    std::wstring text = ui::win32::Widen(value ? value : "", kCodePage);
    // The size counts the terminator too, so the stored REG_SZ ends in zero.
    return RegSetValueExW(static_cast<HKEY>(handle_), wide.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE *>(text.c_str()),
                          DWORD((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

#else  // the per-user settings file

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

// The settings: sections ("[hive\key]") of "name=kind:value" lines, kind
// "dword" or "sz"; backslashes and line ends in texts are escaped.
using Values = std::map<std::string, std::string>;
using Sections = std::map<std::string, Values>;

// Bigger files are no settings of ours and are not read.
const std::uintmax_t kLargestSettingsFile = 4u << 20;

// Doubling backslashes keeps the escapes unambiguous: a real line end is written as backslash and
// n, while a text holding a backslash and an n is written as two backslashes and an n.
std::string Escape(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Any other escaped character stands for itself, so two backslashes give one. A lone backslash at
// the very end is kept as it is.
std::string Unescape(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            char n = text[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += c;
        }
    }
    return out;
}

Sections Load(const std::string &path) {
    Sections sections;
    std::error_code ec;
    // A missing or unreadable file sets ec and gives no sections, so a first Write starts from
    // nothing.
    if (path.empty() || std::filesystem::file_size(path, ec) > kLargestSettingsFile || ec) return sections;
    std::ifstream in(path, std::ios::binary);
    std::string line, section;
    bool inSection = false;
    while (std::getline(in, line)) {
        // Lines ending in \r\n lose the \r before parsing.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = Unescape(line.substr(1, line.size() - 2));
            inSection = true;
            continue;
        }
        std::size_t eq = line.find('=');
        // Lines before the first section header, lines without '=' and lines with an empty name
        // are skipped.
        if (!inSection || eq == std::string::npos || eq == 0) continue;
        // The value is kept raw, with its kind prefix and its escapes; Read strips and unescapes
        // it.
        sections[section][Unescape(line.substr(0, eq))] = line.substr(eq + 1);
    }
    return sections;
}

// Written aside and then moved over the old file, so that a failed write
// never loses the settings there were.
bool Save(const std::string &path, const Sections &sections) {
    std::error_code ec;
    std::filesystem::path file(path);
    std::filesystem::create_directories(file.parent_path(), ec);
    // The process id in the temporary name keeps two processes saving at the same time from
    // writing one file.
    std::string aside = path + ".new" + std::to_string(static_cast<long>(getpid()));
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (const auto &section : sections) {
            out << '[' << Escape(section.first) << "]\n";
            for (const auto &value : section.second) {
                std::string name = Escape(value.first);
                for (char &c : name)
                    if (c == '=') c = '_';
                out << name << '=' << value.second << '\n';
            }
        }
        // Flushing before the check makes a write error still in the buffer show in the stream
        // state; the partial file is then removed.
        out.flush();
        if (!out) {
            out.close();
            std::remove(aside.c_str());
            return false;
        }
    }
    // rename replaces the old file in one step, so a reader sees either the old settings or the
    // new ones.
    if (std::rename(aside.c_str(), path.c_str()) != 0) {
        std::remove(aside.c_str());
        return false;
    }
    return true;
}

std::string HiveName(unsigned long hive) {
    // The sections are named like registry paths, for example "HKEY_CURRENT_USER\" followed by the
    // key.
    return hive == kHiveCurrentUser ? "HKEY_CURRENT_USER" : hive == kHiveLocalMachine ? "HKEY_LOCAL_MACHINE" : "HIVE";
}

}  // namespace

CRegistry::CRegistry(unsigned long hive) : hive_(hive) {}
CRegistry::~CRegistry() { Close(); }

std::string CRegistry::SettingsFilePath() {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // A relative XDG_CONFIG_HOME is ignored, and HOME/.config is used instead.
    if (config && *config == '/') {
        folder = config;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || !*home) return "";
        folder = std::string(home) + "/.config";
    }
    return folder + "/tollex/registry";
}

bool CRegistry::Open(unsigned long hive, const char *key) {
    Close();
    hive_ = hive;
    // Open fails only when no folder can be found; the file itself need not exist yet.
    if (SettingsFilePath().empty()) return false;
    section_ = HiveName(hive) + "\\" + (key ? key : "");
    open_ = true;
    return true;
}

// Only the flag changes; the section stays, but every call checks open_ first.
void CRegistry::Close() { open_ = false; }

int CRegistry::Read(const char *name, int &value) {
    if (!open_ || !name) return 0;
    Sections sections = Load(SettingsFilePath());
    auto s = sections.find(section_);
    if (s == sections.end()) return 0;
    auto v = s->second.find(name);
    if (v == s->second.end() || v->second.compare(0, 6, "dword:") != 0) return 0;
    const char *text = v->second.c_str() + 6;
    char *end = nullptr;
    long long number = std::strtoll(text, &end, 10);
    // Trailing characters are rejected. The range admits both int and DWORD values: 4294967295
    // passes and becomes -1 through the unsigned conversion.
    if (end == text || *end || number < -2147483648LL || number > 4294967295LL) return 0;
    value = static_cast<int>(static_cast<unsigned long>(number));
    return 1;
}

int CRegistry::Read(const char *name, std::string &value) {
    if (!open_ || !name) return 0;
    Sections sections = Load(SettingsFilePath());
    auto s = sections.find(section_);
    if (s == sections.end()) return 0;
    auto v = s->second.find(name);
    if (v == s->second.end() || v->second.compare(0, 3, "sz:") != 0) return 0;
    // The text after "sz:" is unescaped here, since Load keeps values raw.
    value = Unescape(v->second.substr(3));
    return 1;
}

int CRegistry::Write(const char *name, int value) {
    if (!open_ || !name) return 0;
    std::string path = SettingsFilePath();
    Sections sections = Load(path);
    // std::to_string writes a signed decimal, which Read's range check accepts.
    sections[section_][name] = "dword:" + std::to_string(value);
    // Save's bool becomes 1 or 0.
    return Save(path, sections);
}

int CRegistry::Write(const char *name, const char *value) {
    if (!open_ || !name) return 0;
    std::string path = SettingsFilePath();
    Sections sections = Load(path);
    sections[section_][name] = "sz:" + Escape(value ? value : "");
    return Save(path, sections);
}

#endif
