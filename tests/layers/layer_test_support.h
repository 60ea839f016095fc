// layer_test_support.h - what the selection and layer command tests share:
// a small drawing written as DXF text, a run of the console host with the
// plug-in, the plug-in's messages as the Big5 bytes it prints, and lookups in
// the drawing the host saved.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "database/database.h"
#include "dxf/dxf_reader.h"
#include "support/script_run.h"

namespace layer_test {

// ---- the plug-in's texts (Big5; the test sources are not converted) --------

// \n先前沒有選擇集。請進行選擇...
const char kNoPreviousSet[] = "\n\xA5\xFD\xAB" "e\xA8S\xA6\xB3\xBF\xEF\xBE\xDC\xB6\xB0\xA1" "C\xBD\xD0\xB6i\xA6\xE6\xBF\xEF\xBE\xDC...";
// \n指定第一個角點: 
const char kFirstCorner[] = "\n\xAB\xFC\xA9w\xB2\xC4\xA4@\xAD\xD3\xA8\xA4\xC2I: ";
// \n指定其他角點: 
const char kOtherCorner[] = "\n\xAB\xFC\xA9w\xA8\xE4\xA5L\xA8\xA4\xC2I: ";
// \n指定第一個欄選點: 
const char kFirstFencePoint[] = "\n\xAB\xFC\xA9w\xB2\xC4\xA4@\xAD\xD3\xC4\xE6\xBF\xEF\xC2I: ";
// \n指定一個選項 [放棄(U)] <直線端點>:  
const char kNextFencePoint[] = "\n\xAB\xFC\xA9w\xA4@\xAD\xD3\xBF\xEF\xB6\xB5 [\xA9\xF1\xB1\xF3(U)] <\xAA\xBD\xBDu\xBA\xDD\xC2I>:  ";
// \n指定第一個多邊形點: 
const char kFirstPolygonPoint[] = "\n\xAB\xFC\xA9w\xB2\xC4\xA4@\xAD\xD3\xA6h\xC3\xE4\xA7\xCE\xC2I: ";
// \n指定端點 [放棄(U)] <直線端點>: 
const char kNextPolygonPoint[] = "\n\xAB\xFC\xA9w\xBA\xDD\xC2I [\xA9\xF1\xB1\xF3(U)] <\xAA\xBD\xBDu\xBA\xDD\xC2I>: ";
// \n在原圖層中選擇一個對象 <*>: 
const char kLayerExamplePrompt[] = "\n\xA6" "b\xAD\xEC\xB9\xCF\xBCh\xA4\xA4\xBF\xEF\xBE\xDC\xA4@\xAD\xD3\xB9\xEF\xB6H <*>: ";
// \n選擇一個你希望的對象類型 <*>: 
const char kTypeExamplePrompt[] = "\n\xBF\xEF\xBE\xDC\xA4@\xAD\xD3\xA7" "A\xA7\xC6\xB1\xE6\xAA\xBA\xB9\xEF\xB6H\xC3\xFE\xAB\xAC <*>: ";
// \n收集所有 %s 對象于圖層 %s...
const char kCollectTypeOnLayer[] = "\n\xA6\xAC\xB6\xB0\xA9\xD2\xA6\xB3 %s \xB9\xEF\xB6H\xA4_\xB9\xCF\xBCh %s...";
// \n收集所有對象于圖層 %s...
const char kCollectOnLayer[] = "\n\xA6\xAC\xB6\xB0\xA9\xD2\xA6\xB3\xB9\xEF\xB6H\xA4_\xB9\xCF\xBCh %s...";
// \n收集圖形中所有 %s 對象...
const char kCollectType[] = "\n\xA6\xAC\xB6\xB0\xB9\xCF\xA7\xCE\xA4\xA4\xA9\xD2\xA6\xB3 %s \xB9\xEF\xB6H...";
// \n收集圖形中所有對象...
const char kCollectAll[] = "\n\xA6\xAC\xB6\xB0\xB9\xCF\xA7\xCE\xA4\xA4\xA9\xD2\xA6\xB3\xB9\xEF\xB6H...";
// \n%d 個對象已經被放在激活的選擇集內。
const char kSelectedCount[] = "\n%d \xAD\xD3\xB9\xEF\xB6H\xA4w\xB8g\xB3Q\xA9\xF1\xA6" "b\xBF" "E\xAC\xA1\xAA\xBA\xBF\xEF\xBE\xDC\xB6\xB0\xA4\xBA\xA1" "C";
// \n未選中任何對象。
const char kNothingSelected[] = "\n\xA5\xBC\xBF\xEF\xA4\xA4\xA5\xF4\xA6\xF3\xB9\xEF\xB6H\xA1" "C";
// \n選擇要關閉圖層中的對象或 [選項(O)/放棄(U)]: 
const char kOffPrompt[] = "\n\xBF\xEF\xBE\xDC\xADn\xC3\xF6\xB3\xAC\xB9\xCF\xBCh\xA4\xA4\xAA\xBA\xB9\xEF\xB6H\xA9\xCE [\xBF\xEF\xB6\xB5(O)/\xA9\xF1\xB1\xF3(U)]: ";
// \n選擇要凍結圖層中的對象進行凍結或 [選項(O)/放棄(U)]: 
const char kFreezePrompt[] = "\n\xBF\xEF\xBE\xDC\xADn\xAD\xE1\xB5\xB2\xB9\xCF\xBCh\xA4\xA4\xAA\xBA\xB9\xEF\xB6H\xB6i\xA6\xE6\xAD\xE1\xB5\xB2\xA9\xCE [\xBF\xEF\xB6\xB5(O)/\xA9\xF1\xB1\xF3(U)]: ";
// \n所有操作都已放棄。
const char kNothingToUndo[] = "\n\xA9\xD2\xA6\xB3\xBE\xDE\xA7@\xB3\xA3\xA4w\xA9\xF1\xB1\xF3\xA1" "C";
// \n輸入選項 [塊級別嵌套(B)/圖元級別嵌套(E)/] <不嵌套(N)>: 
const char kNestingNo[] = "\n\xBF\xE9\xA4J\xBF\xEF\xB6\xB5 [\xB6\xF4\xAF\xC5\xA7O\xB4O\xAEM(B)/\xB9\xCF\xA4\xB8\xAF\xC5\xA7O\xB4O\xAEM(E)/] <\xA4\xA3\xB4O\xAEM(N)>: ";
// \n輸入選項 [塊級別嵌套(B)/不嵌套(N)/] <圖元級別嵌套(E)>: 
const char kNestingEntity[] = "\n\xBF\xE9\xA4J\xBF\xEF\xB6\xB5 [\xB6\xF4\xAF\xC5\xA7O\xB4O\xAEM(B)/\xA4\xA3\xB4O\xAEM(N)/] <\xB9\xCF\xA4\xB8\xAF\xC5\xA7O\xB4O\xAEM(E)>: ";
// \n輸入選項 [圖元級別嵌套(E)/不嵌套(N)/] <塊級別嵌套(B)>: 
const char kNestingBlock[] = "\n\xBF\xE9\xA4J\xBF\xEF\xB6\xB5 [\xB9\xCF\xA4\xB8\xAF\xC5\xA7O\xB4O\xAEM(E)/\xA4\xA3\xB4O\xAEM(N)/] <\xB6\xF4\xAF\xC5\xA7O\xB4O\xAEM(B)>: ";
// \n確實要關閉圖層 %s (當前圖層) 嗎？[是(Y)/否(N)] <否>: 
const char kConfirmCurrentOff[] = "\n\xBDT\xB9\xEA\xADn\xC3\xF6\xB3\xAC\xB9\xCF\xBCh %s (\xB7\xED\xAB" "e\xB9\xCF\xBCh) \xB6\xDC\xA1H[\xACO(Y)/\xA7_(N)] <\xA7_>: ";
// \n無法凍結圖層 %s。它是當前圖層。
const char kCannotFreezeCurrent[] = "\n\xB5L\xAAk\xAD\xE1\xB5\xB2\xB9\xCF\xBCh %s\xA1" "C\xA5\xA6\xACO\xB7\xED\xAB" "e\xB9\xCF\xBCh\xA1" "C";
// \n圖層 %s 已被關閉。
const char kTurnedOff[] = "\n\xB9\xCF\xBCh %s \xA4w\xB3Q\xC3\xF6\xB3\xAC\xA1" "C";
// \n圖層 %s 已經在本視口中被凍結。
const char kFrozenInViewport[] = "\n\xB9\xCF\xBCh %s \xA4w\xB8g\xA6" "b\xA5\xBB\xB5\xF8\xA4" "f\xA4\xA4\xB3Q\xAD\xE1\xB5\xB2\xA1" "C";
// \n圖層 %s 已經被凍結。
const char kFrozen[] = "\n\xB9\xCF\xBCh %s \xA4w\xB8g\xB3Q\xAD\xE1\xB5\xB2\xA1" "C";
// \n選擇要改變到當前圖層的對象: 
const char kSelectForCurrent[] = "\n\xBF\xEF\xBE\xDC\xADn\xA7\xEF\xC5\xDC\xA8\xEC\xB7\xED\xAB" "e\xB9\xCF\xBCh\xAA\xBA\xB9\xEF\xB6H: ";
// \n找到 %d 個。
const char kFound[] = "\n\xA7\xE4\xA8\xEC %d \xAD\xD3\xA1" "C";
// \n%d 在鎖定的圖層上
const char kOneLocked[] = "\n%d \xA6" "b\xC2\xEA\xA9w\xAA\xBA\xB9\xCF\xBCh\xA4W";
// \n%d 個在鎖定的圖層上
const char kManyLocked[] = "\n%d \xAD\xD3\xA6" "b\xC2\xEA\xA9w\xAA\xBA\xB9\xCF\xBCh\xA4W";
// \n一個對象被改變到圖層 %s 上 (當前圖層)。
const char kOneToCurrent[] = "\n\xA4@\xAD\xD3\xB9\xEF\xB6H\xB3Q\xA7\xEF\xC5\xDC\xA8\xEC\xB9\xCF\xBCh %s \xA4W (\xB7\xED\xAB" "e\xB9\xCF\xBCh)\xA1" "C";
// \n%d 個對象被改變到圖層 %s 上 (當前圖層)。
const char kManyToCurrent[] = "\n%d \xAD\xD3\xB9\xEF\xB6H\xB3Q\xA7\xEF\xC5\xDC\xA8\xEC\xB9\xCF\xBCh %s \xA4W (\xB7\xED\xAB" "e\xB9\xCF\xBCh)\xA1" "C";
// \n選擇目標圖層上的對象或 [鍵入(T)]: 
const char kTargetPrompt[] = "\n\xBF\xEF\xBE\xDC\xA5\xD8\xBC\xD0\xB9\xCF\xBCh\xA4W\xAA\xBA\xB9\xEF\xB6H\xA9\xCE [\xC1\xE4\xA4J(T)]: ";
// \n在目標圖層上選擇圖元或 [鍵入(T)]: 
const char kTargetAgainPrompt[] = "\n\xA6" "b\xA5\xD8\xBC\xD0\xB9\xCF\xBCh\xA4W\xBF\xEF\xBE\xDC\xB9\xCF\xA4\xB8\xA9\xCE [\xC1\xE4\xA4J(T)]: ";
// \n輸入圖層名稱: 
const char kLayerNamePrompt[] = "\n\xBF\xE9\xA4J\xB9\xCF\xBCh\xA6W\xBA\xD9: ";
// \n該圖層不存在。你想創建該圖層嗎？[是(Y)/否(N)] <是>: 
const char kCreateLayerPrompt[] = "\n\xB8\xD3\xB9\xCF\xBCh\xA4\xA3\xA6s\xA6" "b\xA1" "C\xA7" "A\xB7Q\xB3\xD0\xAB\xD8\xB8\xD3\xB9\xCF\xBCh\xB6\xDC\xA1H[\xACO(Y)/\xA7_(N)] <\xACO>: ";
// \n無效的圖層名稱。
const char kInvalidLayerName[] = "\n\xB5L\xAE\xC4\xAA\xBA\xB9\xCF\xBCh\xA6W\xBA\xD9\xA1" "C";
// \n使用當前層嗎？[是(Y)/否(N)] <是>: 
const char kUseCurrentPrompt[] = "\n\xA8\xCF\xA5\xCE\xB7\xED\xAB" "e\xBCh\xB6\xDC\xA1H[\xACO(Y)/\xA7_(N)] <\xACO>: ";
// \n一個對象被改變到圖層 %s
const char kOneChanged[] = "\n\xA4@\xAD\xD3\xB9\xEF\xB6H\xB3Q\xA7\xEF\xC5\xDC\xA8\xEC\xB9\xCF\xBCh %s";
// \n%d 個對象被改變到圖層 %s
const char kManyChanged[] = "\n%d \xAD\xD3\xB9\xEF\xB6H\xB3Q\xA7\xEF\xC5\xDC\xA8\xEC\xB9\xCF\xBCh %s";
//  (當前圖層)。
const char kCurrentSuffix[] = " (\xB7\xED\xAB" "e\xB9\xCF\xBCh)\xA1" "C";
// \n選擇要被隔離圖層上的對象: 
const char kSelectToIsolate[] = "\n\xBF\xEF\xBE\xDC\xADn\xB3Q\xB9j\xC2\xF7\xB9\xCF\xBCh\xA4W\xAA\xBA\xB9\xEF\xB6H: ";
// \n圖層 %s 已經在本視口中被隔離。
const char kIsolatedOneInViewport[] = "\n\xB9\xCF\xBCh %s \xA4w\xB8g\xA6" "b\xA5\xBB\xB5\xF8\xA4" "f\xA4\xA4\xB3Q\xB9j\xC2\xF7\xA1" "C";
// \n%d 個圖層已經在本視口中被隔離。
const char kIsolatedManyInViewport[] = "\n%d \xAD\xD3\xB9\xCF\xBCh\xA4w\xB8g\xA6" "b\xA5\xBB\xB5\xF8\xA4" "f\xA4\xA4\xB3Q\xB9j\xC2\xF7\xA1" "C";
// \n圖層 %s 已經被隔離。
const char kIsolatedOne[] = "\n\xB9\xCF\xBCh %s \xA4w\xB8g\xB3Q\xB9j\xC2\xF7\xA1" "C";
// \n%d 個圖層已經被隔離。圖層 %s 為當前圖層。
const char kIsolatedMany[] = "\n%d \xAD\xD3\xB9\xCF\xBCh\xA4w\xB8g\xB3Q\xB9j\xC2\xF7\xA1" "C\xB9\xCF\xBCh %s \xAC\xB0\xB7\xED\xAB" "e\xB9\xCF\xBCh\xA1" "C";
// \n選擇要鎖定圖層中的對象: 
const char kLockPrompt[] = "\n\xBF\xEF\xBE\xDC\xADn\xC2\xEA\xA9w\xB9\xCF\xBCh\xA4\xA4\xAA\xBA\xB9\xEF\xB6H: ";
// \n選擇要解鎖圖層中的對象: 
const char kUnlockPrompt[] = "\n\xBF\xEF\xBE\xDC\xADn\xB8\xD1\xC2\xEA\xB9\xCF\xBCh\xA4\xA4\xAA\xBA\xB9\xEF\xB6H: ";
// \n圖層 %s 已經被鎖定。
const char kLocked[] = "\n\xB9\xCF\xBCh %s \xA4w\xB8g\xB3Q\xC2\xEA\xA9w\xA1" "C";
// \n圖層 %s 已經被解鎖。
const char kUnlocked[] = "\n\xB9\xCF\xBCh %s \xA4w\xB8g\xB3Q\xB8\xD1\xC2\xEA\xA1" "C";
// \n所有圖層都已經被打開。
const char kAllOn[] = "\n\xA9\xD2\xA6\xB3\xB9\xCF\xBCh\xB3\xA3\xA4w\xB8g\xB3Q\xA5\xB4\xB6}\xA1" "C";
// \n所有圖層都已經被解凍。
const char kAllThawed[] = "\n\xA9\xD2\xA6\xB3\xB9\xCF\xBCh\xB3\xA3\xA4w\xB8g\xB3Q\xB8\xD1\xAD\xE1\xA1" "C";

using tollex_test::Count;
using tollex_test::Has;
using tollex_test::Msg;

// ---- drawings --------------------------------------------------------------

// A drawing as DXF text: layers, blocks, and entities with fixed handles so
// that a test finds each object again in the saved drawing.
class Drawing {
public:
    Drawing &Current(const std::string &layer) {
        clayer_ = layer;
        return *this;
    }
    // A layout is active (paper space); the header variable of the drawing.
    Drawing &Layout() {
        tilemode_ = 0;
        return *this;
    }
    // flags: 1 frozen, 4 locked; a negative colour is a layer that is off.
    Drawing &Layer(const std::string &name, int color = 7, int flags = 0) {
        layers_ += "0\nLAYER\n2\n" + name + "\n70\n" + std::to_string(flags) + "\n62\n" + std::to_string(color) +
                   "\n6\nCONTINUOUS\n";
        return *this;
    }
    Drawing &Line(const std::string &handle, const std::string &layer, double x1, double y1, double x2, double y2,
                  bool paper = false) {
        entities_ += "0\nLINE\n5\n" + handle + "\n" + (paper ? "67\n1\n" : "") + "8\n" + layer + "\n10\n" + N(x1) +
                     "\n20\n" + N(y1) + "\n30\n0\n11\n" + N(x2) + "\n21\n" + N(y2) + "\n31\n0\n";
        return *this;
    }
    Drawing &Circle(const std::string &handle, const std::string &layer, double x, double y, double r) {
        entities_ += "0\nCIRCLE\n5\n" + handle + "\n8\n" + layer + "\n10\n" + N(x) + "\n20\n" + N(y) +
                     "\n30\n0\n40\n" + N(r) + "\n";
        return *this;
    }
    Drawing &Insert(const std::string &handle, const std::string &layer, const std::string &block, double x,
                    double y) {
        entities_ += "0\nINSERT\n5\n" + handle + "\n8\n" + layer + "\n2\n" + block + "\n10\n" + N(x) + "\n20\n" +
                     N(y) + "\n30\n0\n";
        return *this;
    }
    // A block holding one line from (0,0) to (2,0) on `lineLayer`; with a
    // path it is an external reference.
    Drawing &Block(const std::string &name, const std::string &lineLayer, const std::string &xrefPath = "") {
        blocks_ += "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n" + (xrefPath.empty() ? "0" : "4") +
                   "\n10\n0\n20\n0\n30\n0\n" + (xrefPath.empty() ? "" : "1\n" + xrefPath + "\n") +
                   "0\nLINE\n8\n" + lineLayer + "\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n0\nENDBLK\n8\n0\n";
        return *this;
    }
    // A paper-space viewport with the number `id` (group 69).
    Drawing &Viewport(const std::string &handle, int id) {
        entities_ += "0\nVIEWPORT\n5\n" + handle + "\n67\n1\n8\n0\n10\n150\n20\n100\n30\n0\n40\n200\n41\n150\n68\n" +
                     std::to_string(id) + "\n69\n" + std::to_string(id) + "\n12\n100\n22\n50\n45\n150\n";
        return *this;
    }
    std::string Dxf() const {
        return "0\nSECTION\n2\nHEADER\n9\n$CLAYER\n8\n" + clayer_ + "\n9\n$TILEMODE\n70\n" + std::to_string(tilemode_) +
               "\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n" + layers_ +
               "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" + blocks_ + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
               entities_ + "0\nENDSEC\n0\nEOF\n";
    }

private:
    static std::string N(double v) {
        char b[64];
        std::snprintf(b, sizeof b, "%.17g", v);
        return b;
    }
    std::string clayer_ = "0";
    int tilemode_ = 1;
    std::string layers_ = "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    std::string blocks_;
    std::string entities_;
};

// ---- runs ------------------------------------------------------------------

// A finished run: the transcript and the drawing the host saved.
struct Result : tollex_test::ScriptRun {
    const torvel::DbObject *Layer(const std::string &name) const {
        torvel::ObjectId id = db->FindRecord("LAYER", name);
        return id ? db->Get(id) : nullptr;
    }
    bool LayerExists(const std::string &name) const { return Layer(name) != nullptr; }
    int LayerFlags(const std::string &name) const {
        const torvel::DbObject *o = Layer(name);
        return o ? int(torvel::GroupInt(o->groups, 70)) : -1;
    }
    bool Off(const std::string &name) const {
        const torvel::DbObject *o = Layer(name);
        return o && torvel::GroupInt(o->groups, 62, 7) < 0;
    }
    bool Frozen(const std::string &name) const { return (LayerFlags(name) & 1) != 0; }
    bool Locked(const std::string &name) const { return (LayerFlags(name) & 4) != 0; }
    std::string LayerHandle(const std::string &name) const {
        const torvel::DbObject *o = Layer(name);
        return o ? torvel::HandleToHex(o->handle) : "";
    }
    // The layer (group 8) of the entity with this handle.
    std::string EntityLayer(const std::string &handle) const {
        uint64_t h = 0;
        if (!torvel::HexToHandle(handle, &h)) return "<bad handle>";
        const torvel::DbObject *o = db->Get(db->ByHandle(h));
        return o ? torvel::GroupString(o->groups, 8) : "<missing>";
    }
    std::string Header(const std::string &var) const {
        for (auto &h : db->header)
            if (h.first == var && !h.second.empty()) return h.second.front().TextString();
        return "";
    }
    // Handles of the layers frozen in the viewport with this number.
    std::vector<std::string> FrozenInViewport(int id) const {
        std::vector<std::string> handles;
        db->ForEachSpaceEntity([&](const torvel::DbObject &o) {
            if (o.type != "VIEWPORT" || torvel::GroupInt(o.groups, 69) != id) return;
            for (const torvel::Group &g : o.groups)
                if (g.code == 331) handles.push_back(torvel::UpperAscii(g.TextString()));
        });
        return handles;
    }
};

// Runs the console host with the plug-in on `drawing` and the script, then
// reads back the saved drawing.
inline Result RunScript(const std::string &drawing, const std::string &script) {
    Result run;
    tollex_test::RunPluginScript(drawing, script, &run);
    // LAYER_TEST_DUMP=1 shows each run's command line as the user would see it
    if (std::getenv("LAYER_TEST_DUMP")) std::fprintf(stderr, "----\n%s\n", run.host.transcript.c_str());
    return run;
}

// The script lines that show the values of "cmdecho" and "expert" in the
// transcript (SETVAR with Enter keeps each), and what they show when both
// are 1.
inline std::string ShowVariables() { return "cmdecho\n\nexpert\n\n"; }
inline bool VariablesAreOne(const std::string &transcript) {
    return Has(transcript, "CMDECHO <1>") && Has(transcript, "EXPERT <1>");
}

}  // namespace layer_test
