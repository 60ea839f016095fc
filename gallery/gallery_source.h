// gallery_source.h - what the Gallery dialog browses: a source of entries
// (drawings with a category key), its view settings kept in the registry, the
// category lists of the three combo boxes, the buttons the source puts in the
// dialog and its right-click menu. DiskLibSource (disk_lib_source.h) is the
// one concrete kind: a folder tree of drawings named by "Gallery.txt".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gallery/gallery_index.h"
#include "gallery/preview_cell.h"

class GalleryDialog;

// The view settings of one source.
struct GallerySettings {
    int useBackground = 1;           // nonzero: previews on `background`, else on black
    unsigned long background = 0;    // Windows RGB
    int rows = 3;
    int columns = 2;
    std::string currentGroup;        // a category key used as the filter
    int currentIndex = 0;            // -1 when there is no entry
};

struct GalleryItem {
    std::string fileName;     // last path component
    std::string fullPath;
    std::string description;  // empty for drawings on disk
    std::string key;          // category key
};


// Button flags and states.
enum : unsigned {
    kButtonEndsDialog = 0x01,
    kButtonNeedsEntry = 0x04,
    kButtonOffWhileLocked = 0x08,
    kButtonOffWhileReadOnly = 0x10,
    kButtonEndsGallery = 0x20,
};
enum : int { kButtonShown = 1, kButtonDisabled = 2, kButtonHidden = 3 };

struct ButtonDescriptor {
    int id = 0;
    std::string caption;      // empty keeps the template's text
    int captionCodePage = 950;
    std::string toolTip;
    int toolTipCodePage = 950;
    unsigned flags = 0;
    int state = kButtonShown;
};

class GallerySource;
struct PopupMenuEntry {
    std::string text;  // empty or "-": a separator
    void (*action)(GallerySource &source) = nullptr;
};

// Level indices of the category lists and keys.
enum : int { kLevelMinor = 0, kLevelMiddle = 1, kLevelMajor = 2 };

class GallerySource {
public:
    explicit GallerySource(const std::string &name);
    virtual ~GallerySource();
    GallerySource(const GallerySource &) = delete;
    GallerySource &operator=(const GallerySource &) = delete;

    // Settings, entries, category lists, the index clamped; true.
    virtual bool Initialise();
    // Reads (`save` false) or writes the settings under the source's key.
    virtual void Settings(bool save);
    virtual bool LoadEntries() { return true; }
    virtual std::vector<PopupMenuEntry> MenuEntries();
    virtual std::vector<ButtonDescriptor> Buttons();
    // Description of the current entry, or the resource texts for none.
    virtual std::string CurrentDescription();
    virtual std::string WindowTitle();  // GBK (the title's code page)
    virtual std::string LevelNames();
    bool IsButtonEnabled(const ButtonDescriptor &button);
    virtual bool IsLocked() { return false; }
    virtual bool IsReadOnly() { return false; }
    // The source's handler of a command button (1036, 1015, 1013, 1006,
    // 1014, 1010, 1016); the disk source has none.
    virtual void ButtonHandler(int id) { (void)id; }
    virtual void UseCurrentEntry() {}
    virtual void Cancel() {}
    bool IsFileNameUnused(const std::string &name) const;
    virtual void BuildCategoryLists() {}
    // The preview file of entry i; empty when there is none.
    virtual std::string PreviewPath(int index) { (void)index; return ""; }
    // Whether previews come from item libraries (ShowLibraryItem).
    virtual bool PreviewsInLibraries() const { return false; }
    std::string CurrentGroup() const;
    void SetCurrentGroup(const std::string &group) { settings.currentGroup = group; }
    bool HasCurrentEntry() const { return settings.currentIndex >= 0 && settings.currentIndex < Count(); }
    void ClampCurrentIndex();

    int Count() const { return int(items.size()); }
    const std::string &Name() const { return name_; }
    std::string RegistryKey() const;
    // The background cells are drawn on.
    unsigned long PreviewBackground() const { return settings.useBackground ? settings.background : 0; }

    GallerySettings settings;
    std::vector<GalleryItem> items;
    std::vector<std::string> categories[3];  // minor, middle, major; "<ALL...>" first
    std::vector<std::unique_ptr<PreviewCell>> cells;
    GalleryDialog *dialog = nullptr;
    std::string title;        // GBK
    std::string controlFilePath;
    std::string thirdPath;
    std::vector<std::string> columnHeads;  // GBK

private:
    std::string name_;
    bool settingsRead_ = false;
};

// The right-click menu's actions.
void ChooseBackgroundColour(GallerySource &source);
void UseDefaultBackground(GallerySource &source);
