// shortcut_test_support.h - what the drafting shortcut tests share: small
// drawings written as DXF text, a run of the console host with the plug-in,
// the shortcuts' texts as the GBK bytes a GBK host is given, and lookups in the saved
// drawing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/database.h"
#include "support/script_run.h"

namespace shortcut_test {

using tollex_test::Count;
using tollex_test::Has;
using tollex_test::Msg;

// ---- the plug-in's texts (GBK; the test sources are not converted) ---------

// 新层:
const char kNewLayerPrompt[] = "\xD0\xC2\xB2\xE3:";
// \n指定的图层%s不存在,系统自动创建
const char kLayerCreated[] = "\n\xD6\xB8\xB6\xA8\xB5\xC4\xCD\xBC\xB2\xE3%s\xB2\xBB\xB4\xE6\xD4\xDA,\xCF\xB5\xCD\xB3\xD7\xD4\xB6\xAF\xB4\xB4\xBD\xA8";
// \n选择要所在图层要关闭的实体
const char kLockPickPrompt[] = "\n\xD1\xA1\xD4\xF1\xD2\xAA\xCB\xF9\xD4\xDA\xCD\xBC\xB2\xE3\xD2\xAA\xB9\xD8\xB1\xD5\xB5\xC4\xCA\xB5\xCC\xE5";
// \n选择要所在图层要打开的实体
const char kUnlockPickPrompt[] = "\n\xD1\xA1\xD4\xF1\xD2\xAA\xCB\xF9\xD4\xDA\xCD\xBC\xB2\xE3\xD2\xAA\xB4\xF2\xBF\xAA\xB5\xC4\xCA\xB5\xCC\xE5";
// 要打开的图层:
const char kCloseLayerPrompt[] = "\xD2\xAA\xB4\xF2\xBF\xAA\xB5\xC4\xCD\xBC\xB2\xE3:";
// 要解冻的图层:
const char kOnLayerPrompt[] = "\xD2\xAA\xBD\xE2\xB6\xB3\xB5\xC4\xCD\xBC\xB2\xE3:";
// \n请输入dimlfac的系数<%f>:
const char kFactorPrompt[] = "\n\xC7\xEB\xCA\xE4\xC8\xEB" "dimlfac\xB5\xC4\xCF\xB5\xCA\xFD<%f>:";
// \n初始化一些图层...
const char kInitialising[] = "\n\xB3\xF5\xCA\xBC\xBB\xAF\xD2\xBB\xD0\xA9\xCD\xBC\xB2\xE3...";
// \n选择要进行线型比例修改的实体:
const char kCccSelectPrompt[] = "\n\xD1\xA1\xD4\xF1\xD2\xAA\xBD\xF8\xD0\xD0\xCF\xDF\xD0\xCD\xB1\xC8\xC0\xFD\xD0\xDE\xB8\xC4\xB5\xC4\xCA\xB5\xCC\xE5:";
// \n请输入线段数<%d>:
const char kCountPrompt[] = "\n\xC7\xEB\xCA\xE4\xC8\xEB\xCF\xDF\xB6\xCE\xCA\xFD<%d>:";
// \n公差类型A:(+0.01 +0.005)  B:(-0.005 -0.01)  C:(+0.01 0) d:(+0.01 -0.01)
const char kToleranceTypes[] = "\n\xB9\xAB\xB2\xEE\xC0\xE0\xD0\xCD" "A:(+0.01 +0.005)  B:(-0.005 -0.01)  C:(+0.01 0) d:(+0.01 -0.01)";
// \n请输入上差 A /B /C <0.01>:
const char kUpperPrompt[] = "\n\xC7\xEB\xCA\xE4\xC8\xEB\xC9\xCF\xB2\xEE A /B /C <0.01>:";
// \n请输入下差<0.0>:
const char kLowerPrompt[] = "\n\xC7\xEB\xCA\xE4\xC8\xEB\xCF\xC2\xB2\xEE<0.0>:";
// \n请选择标注:
const char kSelectDimensions[] = "\n\xC7\xEB\xD1\xA1\xD4\xF1\xB1\xEA\xD7\xA2:";
// \n请选择圆/弧/矩形:
const char kCentreLinePrompt[] = "\n\xC7\xEB\xD1\xA1\xD4\xF1\xD4\xB2/\xBB\xA1/\xBE\xD8\xD0\xCE:";
// \n请选择倒角线:
const char kChamferLinePrompt[] = "\n\xC7\xEB\xD1\xA1\xD4\xF1\xB5\xB9\xBD\xC7\xCF\xDF:";
// \n点取第二点:
const char kLeaderEndPrompt[] = "\n\xB5\xE3\xC8\xA1\xB5\xDA\xB6\xFE\xB5\xE3:";
// 输出角度请按A,请输入倒角值 <%.2f>
const char kChamferValuePrompt[] = "\xCA\xE4\xB3\xF6\xBD\xC7\xB6\xC8\xC7\xEB\xB0\xB4" "A,\xC7\xEB\xCA\xE4\xC8\xEB\xB5\xB9\xBD\xC7\xD6\xB5 <%.2f>";

// ---- drawings --------------------------------------------------------------

inline std::string Num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// A drawing as DXF text; entities get the handles given, so that a test
// finds each again in the saved drawing.
class Drawing {
public:
    Drawing &Current(const std::string &layer) {
        clayer_ = layer;
        return *this;
    }
    Drawing &Measurement(int value) {
        measurement_ = value;
        return *this;
    }
    // flags: 1 frozen, 4 locked; a negative colour is a layer that is off.
    Drawing &Layer(const std::string &name, int color = 7, int flags = 0) {
        layers_ += "0\nLAYER\n2\n" + name + "\n70\n" + std::to_string(flags) + "\n62\n" + std::to_string(color) +
                   "\n6\nCONTINUOUS\n";
        return *this;
    }
    Drawing &Line(const std::string &handle, const std::string &layer, double x1, double y1, double x2, double y2) {
        return Entity("LINE", handle, layer,
                      "10\n" + Num(x1) + "\n20\n" + Num(y1) + "\n30\n0\n11\n" + Num(x2) + "\n21\n" + Num(y2) + "\n31\n0\n");
    }
    Drawing &Circle(const std::string &handle, const std::string &layer, double x, double y, double r) {
        return Entity("CIRCLE", handle, layer, "10\n" + Num(x) + "\n20\n" + Num(y) + "\n30\n0\n40\n" + Num(r) + "\n");
    }
    Drawing &Arc(const std::string &handle, double x, double y, double r, double from, double to) {
        return Entity("ARC", handle, "0",
                      "10\n" + Num(x) + "\n20\n" + Num(y) + "\n30\n0\n40\n" + Num(r) + "\n50\n" + Num(from) + "\n51\n" +
                          Num(to) + "\n");
    }
    // A closed rectangle as a lightweight polyline.
    Drawing &Rectangle(const std::string &handle, double x, double y, double w, double h) {
        return Entity("LWPOLYLINE", handle, "0",
                      "90\n4\n70\n1\n10\n" + Num(x) + "\n20\n" + Num(y) + "\n10\n" + Num(x + w) + "\n20\n" + Num(y) +
                          "\n10\n" + Num(x + w) + "\n20\n" + Num(y + h) + "\n10\n" + Num(x) + "\n20\n" + Num(y + h) + "\n");
    }
    // A rotated linear dimension measuring from (x, 0) to (x + 10, 0).
    Drawing &Dimension(const std::string &handle, double x) {
        return Entity("DIMENSION", handle, "0",
                      "2\n*D" + handle + "\n10\n" + Num(x + 10) + "\n20\n5\n30\n0\n11\n" + Num(x + 5) +
                          "\n21\n5\n31\n0\n70\n32\n13\n" + Num(x) + "\n23\n0\n33\n0\n14\n" + Num(x + 10) +
                          "\n24\n0\n34\n0\n");
    }
    std::string Dxf() const {
        return "0\nSECTION\n2\nHEADER\n9\n$CLAYER\n8\n" + clayer_ + "\n9\n$MEASUREMENT\n70\n" +
               std::to_string(measurement_) + "\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n" + layers_ +
               "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities_ + "0\nENDSEC\n0\nEOF\n";
    }

private:
    Drawing &Entity(const std::string &type, const std::string &handle, const std::string &layer,
                    const std::string &groups) {
        entities_ += "0\n" + type + "\n5\n" + handle + "\n8\n" + layer + "\n" + groups;
        return *this;
    }
    std::string clayer_ = "0";
    int measurement_ = 1;
    std::string layers_ = "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    std::string entities_;
};

// ---- runs ------------------------------------------------------------------

// A finished run: the transcript and the drawing the host saved.
struct Result : tollex_test::ScriptRun {
    const torvel::DbObject *Entity(const std::string &handle) const {
        uint64_t h = 0;
        if (!torvel::HexToHandle(handle, &h)) return nullptr;
        return db->Get(db->ByHandle(h));
    }
    std::string EntityLayer(const std::string &handle) const {
        const torvel::DbObject *o = Entity(handle);
        return o ? torvel::GroupString(o->groups, 8) : "<missing>";
    }
    const torvel::DbObject *Layer(const std::string &name) const {
        torvel::ObjectId id = db->FindRecord("LAYER", name);
        return id ? db->Get(id) : nullptr;
    }
    int LayerFlags(const std::string &name) const {
        const torvel::DbObject *o = Layer(name);
        return o ? int(torvel::GroupInt(o->groups, 70)) : -1;
    }
    int LayerColor(const std::string &name) const {
        const torvel::DbObject *o = Layer(name);
        return o ? int(torvel::GroupInt(o->groups, 62, 7)) : 0;
    }
    std::string LayerLinetype(const std::string &name) const {
        const torvel::DbObject *o = Layer(name);
        return o ? torvel::GroupString(o->groups, 6) : "";
    }
    bool Off(const std::string &name) const { return LayerColor(name) < 0; }
    bool Frozen(const std::string &name) const { return (LayerFlags(name) & 1) != 0; }
    bool Locked(const std::string &name) const { return (LayerFlags(name) & 4) != 0; }
    std::string Header(const std::string &var) const {
        for (auto &h : db->header)
            if (h.first == var && !h.second.empty()) {
                const torvel::Group &g = h.second.front();
                return g.kind == torvel::ValueKind::String ? g.TextString() : std::to_string(g.integer);
            }
        return "";
    }
    // The model-space objects of a type, in drawing order.
    std::vector<const torvel::DbObject *> Objects(const std::string &type) const {
        std::vector<const torvel::DbObject *> out;
        db->ForEachSpaceEntity([&](const torvel::DbObject &o) {
            if (o.type == type && o.block == db->ModelSpace()) out.push_back(&o);
        });
        return out;
    }
    // The lines on a layer as "x1,y1 x2,y2" (%g), sorted.
    std::vector<std::string> LinesOn(const std::string &layer) const {
        std::vector<std::string> lines;
        for (const torvel::DbObject *o : Objects("LINE")) {
            if (torvel::UpperAscii(torvel::GroupString(o->groups, 8)) != torvel::UpperAscii(layer)) continue;
            const torvel::Group *a = torvel::FindGroup(o->groups, 10), *b = torvel::FindGroup(o->groups, 11);
            char text[160];
            std::snprintf(text, sizeof text, "%g,%g %g,%g", a ? a->point[0] : -999, a ? a->point[1] : -999,
                          b ? b->point[0] : -999, b ? b->point[1] : -999);
            lines.push_back(text);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

// The runs are on a GBK host, which is given the texts as they are stored
// (a Big5 host is given them converted: host_code_page_test.cpp).
inline Result RunScript(const std::string &drawing, const std::string &script) {
    Result run;
    tollex_test::HostOptions options;
    options.drawing_dxf = drawing;
    options.script = script;
    options.args = {"--codepage", "936"};
    run.host = tollex_test::RunHost(options);
    if (run.host.ok() && run.host.output_written) {
        std::string error;
        run.db = torvel::LoadDxfFile(run.host.output_dxf, &error);
    }
    // SHORTCUT_TEST_DUMP=1 shows each run's command line
    if (std::getenv("SHORTCUT_TEST_DUMP")) std::fprintf(stderr, "----\n%s\n", run.host.transcript.c_str());
    return run;
}

}  // namespace shortcut_test
