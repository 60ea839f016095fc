// text_test_support.h - what the text tool tests share: a drawing with
// texts, a long paragraph text, attributes and dimensions, the plug-in's
// texts as Big5 bytes, and a run of the console host with the plug-in.
#pragma once

#include <string>

#include "blocks/block_test_support.h"
#include "ui/ui_test_support.h"

namespace text_test {

using block_test::Drawing;
using block_test::Ent;
using block_test::Result;
using tollex_test::Count;
using tollex_test::Has;
using ui_test::Big5;

// Handles of the sample objects.
constexpr const char *kDoors = "A1";      // TEXT "door Door DOOR" at (0, 0)
constexpr const char *kWindow = "A2";     // TEXT "window" at (0, 20)
constexpr const char *kLong = "A3";       // MTEXT of 600 bytes with "door" at byte 10 of its first part
constexpr const char *kTagged = "A4";     // INSERT with the attributes below, at (100, 0)
constexpr const char *kAttrDoor = "A5";   //   ATTRIB "door A"
constexpr const char *kAttrNo = "A6";     //   ATTRIB "no"
constexpr const char *kAttrDoor2 = "A7";  //   ATTRIB "DOOR B"
constexpr const char *kBareDim = "A8";    // DIMENSION without an override, at (0, 60)
constexpr const char *kDoorDim = "A9";    // DIMENSION with the override "door dim", at (0, 80)
constexpr const char *kChinese = "AA";    // TEXT "千d乃許\\" at (0, 100): trail bytes "d", "D", "\\"

inline std::string LongText() {
    std::string first = std::string(10, 'x') + "door" + std::string(236, 'y');
    return first + std::string(250, 'z') + std::string(100, 'w');
}

inline Ent Text(const char *handle, double x, double y, const std::string &value, const char *layer = "0") {
    Ent e("TEXT");
    e.S(5, handle).S(8, layer).P(10, x, y).R(40, 2.5).S(1, value);
    return e;
}

inline Ent Dimension(const char *handle, double y, const char *override) {
    Ent e("DIMENSION");
    e.S(5, handle).S(8, "0").P(10, 10, y).P(11, 5, y + 2).I(70, 0);
    if (override) e.S(1, override);
    e.S(3, "STANDARD").P(13, 0, y).P(14, 10, y);
    return e;
}

inline std::string SampleDrawing() {
    const std::string text = LongText();
    Ent mtext("MTEXT");
    mtext.S(5, kLong).S(8, "0").P(10, 0, 40).R(40, 2.5).R(41, 200).S(3, text.substr(0, 250)).S(3, text.substr(250, 250))
        .S(1, text.substr(500));
    Drawing d;
    d.Layer("LOCKED", 7, 4)
        .Block("TAG", {block_test::Attribute("ATTDEF", "T1", "", 0, 5), block_test::Attribute("ATTDEF", "T2", "", 0, 10),
                       block_test::Attribute("ATTDEF", "T3", "", 0, 15), block_test::Line("0", 0, 0, 10, 0)})
        .Add(Text(kDoors, 0, 0, "door Door DOOR"))
        .Add(Text(kWindow, 0, 20, "window"))
        .Add(mtext)
        .Insert(block_test::InsertOf(kTagged, "0", "TAG", 100, 0),
                {{kAttrDoor, block_test::Attribute("ATTRIB", "T1", "door A", 100, 5)},
                 {kAttrNo, block_test::Attribute("ATTRIB", "T2", "no", 100, 10)},
                 {kAttrDoor2, block_test::Attribute("ATTRIB", "T3", "DOOR B", 100, 15)}})
        .Add(Dimension(kBareDim, 60, nullptr))
        .Add(Dimension(kDoorDim, 80, "door dim"))
        .Add(Text(kChinese, 0, 100, Big5("千d乃許\\")));
    return d.Dxf();
}

// The paragraph text's parts as the saved drawing holds them: group-3
// values, then group 1.
inline std::vector<std::string> Parts(const Result &run, const char *handle) {
    std::vector<std::string> parts;
    const torvel::DbObject *o = run.ByHandle(handle);
    if (!o) return parts;
    for (const torvel::Group &g : o->groups)
        if (g.code == 3) parts.push_back(g.TextString());
    parts.push_back(torvel::GroupString(o->groups, 1));
    return parts;
}

}  // namespace text_test
