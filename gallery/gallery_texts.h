// gallery_texts.h - the Gallery texts stored in GBK (code page 936): the
// title, the column heads and the disk source's button captions and tips.
#pragma once

extern const char kGalleryTitle[];
extern const char *const kGalleryColumnHeads[5];

struct DiskButtonText {
    int id;
    const char *caption;  // null keeps the template's text
    const char *toolTip;  // null keeps the base tip
};
extern const DiskButtonText kDiskButtonTexts[9];
