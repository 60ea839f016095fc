// file_system.h - files and folders named in the host's code page.
//
// The plug-in works in the host's code page throughout; the file system
// names files in its own encoding (UTF-8 on Linux, UTF-16 on Windows). These
// functions convert at that boundary, both ways, so that a folder of the
// library named in Chinese reads and opens whatever the code page is.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// The file system's path for a name in the host's code page.
std::filesystem::path FileSystemPath(const std::string &hostName);

// A file system name (a whole path or one component) in the host's code
// page; characters the code page lacks are written \U+XXXX.
std::string HostName(const std::filesystem::path &path);

// std::fopen for a name in the host's code page.
std::FILE *OpenHostFile(const std::string &hostName, const char *mode);

// std::remove and std::rename for names in the host's code page; true on
// success.
bool RemoveHostFile(const std::string &hostName);
bool RenameHostFile(const std::string &from, const std::string &to);
