// What the slide harnesses do with a slide: keep it as segments the way the
// previews do, and push every point through both fitting rules.
#ifndef TOLLEX_FUZZ_SINKS_H
#define TOLLEX_FUZZ_SINKS_H

#include "gallery/slide.h"

class FuzzSlideSink : public SlideSink {
public:
    bool OnHeader(const SlideHeader &header) override {
        list_.Clear();
        fit_ = FitSlideToRect(header.xmax, header.ymax, SlideRect{3, 5, 203, 155});
        return true;
    }
    bool OnVector(const SlidePoint &a, const SlidePoint &b, int colour) override {
        Map(a);
        Map(b);
        return list_.Append(new SlideSegment{float(a.x), float(a.y), float(b.x), float(b.y), colour});
    }
    bool OnPolygon(const SlidePoint *v, int count, int colour) override {
        for (int i = 0; i < count; ++i)
            Map(v[i]);
        for (int i = 0; i + 1 < count; ++i)
            if (!list_.Append(new SlideSegment{float(v[i].x), float(v[i].y), float(v[i + 1].x), float(v[i + 1].y), colour}))
                return false;
        return true;
    }
    // The preview cell's fit over everything kept.
    void Finish() {
        PreviewFit fit = FitVectorsToCell(MeasureSlideVectors(list_), SlideRect{4, 4, 96, 76});
        if (!fit.valid)
            return;
        for (int i = 0; i < list_.Count(); ++i) {
            SlideSegment *s = list_.At(i);
            int x, y;
            MapPreviewPoint(fit, s->x1, s->y1, &x, &y);
            MapPreviewPoint(fit, s->x2, s->y2, &x, &y);
            sum_ += x + y;
        }
    }

private:
    void Map(const SlidePoint &p) {
        if (!fit_.valid)
            return;
        int x, y;
        MapSlidePoint(fit_, p.x, p.y, &x, &y);
        sum_ += x - y;
    }
    SlideVectorList list_;
    SlideFit fit_;
    long sum_ = 0;
};

#endif
