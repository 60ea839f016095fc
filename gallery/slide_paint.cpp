/*
 * Turns slide files and preview vector lists into SlideCanvas calls. For a file, PaintSink is the
 * sink that ReadSlideFile reports to: OnHeader computes the fit from the picture size, and each
 * vector or fill polygon is then mapped through that fit and drawn after its colour is selected.
 * Colours come from SlideDrawColour and are selected only when the index changes, cached in the
 * sink for a file and in the caller's int for preview vectors.
 */
#include "gallery/slide_paint.h"

#include <vector>

#include "gallery/slide_util.h"

unsigned long SlideDrawColour(int index, unsigned long background) {
    unsigned long colour = AciToColorRef(index);
    // Subtracting from 0xFFFFFF inverts each byte separately, because no byte exceeds 0xFF:
    // 0x0000FF becomes 0xFFFF00.
    return background == 0xFFFFFFUL ? 0xFFFFFFUL - colour : colour;
}

namespace {

class PaintSink : public SlideSink {
public:
    PaintSink(SlideCanvas &canvas, unsigned long background, const SlideRect &rect)
        : canvas_(canvas), background_(background), rect_(rect) {}

    bool OnHeader(const SlideHeader &header) override {
        fit_ = FitSlideToRect(header.xmax, header.ymax, rect_);
        return fit_.valid;  // a picture without size has nothing to draw
    }
    bool OnVector(const SlidePoint &from, const SlidePoint &to, int colour) override {
        Select(colour);
        int x1, y1, x2, y2;
        MapSlidePoint(fit_, from.x, from.y, &x1, &y1);
        MapSlidePoint(fit_, to.x, to.y, &x2, &y2);
        canvas_.MoveTo(x1, y1);
        canvas_.LineTo(x2, y2);
        canvas_.LineTo(x2, y2 + 1);  // sets the end pixel
        return true;
    }
    bool OnPolygon(const SlidePoint *v, int count, int colour) override {
        Select(colour);
        // Holds x,y pairs for up to kSlideMaxFillVertices points, in the layout that
        // SlideCanvas::Polygon expects.
        int xy[2 * kSlideMaxFillVertices];
        for (int i = 0; i < count; ++i)
            MapSlidePoint(fit_, v[i].x, v[i].y, &xy[2 * i], &xy[2 * i + 1]);
        canvas_.Polygon(xy, count);
        return true;
    }

private:
    void Select(int colour) {
        // cached_ starts at -1, so the first colour index other than -1 selects a pen and brush.
        if (colour == cached_)
            return;
        cached_ = colour;
        canvas_.SelectColour(SlideDrawColour(colour, background_));
    }

    SlideCanvas &canvas_;
    unsigned long background_;
    SlideRect rect_;
    SlideFit fit_;
    int cached_ = -1;
};

}  // namespace

void PaintSlideFile(const SlideSpec &spec, SlideCanvas &canvas, unsigned long background, const SlideRect &rect) {
    PaintSink sink(canvas, background, rect);
    ReadSlideFile(spec.path, spec.inLibrary, spec.member, sink);
}

void PaintSlideVectors(const SlideVectorList &list, SlideCanvas &canvas, unsigned long background,
                       const SlideRect &drawing, int margin, int *penColour) {
    PreviewFit fit = FitVectorsToCell(MeasureSlideVectors(list), drawing, margin);
    // Without a valid fit nothing is drawn and the pen cache keeps its value.
    if (!fit.valid)
        return;
    for (const SlideVectorList::Node *n = list.Head(); n; n = n->next) {
        const SlideSegment &s = *n->segment;
        if (s.colour != *penColour) {
            *penColour = s.colour;
            canvas.SelectColour(SlideDrawColour(s.colour, background));
        }
        int x1, y1, x2, y2;
        MapPreviewPoint(fit, s.x1, s.y1, &x1, &y1);
        MapPreviewPoint(fit, s.x2, s.y2, &x2, &y2);
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    }
}
