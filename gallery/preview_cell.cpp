/*
 * Keeps one preview cell as an off-screen bitmap in a memory context and copies that bitmap to the
 * cell's place in the target context. CreateCell must come first: it makes the context and a
 * bitmap of the cell's size, and drawing is skipped while created_ is false. ShowSlide paints
 * loaded slide segments through the Canvas adapter. ShowLibraryItem extracts an item to a
 * temporary file for ShowImage, which turns a BMP or JPG into a packed bitmap for
 * DrawPackedBitmap. shown_ holds the last name asked for, so asking for it again only refreshes.
 */
#include "gallery/preview_cell.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gallery/item_library.h"
#include "gallery/slide_paint.h"
#include "platform/file_system.h"
#include "platform/ui/picture.h"

namespace {

// Compares byte by byte after upper-casing; the cast to unsigned char keeps bytes above 127 valid
// for toupper. Strings of different lengths never match.
bool SameIgnoringCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Bitmap files larger than this are not read into memory.
const long kLargestBitmapFile = 64L * 1024 * 1024;

// The size is found by seeking to the end, so a failed seek or ftell, or a file over
// kLargestBitmapFile, gives false before anything is read. An empty file succeeds with an empty
// vector and no fread. The file is closed on every path once it has been opened.
bool ReadWholeFile(const char *path, std::vector<unsigned char> *bytes) {
    std::FILE *f = OpenHostFile(path, "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && size <= kLargestBitmapFile && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes->resize(std::size_t(size));
        ok = size == 0 || std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
    }
    std::fclose(f);
    return ok;
}

}  // namespace

// A dot inside a folder name does not count: "a.b/c" gives "", "pic.JPG" gives "JPG" and "name."
// gives "".
std::string FileExtension(const std::string &path) {
    std::size_t folder = path.find_last_of("\\/");
    std::size_t start = folder == std::string::npos ? 0 : folder + 1;
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < start) return "";
    return path.substr(dot + 1);
}

// Draws into the cell's memory context. The off-screen bitmap holds the
// cell only, so the cell's screen coordinates are moved to its corner.
class PreviewCell::Canvas : public SlideCanvas {
public:
    // The offset is copied from screen_ when the canvas is made, so a canvas must not outlive a
    // CreateCell that moves the cell. A cell at (100, 50) maps (104, 54) to (4, 4) in the bitmap.
    explicit Canvas(PreviewCell &cell) : cell_(cell), dx_(cell.screen_.left), dy_(cell.screen_.top) {}

    void FillRect(const SlideRect &r, unsigned long colour) override {
        cell_.memory_.FillSolidRect({r.left - dx_, r.top - dy_, r.right - dx_, r.bottom - dy_}, colour);
    }
    // A cell draws lines only: it keeps one pen, made for each new colour.
    void SelectColour(unsigned long colour) override {
        ui::Pen pen = ui::CreatePen(ui::PenStyle::kSolid, 1, colour);
        if (!pen) return;
        // The first pen replaced is the context's own and is kept in firstPen_ for Release; later
        // the replaced pen is one made here, deleted only after the new pen has taken its place. A
        // pen that cannot be made leaves the current one in use.
        ui::Pen previous = cell_.memory_.SelectPen(pen);
        if (cell_.pen_)
            ui::DeleteObject(cell_.pen_);
        else
            cell_.firstPen_ = previous;
        cell_.pen_ = pen;
    }
    void MoveTo(int x, int y) override { cell_.memory_.MoveTo(x - dx_, y - dy_); }
    void LineTo(int x, int y) override { cell_.memory_.LineTo(x - dx_, y - dy_); }
    void Polygon(const int *, int) override {}

private:
    PreviewCell &cell_;
    int dx_, dy_;
};

PreviewCell::~PreviewCell() { Release(); }

// The saved original pen and bitmap are selected back before ours are deleted, since a selected
// object must not be deleted; the memory context itself stays.
void PreviewCell::Release() {
    if (!memory_.IsValid()) return;
    if (pen_) {
        memory_.SelectPen(firstPen_);
        ui::DeleteObject(pen_);
        pen_ = nullptr;
    }
    if (bitmap_) {
        memory_.SelectBitmap(replaced_);
        ui::DeleteObject(bitmap_);
        bitmap_ = nullptr;
    }
    created_ = false;
}

void PreviewCell::CreateCell(ui::DeviceContext *target, const SlideRect &screen, unsigned long background) {
    target_ = target;
    background_ = background;
    screen_ = screen;
    if (screen_.right < screen_.left) screen_.right = screen_.left;
    if (screen_.bottom < screen_.top) screen_.bottom = screen_.top;
    if (!memory_.IsValid()) memory_ = ui::DeviceContext::CreateCompatible(target);
    // a new bitmap of the cell's size takes the place of the old one
    int width = screen_.right - screen_.left, height = screen_.bottom - screen_.top;
    ui::Bitmap fresh = target && target->IsValid() ? target->CreateCompatibleBitmap(width, height) : nullptr;
    if (memory_.IsValid() && fresh) {
        // Only the first bitmap replaced is the context's own and goes to replaced_ for Release;
        // later ones were made here and are deleted. When no new bitmap can be made, the previous
        // one stays selected and created_ keeps its value.
        ui::Bitmap old = memory_.SelectBitmap(fresh);
        if (bitmap_)
            ui::DeleteObject(bitmap_);
        else
            replaced_ = old;
        bitmap_ = fresh;
        created_ = true;
    } else if (fresh) {
        ui::DeleteObject(fresh);
    }
    if (created_) memory_.FillSolidRect({0, 0, width, height}, background_);
    // For screen (0, 0, 100, 80) and kMargin 4 the drawing rectangle is (4, 4, 96, 76), 92 by 72.
    drawing_ = {screen_.left + kMargin, screen_.top + kMargin, screen_.right - kMargin, screen_.bottom - kMargin};
    extentWidth_ = drawing_.right - drawing_.left;
    extentHeight_ = drawing_.bottom - drawing_.top;
    shown_.clear();
    segments_.Clear();
    penColour_ = -1;
}

void PreviewCell::ClearCell(unsigned long colour) {
    if (created_)
        memory_.FillSolidRect({0, 0, screen_.right - screen_.left, screen_.bottom - screen_.top}, colour);
    RefreshCell();
    shown_.clear();
}

void PreviewCell::RefreshCell() {
    if (!created_ || !target_ || !target_->IsValid()) return;
    // the drawing rectangle grown by the margin: the whole cell
    target_->BitBlt(screen_.left, screen_.top, screen_.right - screen_.left, screen_.bottom - screen_.top, memory_,
                    0, 0, ui::Rop::kSrcCopy);
}

int PreviewCell::ShowSlide(const char *path) {
    if (!path || !*path) return 0;
    // The same name in any case only copies the picture again, so a load that failed earlier is
    // not retried.
    if (SameIgnoringCase(path, shown_)) {
        RefreshCell();
        return 1;
    }
    shown_ = path;
    content_ = kSlide;
    LoadSlideVectors(segments_, path);
    if (created_) {
        Canvas canvas(*this);
        PaintSlideVectors(segments_, canvas, background_, drawing_, kMargin, &penColour_);
    }
    RefreshCell();
    return 1;
}

int PreviewCell::ShowLibraryItem(const char *spec) {
    if (!spec || !*spec) return 0;
    if (SameIgnoringCase(spec, shown_)) {
        RefreshCell();
        return 1;
    }
    // The name is recorded before extraction, so asking again for an item whose extraction failed
    // only refreshes.
    shown_ = spec;
    // the item goes to a temporary file that keeps its extension, so that
    // ShowImage can tell what it holds
    std::string temp;
    if (!ExtractLibraryItemToTemp(spec, &temp)) return 1;
    int result = ShowImage(temp.c_str());
    // The temporary file is removed whatever ShowImage returned, and its 0 for an extension other
    // than JPG or BMP is passed on.
    RemoveHostFile(temp);
    return result;
}

int PreviewCell::ShowImage(const char *path) {
    if (!path) return 0;
    std::string extension = FileExtension(path);
    bool jpeg = SameIgnoringCase(extension, "JPG");
    if (!jpeg && !SameIgnoringCase(extension, "BMP")) return 0;

    std::vector<unsigned char> file;
    const std::size_t fileHeader = 14;
    if (!ReadWholeFile(path, &file)) return 1;
    std::vector<unsigned char> decoded;
    const unsigned char *packed = nullptr;
    std::size_t packedSize = 0;
    if (jpeg) {
        // the platform decodes the picture into a packed bitmap
        if (!ui::DecodeJpeg(file.data(), file.size(), &decoded)) return 1;
        packed = decoded.data();
        packedSize = decoded.size();
    } else {
        if (file.size() < fileHeader || file[0] != 'B' || file[1] != 'M') return 1;
        // A packed bitmap is the file without its 14-byte file header: a 1000-byte file gives 986
        // bytes starting at offset 14.
        packed = file.data() + fileHeader;
        packedSize = file.size() - fileHeader;
    }
    return DrawPackedBitmap(packed, packedSize);
}

int PreviewCell::DrawPackedBitmap(const unsigned char *packed, std::size_t size) {
    ui::DibLayout layout;
    // Nothing is drawn into a cell without a bitmap, yet the request still counts as taken.
    if (!ParsePackedDib(packed, size, &layout) || !created_) return 1;

    // the colour table as a palette (none for deeper bitmaps)
    ui::Palette palette = nullptr;
    if (layout.bitCount <= 8 && layout.colourCount > 0) {
        std::vector<ui::PaletteEntry> entries(std::size_t(layout.colourCount));
        for (int i = 0; i < layout.colourCount; ++i) {
            // Entries are stepped by the layout's entry size, and each entry's bytes 2, 1 and 0
            // fill the palette entry's first three fields in that order.
            const unsigned char *c = packed + layout.colourTableOffset + std::size_t(i) * std::size_t(layout.colourEntrySize);
            entries[std::size_t(i)] = {c[2], c[1], c[0], 0};
        }
        palette = ui::CreatePalette(entries.data(), layout.colourCount);
    }

    SlideRect dest = drawing_;
    int width = drawing_.right - drawing_.left, height = drawing_.bottom - drawing_.top;
    if (!fit_) {
        dest.right = dest.left + layout.width;
        dest.bottom = dest.top + layout.height;
    } else if (width > 0 && height > 0) {
        // The smaller scale keeps the proportions and the spare space is split evenly, truncated:
        // a 200 by 100 bitmap in a 92 by 72 drawing rectangle gives s = 0.46, shrinkY = int((72 -
        // 46) * 0.5) = 13 and a 92 by 46 destination.
        double sx = double(width) / layout.width, sy = double(height) / layout.height;
        double s = sx < sy ? sx : sy;
        int shrinkX = int((width - layout.width * s) * 0.5), shrinkY = int((height - layout.height * s) * 0.5);
        dest.left += shrinkX;
        dest.right -= shrinkX;
        dest.top += shrinkY;
        dest.bottom -= shrinkY;
    }
    ui::Palette oldPalette = palette ? memory_.SelectPalette(palette, true) : nullptr;
    if (palette) memory_.RealizePalette();
    ui::StretchMode oldMode = memory_.SetStretchMode(ui::StretchMode::kColorOnColor);
    int x = dest.left - screen_.left, y = dest.top - screen_.top;
    int w = dest.right - dest.left, h = dest.bottom - dest.top;
    const unsigned char *bits = packed + layout.bitsOffset;
    if (w == layout.width && h == layout.height)
        memory_.SetDIBitsToDevice(x, y, w, h, 0, 0, 0, layout.height, bits, packed, ui::DibColours::kRgb);
    else if (w > 0 && h > 0)
        memory_.StretchDIBits(x, y, w, h, 0, 0, layout.width, layout.height, bits, packed, ui::DibColours::kRgb,
                              ui::Rop::kSrcCopy);
    // The previous mode and palette are put back before the palette is deleted, so it is no longer
    // selected.
    memory_.SetStretchMode(oldMode);
    if (palette) {
        memory_.SelectPalette(oldPalette, true);
        ui::DeleteObject(palette);
    }
    content_ = kBitmap;
    RefreshCell();
    return 1;
}
