/*
 * Holds the Gallery's state behind the dialog: the registry-backed settings, the button
 * descriptors and popup menu entries it offers, and the texts for the title and description. It
 * also decides which buttons are enabled. Initialise reads the settings, loads the entries and
 * category lists, clamps the index and, when a dialog is attached, sizes its grid. The destructor
 * writes the settings back only once they have been read. Menu actions are free functions that
 * take the source and reach the dialog through its dialog pointer, doing nothing to the grid when
 * none is attached.
 */
#include "gallery/gallery_source.h"

#include <cstdio>

#include "frame/mbcs.h"
#include "gallery/gallery_dialog.h"
#include "gallery/gallery_texts.h"
#include "platform/ostsds/registry.h"
#include "platform/ui/common.h"
#include "platform/ui/module_state.h"
#include "platform/ui/resources.h"

namespace {

const char kRegistryPrefix[] = "Software\\Ostrevan\\Gallery\\";

// Loads from whichever module is current, which GalleryCommand sets to the plug-in's module for
// the whole run.
std::string Resource(int id) { return ui::ResourceString(ui::CurrentResourceModule(), id); }

// Grids larger than the menu's largest are no settings of ours.
const int kLargestGridSide = 4;

}  // namespace

// ---- the source ------------------------------------------------------------------

GallerySource::GallerySource(const std::string &name) : title(kGalleryTitle), name_(name) {
    for (const char *head : kGalleryColumnHeads) columnHeads.push_back(head);
}

// Settings never read are not written: the defaults would replace what the
// user had stored (a dialog that could not be shown, for one).
GallerySource::~GallerySource() {
    if (settingsRead_) Settings(true);
}

// Each source name keeps its settings under its own subkey.
std::string GallerySource::RegistryKey() const { return kRegistryPrefix + name_; }

bool GallerySource::Initialise() {
    // The settings are read first, so the stored group and index are in place before entries load
    // and the index is clamped against the new count.
    Settings(false);
    LoadEntries();
    BuildCategoryLists();
    ClampCurrentIndex();
    if (dialog) dialog->SetGrid(settings.rows, settings.columns);
    return true;
}

void GallerySource::Settings(bool save) {
    CRegistry registry(kHiveLocalMachine);
    registry.Open(kHiveCurrentUser, RegistryKey().c_str());
    GallerySettings &s = settings;
    // Saving writes all six values and returns without reading.
    if (save) {
        registry.Write("UseBkColor", s.useBackground);
        registry.Write("BackGroundColor", int(s.background));
        registry.Write("CurrentGroup", s.currentGroup.c_str());
        registry.Write("CurrentIndex", s.currentIndex);
        registry.Write("RowNumber", s.rows);
        registry.Write("ColumnNumber", s.columns);
        return;
    }
    // Marked before reading, so the destructor saves even if a read falls back to a default.
    settingsRead_ = true;
    // a value that is missing or unusable takes its default, written back
    auto number = [&registry](const char *name, int fallback, bool (*usable)(int)) {
        int value = 0;
        // A failed read or an unusable value is replaced by the fallback and written back at once.
        if (!registry.Read(name, value) || !usable(value)) {
            value = fallback;
            registry.Write(name, value);
        }
        return value;
    };
    auto any = [](int) { return true; };
    auto side = [](int v) { return v >= 1 && v <= kLargestGridSide; };
    s.useBackground = number("UseBkColor", 1, any);
    // Kept to the low 24 bits, the RGB part.
    s.background = static_cast<unsigned long>(number("BackGroundColor", 0, any)) & 0xFFFFFFUL;
    if (!registry.Read("CurrentGroup", s.currentGroup)) {
        s.currentGroup.clear();
        registry.Write("CurrentGroup", "");
    }
    s.currentIndex = number("CurrentIndex", 0, any);
    // Anything below 1, negative values included, becomes 0.
    if (s.currentIndex < 1) s.currentIndex = 0;
    // Sides outside 1..4 fall back to 3 rows and 2 columns.
    s.rows = number("RowNumber", 3, side);
    s.columns = number("ColumnNumber", 2, side);
}

std::vector<PopupMenuEntry> GallerySource::MenuEntries() {
    std::vector<PopupMenuEntry> entries;
    entries.push_back({Resource(20263), ChooseBackgroundColour});
    entries.push_back({Resource(20264), UseDefaultBackground});
    // A separator with no action, which ShowMenu never runs.
    entries.push_back({"-", nullptr});
    static void (*const grids[6])(GallerySource &) = {
        [](GallerySource &s) { if (s.dialog) s.dialog->SetGrid(1, 1); },
        [](GallerySource &s) { if (s.dialog) s.dialog->SetGrid(2, 2); },
        [](GallerySource &s) { if (s.dialog) s.dialog->SetGrid(3, 2); },
        [](GallerySource &s) { if (s.dialog) s.dialog->SetGrid(3, 3); },
        [](GallerySource &s) { if (s.dialog) s.dialog->SetGrid(4, 3); },
        [](GallerySource &s) { if (s.dialog) s.dialog->SetGrid(4, 4); },
    };
    // Grid items take the strings 20265 to 20270 in the order of the grids table.
    for (int i = 0; i < 6; ++i) entries.push_back({Resource(20265 + i), grids[i]});
    return entries;
}

std::vector<ButtonDescriptor> GallerySource::Buttons() {
    struct Base {
        int id, tip, state;
        unsigned flags;
    };
    // Each row gives a button's id, tooltip string, initial state and flags. The dialog stacks
    // buttons in its own order, not this one.
    static const Base base[9] = {
        {1013, 20272, kButtonShown, 17},  {1006, 20271, kButtonHidden, 16}, {1014, 20273, kButtonShown, 20},
        {1010, 20274, kButtonHidden, 21}, {1015, 20275, kButtonShown, 4},   {1036, 20276, kButtonHidden, 0},
        {1016, 20277, kButtonShown, 21},  {1, 20278, kButtonShown, 4},      {2, 20279, kButtonShown, 0},
    };
    std::vector<ButtonDescriptor> buttons;
    for (const Base &b : base) {
        // The caption stays empty, so OnInitDialog keeps the template's caption.
        ButtonDescriptor d;
        d.id = b.id;
        d.toolTip = Resource(b.tip);
        d.flags = b.flags;
        d.state = b.state;
        buttons.push_back(d);
    }
    return buttons;
}

std::string GallerySource::CurrentDescription() {
    // Without a current entry, resource 20281 is returned; an entry with an empty description
    // gives 20280.
    if (!HasCurrentEntry()) return Resource(20281);
    const std::string &d = items[std::size_t(settings.currentIndex)].description;
    return d.empty() ? Resource(20280) : d;
}

std::string GallerySource::WindowTitle() {
    std::string format = Resource(20282);
    if (format.empty()) format = "%s";
    char buffer[512];
    // The title goes into the resource's format, or into "%s" when the resource is empty, and
    // snprintf truncates the result to 511 bytes.
    std::snprintf(buffer, sizeof buffer, format.c_str(), title.c_str());
    return buffer;
}

std::string GallerySource::LevelNames() { return Resource(20283); }

bool GallerySource::IsButtonEnabled(const ButtonDescriptor &b) {
    // A disabled state overrides every flag; after that, each set flag can turn the button off.
    if (b.state == kButtonDisabled) return false;
    if ((b.flags & kButtonNeedsEntry) && !HasCurrentEntry()) return false;
    if ((b.flags & kButtonOffWhileLocked) && IsLocked()) return false;
    if ((b.flags & kButtonOffWhileReadOnly) && IsReadOnly()) return false;
    return true;
}

bool GallerySource::IsFileNameUnused(const std::string &name) const {
    // Checks every loaded item, ignoring case, not only those in the current group.
    for (const GalleryItem &item : items)
        if (MbcsEqualNoCase(item.fileName, name)) return false;
    return true;
}

std::string GallerySource::CurrentGroup() const {
    return IsEmptyCategoryKey(settings.currentGroup) ? std::string() : settings.currentGroup;
}

void GallerySource::ClampCurrentIndex() {
    int &i = settings.currentIndex;
    // A negative index becomes 0, or -1 when there are no items. An index past the end becomes the
    // last index, so with 5 items 9 becomes 4, and with none 0 becomes -1.
    if (i < 0) i = items.empty() ? -1 : 0;
    if (i >= Count()) i = Count() - 1;
}

// ---- the menu's background commands --------------------------------------------

void ChooseBackgroundColour(GallerySource &source) {
    ui::Colour chosen = 0;
    ui::WindowHandle owner = source.dialog ? source.dialog->Handle() : nullptr;
    // A cancelled colour dialog leaves the settings unchanged.
    if (!ui::ShowColourDialog(owner, source.settings.background, &chosen)) return;
    source.settings.background = chosen & 0xFFFFFFUL;
    // Choosing a colour also turns the custom background on.
    source.settings.useBackground = 1;
    if (source.dialog) source.dialog->RepaintGrid();
}

void UseDefaultBackground(GallerySource &source) {
    // Turns the custom background off but keeps the stored colour.
    source.settings.useBackground = 0;
    if (source.dialog) source.dialog->RepaintGrid();
}
