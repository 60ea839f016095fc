// slide_draw.h - drawing slides into device contexts.
#ifndef TOLLEX_GALLERY_SLIDE_DRAW_H
#define TOLLEX_GALLERY_SLIDE_DRAW_H

#include "gallery/slide.h"
#include "platform/ui/gdi.h"

// Fills `rect` with a solid brush of `background`, then draws the slide
// `name` (a slide file, or "library(member)"), found on the host's search
// path, fitted into the rectangle: vectors as lines with their end pixel
// set, solid fills as filled polygons. Whatever cannot be read stays
// undrawn. The context's pen and brush are selected again on return and
// every pen and brush made for the drawing is deleted.
void DrawSlide(const char *name, ui::DeviceContext &dc, unsigned long background, const SlideRect &rect);

#endif
