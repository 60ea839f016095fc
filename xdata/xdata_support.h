// xdata_support.h - what xdata and xdlist share: picking the object under
// a highlight and reading it with the extended data of some applications.
#pragma once

#include "frame/sds.h"

namespace xdata {

// Asks for an object with the host's own pick prompt until a pick finds one,
// and highlights it. False on cancel (or any other way out of the prompt
// than a missed pick or Enter).
bool PickHighlighted(sds_name entity);

// The object's entity list with the extended data of the applications that
// `pattern` names ("*": all), or null when the object cannot be read.
sds_resbuf *ReadWithXData(const sds_name entity, const char *pattern);

}  // namespace xdata
