// Text widths in a test follow the plain glyph model, whatever measure
// another test (or the console's outline fonts) may have installed.
#ifndef TOLLEX_TESTS_HOST_PLAIN_TEXT_MODEL_H
#define TOLLEX_TESTS_HOST_PLAIN_TEXT_MODEL_H

#include "geometry/text.h"

class PlainTextModel {
public:
    PlainTextModel() : saved_(torvel::GetTextMeasure()) { torvel::SetTextMeasure(nullptr); }
    ~PlainTextModel() { torvel::SetTextMeasure(saved_); }
    PlainTextModel(const PlainTextModel &) = delete;
    PlainTextModel &operator=(const PlainTextModel &) = delete;

private:
    torvel::TextMeasure saved_;
};

#endif
