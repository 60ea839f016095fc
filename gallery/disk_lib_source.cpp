/*
 * Builds the Gallery's disk library: LoadGallery takes the root from the control file once, scans
 * it for drawings once, and turns the drawings into items filtered by the current category group.
 * BuildCategoryLists fills the three level lists from every scanned drawing, drops filter levels
 * that no longer match any category, and reloads the items when it does. State is shared through
 * `root`, `drawings`, `items` and `messageShown`. Inserting posts the text from InsertCommandText,
 * or prints the refusal message when that text is empty.
 */
#include "gallery/disk_lib_source.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <system_error>

#include "frame/mbcs.h"
#include "frame/sds.h"
#include "frame/utilities.h"
#include "gallery/gallery_index.h"
#include "gallery/gallery_texts.h"
#include "platform/file_system.h"
#include "platform/ui/common.h"

const char kNoControlFileMessage[] = "找不到控制文件gallery.txt,或gallery.txt中沒有指定圖庫路徑!";

namespace {

// The %s takes the refused path; InsertCurrentEntry prints it when InsertCommandText gives empty
// text.
const char kRefusedPathMessage[] = "\n不能插入圖庫項 %s: 路徑太長或含有分號、引號或控制字元。";

// Control files are a few lines; more than this is not read.
const std::size_t kLargestControlFile = 1 << 20;

// True when the last separator is the last character, e.g. "D:\Lib\" but not "D:\Lib"; a path with
// no separator gives false.
bool EndsWithSeparator(const std::string &path) {
    std::vector<std::size_t> at = PathSeparators(path);
    return !at.empty() && at.back() + 1 == path.size();
}

// The separator a folder written by the user takes: a backslash for
// "D:\Lib", a slash otherwise.
char SeparatorOf(const std::string &folder) {
    for (std::size_t i : PathSeparators(folder))
        if (folder[i] == '\\') return '\\';
    // With no backslash, a drive letter as in "D:Lib" still picks the backslash, while "lib/x" or
    // "lib" picks the slash.
    return folder.size() > 1 && folder[1] == ':' ? '\\' : '/';
}

std::string ReadControlFile(const std::string &path) {
    std::FILE *in = OpenHostFile(path, "rb");
    if (!in) return "";
    // One read of at most kLargestControlFile bytes, trimmed to what fread returned; a file that
    // cannot be opened gives empty text.
    std::string text(kLargestControlFile, '\0');
    text.resize(std::fread(&text[0], 1, text.size(), in));
    std::fclose(in);
    return text;
}

void AddSorted(std::vector<std::string> &list, const std::string &text) {
    // Binary search under case-insensitive multibyte order; the list must already be sorted that
    // way, which inserting only through here keeps.
    auto at = std::lower_bound(list.begin(), list.end(), text, [](const std::string &a, const std::string &b) {
        return MbcsCompareNoCase(a.c_str(), b.c_str()) < 0;
    });
    // A name equal but for case is stored once, in the spelling that came first.
    if (at != list.end() && MbcsEqualNoCase(*at, text)) return;
    list.insert(at, text);
}

bool InList(const std::vector<std::string> &list, const std::string &text) {
    for (const std::string &s : list)
        if (MbcsEqualNoCase(s, text)) return true;
    return false;
}

}  // namespace

void ScanDrawings(const std::string &folder, std::vector<std::string> *paths) {
    namespace fs = std::filesystem;
    // A folder already ending in a separator is used as is, so joined paths never get a doubled
    // separator.
    std::string prefix = folder;
    if (!EndsWithSeparator(prefix)) prefix += SeparatorOf(folder);
    // each folder in name order (as Windows lists its folders), so that the
    // library reads the same on every system
    struct Found {
        std::string name;
        bool folder;
    };
    std::vector<Found> found;
    std::error_code ec;
    // names as the host's code page writes them: the library's folders and
    // files become categories and entries in the plug-in's own text
    fs::directory_iterator it(FileSystemPath(folder), fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::directory_entry &entry = *it;
        std::string name = HostName(entry.path().filename());
        if (name == "." || name == "..") continue;
        std::error_code kind;
        if (entry.is_symlink(kind)) {
            // a link to a drawing counts; a link to a folder is not followed
            if (entry.is_regular_file(kind) && IsLibraryDrawing(name)) found.push_back({name, false});
            continue;
        }
        if (entry.is_directory(kind))
            found.push_back({name, true});
        else if (IsLibraryDrawing(name))
            found.push_back({name, false});
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        int c = MbcsCompareNoCase(a.name.c_str(), b.name.c_str());
        // Names equal but for case fall back to byte order, so "a.dwg" and "A.dwg" still come in a
        // fixed order.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    // Folders recurse at their place in the sorted order, so a subfolder's drawings sit between
    // the names sorted around it.
    for (const Found &f : found) {
        if (f.folder)
            ScanDrawings(prefix + f.name, paths);
        else
            paths->push_back(prefix + f.name);
    }
}

std::string FindFileAnyCase(const std::string &path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // An exact match returns the path unchanged without listing the folder.
    if (fs::is_regular_file(FileSystemPath(path), ec)) return path;
    std::vector<std::size_t> at = PathSeparators(path);
    // A path with no separator searches the current folder and returns the bare matching name.
    std::string folder = at.empty() ? "." : path.substr(0, at.back() + 1);
    std::string name = at.empty() ? path : path.substr(at.back() + 1);
    // A path ending in a separator names no file.
    if (name.empty()) return "";
    fs::directory_iterator it(FileSystemPath(folder), fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string candidate = HostName(it->path().filename());
        std::error_code kind;
        if (MbcsEqualNoCase(candidate, name) && it->is_regular_file(kind))
            return at.empty() ? candidate : folder + candidate;
    }
    return "";
}

DiskLibSource::DiskLibSource(const char *controlFile) : GallerySource("DiskLib") {
    controlFilePath = controlFile ? controlFile : "";
    std::size_t n = controlFilePath.size();
    // Only a name whose fourth-to-last character is a dot is looked up: "Gallery.txt" becomes the
    // found path, or is cleared when not found, so LoadGallery later finds no root and shows the
    // message.
    if (n >= 4 && controlFilePath[n - 4] == '.') {
        char found[SDS_MAX_STRING] = {};
        if (sds_findfile(controlFilePath.c_str(), found) == RTNORM) {
            // Terminated at the last byte in case the found path filled the buffer.
            found[SDS_MAX_STRING - 1] = '\0';
            controlFilePath = found;
        } else {
            controlFilePath.clear();
        }
    }
}

bool DiskLibSource::LoadEntries() { return LoadGallery(); }

bool DiskLibSource::LoadGallery() {
    // The root is worked out only while empty; once set, later loads reuse it.
    if (root.empty() && !controlFilePath.empty()) {
        root = ControlFileRoot(ReadControlFile(controlFilePath));
        // a relative root lies beside the control file, wherever the host
        // was started
        bool absolute = !root.empty() && (root[0] == '/' || root[0] == '\\' || (root.size() > 1 && root[1] == ':'));
        std::vector<std::size_t> at = PathSeparators(controlFilePath);
        if (!root.empty() && !absolute && !at.empty()) root = controlFilePath.substr(0, at.back() + 1) + root;
    }
    if (root.empty()) {
        items.clear();
        // messageShown limits the box to the first failed load; later failures just return false.
        if (!messageShown) ui::ShowMessageBox(HostMainWindow, kNoControlFileMessage, "", ui::kMbOk);
        messageShown = true;
        return false;
    }
    // The scan runs only while `drawings` is empty; once it found drawings, files added on disk
    // afterwards are not seen.
    if (drawings.empty()) ScanDrawings(root, &drawings);
    items.clear();
    std::string group = CurrentGroup();
    for (const std::string &path : drawings) {
        std::string key = DrawingCategoryKey(root, path);
        // an empty level of the group stands for every folder at that level
        if (!group.empty() && !MatchCategoryExactly(key, group)) continue;
        std::vector<std::size_t> at = PathSeparators(path);
        GalleryItem item;
        item.fileName = at.empty() ? path : path.substr(at.back() + 1);
        item.fullPath = path;
        item.key = key;
        items.push_back(std::move(item));
    }
    return true;
}

void DiskLibSource::BuildCategoryLists() {
    for (auto &list : categories) list.clear();
    std::string filter[3];
    SplitCategoryKey(CurrentGroup(), &filter[0], &filter[1], &filter[2]);
    // the lists offer every category of the library, whatever the filter
    for (const std::string &path : drawings) {
        std::string part[3];
        SplitCategoryKey(DrawingCategoryKey(root, path), &part[0], &part[1], &part[2]);
        for (int level = 0; level < 3; ++level)
            if (!part[level].empty()) AddSorted(categories[level], part[level]);
    }
    bool cut = false;
    for (int level = 0; level < 3; ++level) {
        // kAllCategories goes ahead of the sorted names in each list, so a filter level naming it
        // also counts as present.
        categories[level].insert(categories[level].begin(), kAllCategories);
        // A filter level that no drawing's category matches is cleared; the other levels of the
        // group stay.
        if (!filter[level].empty() && !InList(categories[level], filter[level])) {
            filter[level].clear();
            cut = true;
        }
    }
    if (cut) {
        std::string group = MakeCategoryKey(filter[0], filter[1], filter[2]);
        // A group with every level cleared becomes the empty group, which LoadGallery takes as no
        // filter.
        SetCurrentGroup(IsEmptyCategoryKey(group) ? "" : group);
        // the entries were loaded with the old filter
        if (!root.empty()) LoadGallery();
    }
}

std::string DiskLibSource::PreviewPath(int index) {
    if (index < 0 || index >= Count()) return "";
    std::string base = items[std::size_t(index)].fullPath;
    // Drops the four-character extension, so "a/b.dwg" looks for "a/b.sld", then ".jpg", then
    // ".bmp", in any letter case.
    if (IsLibraryDrawing(base)) base.resize(base.size() - 4);
    for (const char *extension : {".sld", ".jpg", ".bmp"}) {
        std::string found = FindFileAnyCase(base + extension);
        if (!found.empty()) return found;
    }
    // When none exists the ".sld" name is still returned, so any in-range index gets a path.
    return base + ".sld";
}

std::vector<ButtonDescriptor> DiskLibSource::Buttons() {
    std::vector<ButtonDescriptor> buttons = GallerySource::Buttons();
    for (ButtonDescriptor &b : buttons) {
        // A matching kDiskButtonTexts row replaces caption and tooltip, each marked as GBK text; a
        // null field keeps the inherited text.
        for (const DiskButtonText &t : kDiskButtonTexts) {
            if (t.id != b.id) continue;
            if (t.caption) {
                b.caption = t.caption;
                b.captionCodePage = ui::kCodePageGbk;
            }
            if (t.toolTip) {
                b.toolTip = t.toolTip;
                b.toolTipCodePage = ui::kCodePageGbk;
            }
        }
        // the disk source shows all but the replace button
        b.state = b.id == 1016 ? kButtonHidden : kButtonShown;
        if (b.id == 1006 || b.id == 1036 || b.id == 1016) b.flags = 0;
    }
    return buttons;
}

void DiskLibSource::UseCurrentEntry() { InsertCurrentEntry(*this); }

bool InsertCurrentEntry(GallerySource &source) {
    if (!source.HasCurrentEntry()) return false;
    // Safe to index with currentIndex only after HasCurrentEntry confirmed there is one.
    const std::string &path = source.items[std::size_t(source.settings.currentIndex)].fullPath;
    std::string text = InsertCommandText(path);
    // Empty text means the path was refused; the message goes to the command line and nothing is
    // posted.
    if (text.empty()) {
        sds_printf(kRefusedPathMessage, path.c_str());
        return false;
    }
    // True only when the host accepted the posted command.
    return sds_PostCommand(text.c_str()) == RTNORM;
}
