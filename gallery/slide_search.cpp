// The part of slide painting that asks the host: finding the slide file on
// the host's search path.
#include "frame/sds.h"
#include "gallery/slide_paint.h"

void PaintSlide(const char *name, SlideCanvas &canvas, unsigned long background, const SlideRect &rect) {
    canvas.FillRect(rect, background);
    SlideSpec spec;
    if (!ParseSlideSpec(name, false, &spec))
        return;
    char found[SDS_MAX_STRING];
    found[0] = '\0';
    if (sds_findfile(spec.path.c_str(), found) != RTNORM)
        return;
    found[SDS_MAX_STRING - 1] = '\0';
    spec.path = found;
    PaintSlideFile(spec, canvas, background, rect);
}
