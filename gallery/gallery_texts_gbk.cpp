// Compiled with GBK literals (the build's rule for *_gbk.cpp).
#include "gallery/gallery_texts.h"

// The window title, stored as GBK bytes like every text in this file.
const char kGalleryTitle[] = "Marvan图库";
// Five column heads: file name, then minor, middle and major category, then the file's
// description.
const char *const kGalleryColumnHeads[5] = {"文件名", "细类", "中类", "大类", "文件说明"};

// Nine buttons keyed by control id. A null caption keeps the template's text and a null tip the
// base tip, so id 2 changes neither.
const DiskButtonText kDiskButtonTexts[9] = {
    {1013, "新增", "新增新的工作站图到资料库"},
    {1006, "汇出...", "汇出"},
    {1014, "删除", "去掉不要的工作站"},
    {1010, "重制", "重新入库某个工作站图块"},
    {1015, "属性", "工作站属性参数"},
    {1036, nullptr, "汇入"},
    {1016, "替换", "替换旧的挤型图供修改使用"},
    {1, "使用", "将工作站插入图中"},
    {2, nullptr, nullptr},
};
