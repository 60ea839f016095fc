// block_test_support.h - what the gatte and burst tests share: drawings
// written as DXF text (blocks with attribute definitions, inserts with
// attributes), a run of the console host with the plug-in, the plug-in's
// texts as the Big5 bytes it prints, and lookups in the saved drawing.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/database.h"
#include "dxf/dxf_reader.h"
#include "geometry/transform.h"
#include "host/test_dxf_util.h"
#include "support/script_run.h"

namespace block_test {

// ---- the plug-in's texts (Big5; the test sources are not converted) --------

// \n選擇塊或屬性 [塊名稱(B)]: 
const char kBlockPrompt[] = "\n\xBF\xEF\xBE\xDC\xB6\xF4\xA9\xCE\xC4\xDD\xA9\xCA [\xB6\xF4\xA6W\xBA\xD9(B)]: ";
// \n輸入塊名稱: 
const char kBlockNamePrompt[] = "\n\xBF\xE9\xA4J\xB6\xF4\xA6W\xBA\xD9: ";
// \n無效塊名稱。
const char kInvalidBlockName[] = "\n\xB5L\xAE\xC4\xB6\xF4\xA6W\xBA\xD9\xA1" "C";
// \n選擇非插入的項。
const char kNotAnInsert[] = "\n\xBF\xEF\xBE\xDC\xAB" "D\xB4\xA1\xA4J\xAA\xBA\xB6\xB5\xA1" "C";
// \n已知的塊標記名: %s
const char kKnownTags[] = "\n\xA4w\xAA\xBE\xAA\xBA\xB6\xF4\xBC\xD0\xB0O\xA6W: %s";
// \n選擇屬性或鍵入屬性名: 
const char kTagPrompt[] = "\n\xBF\xEF\xBE\xDC\xC4\xDD\xA9\xCA\xA9\xCE\xC1\xE4\xA4J\xC4\xDD\xA9\xCA\xA6W: ";
// \n選中的塊沒有屬性！
const char kNoAttributes[] = "\n\xBF\xEF\xA4\xA4\xAA\xBA\xB6\xF4\xA8S\xA6\xB3\xC4\xDD\xA9\xCA\xA1I";
// \n塊: %s   屬性標記: %s
const char kBlockAndTag[] = "\n\xB6\xF4: %s   \xC4\xDD\xA9\xCA\xBC\xD0\xB0O: %s";
// \n輸入新文字: 
const char kNewTextPrompt[] = "\n\xBF\xE9\xA4J\xB7s\xA4\xE5\xA6r: ";
// \n插入圖中的數目 = %d，對全部都進行處理嗎？[是(Y)/否(N)] <是>: 
const char kCountPrompt[] = "\n\xB4\xA1\xA4J\xB9\xCF\xA4\xA4\xAA\xBA\xBC\xC6\xA5\xD8 = %d\xA1" "A\xB9\xEF\xA5\xFE\xB3\xA1\xB3\xA3\xB6i\xA6\xE6\xB3" "B\xB2z\xB6\xDC\xA1H[\xACO(Y)/\xA7_(N)] <\xACO>: ";
// \n%d 個屬性被改變。
const char kChangedCount[] = "\n%d \xAD\xD3\xC4\xDD\xA9\xCA\xB3Q\xA7\xEF\xC5\xDC\xA1" "C";
// The start of that message, whatever the count.
const char kChangedTail[] = " \xAD\xD3\xC4\xDD\xA9\xCA\xB3Q\xA7\xEF\xC5\xDC\xA1" "C";

using tollex_test::Count;
using tollex_test::Has;
using tollex_test::Msg;

// ---- drawings --------------------------------------------------------------

inline std::string Num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// One object as DXF groups, built a group at a time.
class Ent {
public:
    explicit Ent(std::string type) : text_("0\n" + type + "\n") {}
    Ent &S(int code, const std::string &value) {
        text_ += std::to_string(code) + "\n" + value + "\n";
        return *this;
    }
    Ent &I(int code, int value) { return S(code, std::to_string(value)); }
    Ent &R(int code, double value) { return S(code, Num(value)); }
    Ent &P(int code, double x, double y) { return R(code, x).R(code + 10, y).R(code + 20, 0); }
    const std::string &Dxf() const { return text_; }

private:
    std::string text_;
};

// An attribute or attribute definition: tag, value, place, height, flags
// and layer; the rest is added with the Ent calls.
inline Ent Attribute(const char *type, const std::string &tag, const std::string &value, double x, double y,
                     int flags = 0, const std::string &layer = "0") {
    Ent e(type);
    e.S(8, layer).P(10, x, y).R(40, 2.5).S(1, value);
    if (std::string(type) == "ATTDEF") e.S(3, tag + "?");
    e.S(2, tag).I(70, flags);
    return e;
}

inline Ent Line(const std::string &layer, double x1, double y1, double x2, double y2) {
    Ent e("LINE");
    e.S(8, layer).P(10, x1, y1).P(11, x2, y2);
    return e;
}

// A drawing: layers, linetypes, blocks and entities in DXF text.
class Drawing {
public:
    // flags: 1 frozen, 4 locked, 64 in use.
    Drawing &Layer(const std::string &name, int color = 7, int flags = 0) {
        layers_ += "0\nLAYER\n2\n" + name + "\n70\n" + std::to_string(flags) + "\n62\n" + std::to_string(color) +
                   "\n6\nCONTINUOUS\n";
        return *this;
    }
    Drawing &Linetype(const std::string &name) {
        ltypes_ += "0\nLTYPE\n2\n" + name + "\n70\n0\n3\n__ __\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n";
        return *this;
    }
    // A block with base point (0,0) holding `members`.
    Drawing &Block(const std::string &name, const std::vector<Ent> &members) {
        blocks_ += "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n" + (HasAttdef(members) ? "2" : "0") +
                   "\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n";
        for (const Ent &m : members) blocks_ += m.Dxf();
        blocks_ += "0\nENDBLK\n8\n0\n";
        return *this;
    }
    // An entity of model space.
    Drawing &Add(const Ent &e) {
        entities_ += e.Dxf();
        return *this;
    }
    // An insert (see InsertOf) followed by its attributes, each with its own
    // handle, and the end marker.
    Drawing &Insert(Ent insert, const std::vector<std::pair<std::string, Ent>> &attributes = {}) {
        if (!attributes.empty()) insert.I(66, 1);
        entities_ += insert.Dxf();
        if (attributes.empty()) return *this;
        for (const auto &a : attributes) entities_ += WithHandle(a.second, a.first);
        entities_ += "0\nSEQEND\n8\n0\n";
        return *this;
    }
    std::string Dxf() const {
        return "0\nSECTION\n2\nHEADER\n9\n$CLAYER\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n" +
               ltypes_ + "0\nENDTAB\n0\nTABLE\n2\nLAYER\n" + layers_ +
               "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" + blocks_ + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
               entities_ + "0\nENDSEC\n0\nEOF\n";
    }

private:
    static bool HasAttdef(const std::vector<Ent> &members) {
        for (const Ent &m : members)
            if (m.Dxf().rfind("0\nATTDEF\n", 0) == 0) return true;
        return false;
    }
    // The object's text with a handle group right after its type.
    static std::string WithHandle(const Ent &e, const std::string &handle) {
        const std::string &t = e.Dxf();
        size_t afterType = t.find('\n', 2) + 1;
        return t.substr(0, afterType) + "5\n" + handle + "\n" + t.substr(afterType);
    }
    std::string ltypes_ = "0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid line\n72\n65\n73\n0\n40\n0\n";
    std::string layers_ = "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    std::string blocks_;
    std::string entities_;
};

// An INSERT with its handle, layer, block and place.
inline Ent InsertOf(const std::string &handle, const std::string &layer, const std::string &block, double x,
                    double y) {
    Ent e("INSERT");
    e.S(5, handle).S(8, layer).S(2, block).P(10, x, y);
    return e;
}

// ---- runs ------------------------------------------------------------------

// A finished run: the transcript and the drawing the host saved.
struct Result : tollex_test::ScriptRun {
    const torvel::DbObject *ByHandle(const std::string &handle) const {
        uint64_t h = 0;
        if (!torvel::HexToHandle(handle, &h)) return nullptr;
        const torvel::DbObject *o = db->Get(db->ByHandle(h));
        return o && !o->erased ? o : nullptr;
    }
    // The value (group 1) of the entity with this handle.
    std::string Value(const std::string &handle) const {
        const torvel::DbObject *o = ByHandle(handle);
        return o ? torvel::GroupString(o->groups, 1) : "<missing>";
    }
    // Live objects of model and paper space of one type.
    std::vector<const torvel::DbObject *> Live(const std::string &type) const {
        std::vector<const torvel::DbObject *> out;
        db->ForEachSpaceEntity([&](const torvel::DbObject &o) {
            if (o.type == type) out.push_back(&o);
        });
        return out;
    }
    // The TEXT objects whose value is `value`.
    std::vector<const torvel::DbObject *> Texts(const std::string &value) const {
        std::vector<const torvel::DbObject *> out;
        for (const torvel::DbObject *o : Live("TEXT"))
            if (torvel::GroupString(o->groups, 1) == value) out.push_back(o);
        return out;
    }
    // The LINE that starts at (x, y), or null.
    const torvel::DbObject *LineFrom(double x, double y) const {
        for (const torvel::DbObject *o : Live("LINE")) {
            torvel::Vec3 p = torvel::PointOf(o->groups, 10);
            if (std::fabs(p.x - x) < 1e-6 && std::fabs(p.y - y) < 1e-6) return o;
        }
        return nullptr;
    }
    // Members of a block definition, by type.
    std::vector<const torvel::DbObject *> BlockMembers(const std::string &block, const std::string &type) const {
        std::vector<const torvel::DbObject *> out;
        const torvel::BlockDef *def = db->Block(db->BlockByName(block));
        if (!def) return out;
        for (torvel::ObjectId id : def->entities) {
            const torvel::DbObject *o = db->Get(id);
            if (o && !o->erased && o->type == type) out.push_back(o);
        }
        return out;
    }
    // The other program's audit of the saved drawing: "" when clean or when
    // that program is not on this machine (*checked tells which).
    std::string Audit(bool *checked) const { return dxf_test::ExternalAudit(host.output_dxf, checked); }
};

// Property lookups with the drawing-exchange defaults.
inline std::string LayerOf(const torvel::DbObject *o) { return o ? torvel::GroupString(o->groups, 8) : "<none>"; }
inline int ColourOf(const torvel::DbObject *o) { return o ? int(torvel::GroupInt(o->groups, 62, 256)) : -1; }
inline std::string LinetypeOf(const torvel::DbObject *o) {
    return o ? torvel::UpperAscii(torvel::GroupString(o->groups, 6, "BYLAYER")) : "<none>";
}

// Runs the console host with the plug-in on `drawing` (the built-in sample
// when empty) and the script, then reads back the saved drawing.
inline Result RunScript(const std::string &drawing, const std::string &script) {
    Result run;
    tollex_test::RunPluginScript(drawing, script, &run);
    return run;
}

}  // namespace block_test
