// disk_lib_source.h - the Gallery's library on disk: the control file
// "Gallery.txt" (found on the host's search path) names a root folder, and
// every drawing below it (".dwg" and ".dxf", which the host inserts alike) is
// an entry whose folders give its categories: the innermost folder is the
// minor one, the next the middle one and everything above that the major one.
#pragma once

#include <string>
#include <vector>

#include "gallery/gallery_source.h"

// Appends the drawings below `folder` to `paths`, depth first, each folder's
// files and subfolders in the order the file system lists them. Links to
// folders are not followed (a link back up would never end).
void ScanDrawings(const std::string &folder, std::vector<std::string> *paths);

// The file the path names, or one in the same folder whose name differs only
// in the case of ASCII letters; empty when neither exists.
std::string FindFileAnyCase(const std::string &path);

// The message shown when no root can be found.
extern const char kNoControlFileMessage[];

class DiskLibSource : public GallerySource {
public:
    // `controlFile` is looked up on the host's search path when it has a
    // three-letter extension.
    explicit DiskLibSource(const char *controlFile = "Gallery.txt");

    bool LoadEntries() override;
    std::vector<ButtonDescriptor> Buttons() override;
    void UseCurrentEntry() override;
    void BuildCategoryLists() override;
    std::string PreviewPath(int index) override;

    // LoadGallery: the root from the control file (a message when there is
    // none), the scan once, then the entries of the current group.
    bool LoadGallery();

    std::string root;
    std::vector<std::string> drawings;  // every drawing the scan found
    bool messageShown = false;
};

// Posts the insert of the current entry to the host: "^C^C-INSERT;" and the
// path with its backslashes turned into slashes. A path the host's command
// line could not take as one answer is quoted when it holds blanks and
// refused with a message when it holds ";", a quote or a control character.
// False when nothing was posted.
bool InsertCurrentEntry(GallerySource &source);
