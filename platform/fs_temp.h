// Private temporary files in the user's temporary folder.
#ifndef TOLLEX_PLATFORM_FS_TEMP_H
#define TOLLEX_PLATFORM_FS_TEMP_H

#include <string>

// The user's temporary folder, ending with a folder separator; empty when
// none can be found.
std::string TempFolder();

// Creates a new, empty file with a unique name in the user's temporary
// folder that only the user can read and write, and gives its path. The
// name is made of `prefix` (letters and digits), random characters and, when
// `extension` is not empty, "." and the extension. Only ASCII letters and
// digits of prefix and extension are used, and at most 8 of each, so
// neither can lead the file anywhere else. False when no file could be
// made.
bool CreatePrivateTempFile(const std::string &prefix, const std::string &extension, std::string *path);

#endif
