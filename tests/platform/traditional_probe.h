// traditional_probe.h - whether this system maps simplified Chinese to
// traditional: a Linux build without OpenCC does not, nor does Wine 8's
// LCMapString; real Windows does.
#pragma once

#include "platform/text_convert.h"

// 图 (GBK) is 圖 (Big5) where the mapping exists.
inline bool SystemConvertsToTraditional() {
    return ConvertCodePage("\xCD\xBC", kCodePageGbk936, kCodePageBig5) == "\xB9\xCF";
}
