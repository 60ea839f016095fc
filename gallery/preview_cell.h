// preview_cell.h - one cell of the Gallery's preview grid: an off-screen
// picture of a slide, a bitmap or an item of an item library, copied to its
// place in the grid's device context.
#ifndef TOLLEX_GALLERY_PREVIEW_CELL_H
#define TOLLEX_GALLERY_PREVIEW_CELL_H

#include <string>

#include "gallery/slide.h"
#include "platform/ui/gdi.h"

// The extension of a path's file name (the text after the last "." that
// follows the last folder separator), without the dot; empty when none.
std::string FileExtension(const std::string &path);

class PreviewCell {
public:
    enum Content { kNothing = 0, kBitmap = 1, kSlide = 2 };
    enum { kMargin = 4 };

    PreviewCell() = default;
    ~PreviewCell();
    PreviewCell(const PreviewCell &) = delete;
    PreviewCell &operator=(const PreviewCell &) = delete;

    // Takes its place `screen` in `target` (which must outlive the cell's
    // use) and starts again from an empty picture in `background`.
    void CreateCell(ui::DeviceContext *target, const SlideRect &screen, unsigned long background);
    // Fills the whole cell with `colour` and shows it; nothing is shown any
    // more.
    void ClearCell(unsigned long colour);
    // Each Show answers 1 when it took the request (also when nothing could
    // be drawn) and 0 when the name is no file it can draw.
    int ShowSlide(const char *path);
    int ShowLibraryItem(const char *spec);
    int ShowImage(const char *path);
    // Copies the cell to its place in the target.
    void RefreshCell();

    bool Created() const { return created_; }
    const SlideRect &ScreenRect() const { return screen_; }
    const SlideRect &DrawingRect() const { return drawing_; }
    const std::string &ShownName() const { return shown_; }
    int ContentKind() const { return content_; }
    bool FitsBitmaps() const { return fit_; }
    void SetFitsBitmaps(bool fit) { fit_ = fit; }
    const SlideVectorList &Segments() const { return segments_; }
    // The off-screen picture (for tests and for painting elsewhere).
    ui::DeviceContext &Picture() { return memory_; }

private:
    class Canvas;
    void Release();
    // Draws a packed device-independent bitmap into the drawing rectangle.
    int DrawPackedBitmap(const unsigned char *packed, std::size_t size);

    ui::DeviceContext *target_ = nullptr;
    ui::DeviceContext memory_;
    ui::Bitmap bitmap_ = nullptr;
    ui::Bitmap replaced_ = nullptr;  // the memory context's first bitmap
    bool created_ = false;
    SlideRect screen_;
    SlideRect drawing_;
    unsigned long background_ = 0;
    std::string shown_;
    int content_ = kNothing;
    bool fit_ = true;
    SlideVectorList segments_;
    int extentWidth_ = 0, extentHeight_ = 0;
    int penColour_ = -1;
    ui::Pen pen_ = nullptr;
    ui::Pen firstPen_ = nullptr;
};

#endif
