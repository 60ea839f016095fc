// Painting slides and slide vectors through a small drawing surface. The
// device-context code behind DrawSlide and the preview cells implements
// SlideCanvas; everything else (finding the file, reading, fitting,
// colour choice) lives here.
#ifndef TOLLEX_GALLERY_SLIDE_PAINT_H
#define TOLLEX_GALLERY_SLIDE_PAINT_H

#include "gallery/slide.h"

class SlideCanvas {
public:
    virtual ~SlideCanvas() = default;
    // Fills `rect` with a solid brush of `colour` (a Windows RGB value).
    virtual void FillRect(const SlideRect &rect, unsigned long colour) = 0;
    // Creates a solid pen of width 1 (and, for polygons, a solid brush) in
    // `colour`, selects them and deletes the ones created before.
    virtual void SelectColour(unsigned long colour) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    // A filled polygon; `xy` holds `count` pairs of device coordinates.
    virtual void Polygon(const int *xy, int count) = 0;
};

// The colour a slide colour index is drawn in: inverted on a white
// background (0xFFFFFF) so that white lines stay visible.
unsigned long SlideDrawColour(int index, unsigned long background);

// Fills `rect` with the background, then draws the slide `name`, found on
// the host's search path, fitted into it. Vectors are drawn with the end
// pixel set, polygons filled. Whatever cannot be read stays undrawn.
void PaintSlide(const char *name, SlideCanvas &canvas, unsigned long background, const SlideRect &rect);

// The same after the file has been found: `spec.path` is opened as it
// stands.
void PaintSlideFile(const SlideSpec &spec, SlideCanvas &canvas, unsigned long background, const SlideRect &rect);

// Draws the segments of a preview cell fitted into its drawing rectangle,
// lines only. `penColour` is the cell's pen cache (colour index, -1 for
// none); a pen is selected only when the index changes.
void PaintSlideVectors(const SlideVectorList &list, SlideCanvas &canvas, unsigned long background,
                       const SlideRect &drawing, int margin, int *penColour);

#endif
