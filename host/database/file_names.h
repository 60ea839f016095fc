// File names between the drawing side and the file system.
//
// The command line and the plug-in speak the host's code page (950 unless
// set), the file system UTF-8 (Linux) or UTF-16 (Windows, reached through
// the wide API). The host keeps every file name it holds in UTF-8 and turns
// a name into text of the code page only where it hands it to the drawing
// side (a prompt, a message, sds_findfile, DWGPREFIX), and back where such a
// text names a file to open or write.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torvel {

// A file name given as text of the host's code page (typed, posted, handed
// over by the plug-in) as the file system's name (UTF-8). The escape of a
// character the code page lacks ("\U+XXXX") is that character again.
std::string FileNameFromText(const std::string &text);

// The names to look for a file by, best first: FileNameFromText, then the
// bytes as they are when they differ (a folder copied with its names in the
// code page's bytes).
std::vector<std::string> FileNamesToTry(const std::string &text);

// A file system name as text of the host's code page. A character the code
// page lacks becomes its "\U+XXXX" escape, so the text still names the same
// file when it comes back through FileNameFromText.
std::string FileNameToText(const std::string &name);

// A name from the program's arguments (the system's own encoding: UTF-8 on
// Linux, the ANSI code page on Windows) as a file system name (UTF-8).
std::string FileNameFromArgument(const std::string &arg);

// The path that opens the file of a file system name (UTF-8).
std::filesystem::path FsPath(const std::string &name);

// True when a file of that name exists and can be read.
bool FileReadable(const std::string &name);

}  // namespace torvel
