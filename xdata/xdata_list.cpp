// xdata_list.cpp - xdlist: print the extended data of a picked object, one
// line per value, with its group code and what the value is.
#include <string>

#include "frame/utilities.h"
#include "xdata/xdata_commands.h"
#include "xdata/xdata_support.h"

namespace {

// Enter at this prompt is turned into "*" below, so an empty answer lists every application's
// data.
const char kApplicationPrompt[] = "\n輸入應用程序名稱 <*>: ";
const char kNoXData[] = "\n無外部數據與應用程序名關聯。";
const char kRoom[] = "\n\n對象有 %d 字節外部數據空間可用。";
const char kUnknownCode[] = "\n* 未知外部數據組碼: %d *";
const char kBinary[] = "\n* 組碼 1004，二進制數據未打印。";

enum class Shown { Text, Point, Real, Integer, Long };

struct ValueLine {
    short code;
    const char *format;
    Shown shown;
};

// Each conversion in a format must match its Shown kind: Text, Point, Real and Long rows take
// strings (reals and longs are first formatted by Distance), and only Integer takes a %d.
const ValueLine kValueLines[] = {
    {1000, "\n* 組碼 1000，ASCII 字符串: %s", Shown::Text},
    {1001, "\n\n* 已注冊外部應用程序名: %s", Shown::Text},
    {1002, "\n* 組碼 1002，起始或終止括號: %s", Shown::Text},
    {1003, "\n* 組碼 1003，圖層名稱: %s", Shown::Text},
    {1005, "\n* 組碼 1005，數據庫句柄: %s", Shown::Text},
    {1010, "\n* 組碼 1010，三個實數數字: (%s %s %s)", Shown::Point},
    {1011, "\n* 組碼 1011，三維世界空間位置: (%s %s %s)", Shown::Point},
    {1012, "\n* 組碼 1012，三維世界空間位移: (%s %s %s)", Shown::Point},
    {1013, "\n* 組碼 1013，三維世界空間方向: (%s %s %s)", Shown::Point},
    {1040, "\n* 組碼 1040，實數數字: %s", Shown::Real},
    {1041, "\n* 組碼 1041，距離: %s", Shown::Real},
    {1042, "\n* 組碼 1042，比例因子: %s", Shown::Real},
    {1070, "\n* 組碼 1070，16 位整數: %d", Shown::Integer},
    {1071, "\n* 組碼 1071，32 位帶符號長整數: %s", Shown::Long},
};

// A real in the current units and precision.
std::string Distance(sds_real value, int units = -1, int precision = -1) {
    char text[SDS_MAX_STRING] = {};
    // A value the host cannot format prints as "?" rather than ending the listing.
    if (sds_rtos(value, units, precision, text) != RTNORM) return "?";
    return text;
}

// Prints one value node: 1004 is caught first because it has no table row, then the first row with
// the node's group code prints it and returns; codes with no row print their number under
// kUnknownCode.
void PrintValue(const sds_resbuf *node) {
    if (node->restype == 1004) {
        sds_printf(kBinary);
        return;
    }
    for (const ValueLine &line : kValueLines) {
        if (line.code != node->restype) continue;
        switch (line.shown) {
        case Shown::Text:
            sds_printf(line.format, node->resval.rstring ? node->resval.rstring : "");
            break;
        case Shown::Point:
            sds_printf(line.format, Distance(node->resval.rpoint[0]).c_str(), Distance(node->resval.rpoint[1]).c_str(),
                       Distance(node->resval.rpoint[2]).c_str());
            break;
        case Shown::Real:
            sds_printf(line.format, Distance(node->resval.rreal).c_str());
            break;
        case Shown::Integer:
            sds_printf(line.format, static_cast<int>(node->resval.rint));
            break;
        case Shown::Long:
            // The long goes through sds_rtos with units 2 and precision 0, which prints it with no
            // fraction digits.
            sds_printf(line.format, Distance(static_cast<sds_real>(node->resval.rlong), 2, 0).c_str());
            break;
        }
        return;
    }
    sds_printf(kUnknownCode, static_cast<int>(node->restype));
}

}  // namespace

void XdlistCommand() {
    sds_name entity;
    if (!xdata::PickHighlighted(entity)) return;
    char application[SDS_MAX_STRING] = {};
    if (sds_getstring(0, kApplicationPrompt, application) != RTNORM) {
        sds_redraw(entity, 4);
        return;
    }
    if (!*application) application[0] = '*', application[1] = 0;
    sds_resbuf *list = xdata::ReadWithXData(entity, application);
    // Mode 4 clears the pick's highlight once the list has been read.
    sds_redraw(entity, 4);

    // The -3 node marks where extended data begins. Without it the message is printed, the loop
    // has nothing to walk, and the room left is still reported.
    const sds_resbuf *marker = FindGroupCode(list, -3);
    if (!marker) sds_printf(kNoXData);
    sds_textscr();
    // Walks every node after the marker, 1001 application names included, so each group's header
    // line comes before its values.
    for (const sds_resbuf *node = marker ? marker->rbnext : nullptr; node; node = node->rbnext) PrintValue(node);

    long room = 0;
    if (sds_xdroom(entity, &room) == RTNORM) sds_printf(kRoom, static_cast<int>(room));
    sds_relrb(list);
}
