/*
 * Adapts SlideCanvas to a ui::DeviceContext for one DrawSlide call. PaintSlide drives the painter,
 * which forwards lines and polygons to the context and holds at most one pen and brush it made at
 * a time. The context's own pen and brush are saved when SelectColour first replaces them, and the
 * destructor selects them back before deleting the made ones.
 */
#include "gallery/slide_draw.h"

#include <vector>

#include "gallery/slide_paint.h"

namespace {

// The state of one DrawSlide call: the context, the pen and brush it had,
// and the pen and brush made for the current colour.
class SlidePainter : public SlideCanvas {
public:
    explicit SlidePainter(ui::DeviceContext &dc) : dc_(dc) {}
    // Selecting the saved originals back first takes the made pen and brush out of the context, so
    // neither is still selected when it is deleted.
    ~SlidePainter() override {
        if (pen_) {
            dc_.SelectPen(originalPen_);
            ui::DeleteObject(pen_);
        }
        if (brush_) {
            dc_.SelectBrush(originalBrush_);
            ui::DeleteObject(brush_);
        }
    }
    SlidePainter(const SlidePainter &) = delete;
    SlidePainter &operator=(const SlidePainter &) = delete;

    void FillRect(const SlideRect &rect, unsigned long colour) override {
        ui::Brush brush = ui::CreateSolidBrush(colour);
        if (!brush) return;
        dc_.FillRect({rect.left, rect.top, rect.right, rect.bottom}, brush);
        ui::DeleteObject(brush);
    }

    void SelectColour(unsigned long colour) override {
        ui::Pen pen = ui::CreatePen(ui::PenStyle::kSolid, 1, colour);
        ui::Brush brush = ui::CreateSolidBrush(colour);
        // If either object cannot be made, both are released, nothing is selected and the current
        // colour stays.
        if (!pen || !brush) {
            if (pen) ui::DeleteObject(pen);
            if (brush) ui::DeleteObject(brush);
            return;
        }
        ui::Pen oldPen = dc_.SelectPen(pen);
        ui::Brush oldBrush = dc_.SelectBrush(brush);
        // The originals are recorded only on the first successful call; later calls get the
        // previous made pen and brush back from the context, and those are deleted here instead.
        if (pen_) {
            ui::DeleteObject(pen_);
            ui::DeleteObject(brush_);
        } else {
            originalPen_ = oldPen;
            originalBrush_ = oldBrush;
        }
        pen_ = pen;
        brush_ = brush;
    }

    void MoveTo(int x, int y) override { dc_.MoveTo(x, y); }
    void LineTo(int x, int y) override { dc_.LineTo(x, y); }

    void Polygon(const int *xy, int count) override {
        std::vector<ui::Point> points(static_cast<std::size_t>(count > 0 ? count : 0));
        for (int i = 0; i < count; ++i) points[std::size_t(i)] = {xy[2 * i], xy[2 * i + 1]};
        dc_.Polygon(points.data(), count);
    }

private:
    ui::DeviceContext &dc_;
    ui::Pen originalPen_ = nullptr;
    ui::Brush originalBrush_ = nullptr;
    ui::Pen pen_ = nullptr;
    ui::Brush brush_ = nullptr;
};

}  // namespace

void DrawSlide(const char *name, ui::DeviceContext &dc, unsigned long background, const SlideRect &rect) {
    SlidePainter painter(dc);
    PaintSlide(name, painter, background, rect);
}
