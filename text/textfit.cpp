// textfit: stretches or shrinks a single-line text between its start point
// (or a new one) and a point picked along its direction, by its width factor.
#include <cmath>
#include <memory>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "text/text_commands.h"

namespace {

const char kPickPrompt[] = "\n選擇要拉伸和收縮的文字:";
const char kNothingPicked[] = "\n未選中對象!";
const char kNotText[] = "\n選擇的對象不是文字!";
const char kLockedLayer[] = "\n選中的對象在一個鎖定的層上!";
const char kEndPrompt[] = "\n指定端點或 [起點(S)]: ";
const char kNewStartPrompt[] = "\n指定新起點: ";
const char kNewEndPrompt[] = " 端點: ";

// The entity list, released on every way out.
struct ListRelease {
    void operator()(sds_resbuf *list) const { sds_relrb(list); }
};
using HeldList = std::unique_ptr<sds_resbuf, ListRelease>;

const char *StringOf(const sds_resbuf *node) { return node && node->resval.rstring ? node->resval.rstring : ""; }

// Converts a point between coordinate systems given by their codes (0 world,
// 1 user).
void Translate(const sds_point in, short from, short to, sds_point out) {
    sds_resbuf a{}, b{};
    a.restype = b.restype = RTSHORT;
    a.resval.rint = from;
    b.resval.rint = to;
    if (sds_trans(in, &a, &b, 0, out) != RTNORM)
        for (int i = 0; i < 3; ++i) out[i] = in[i];
}

// Asks for the new start and the end along the text (the user coordinate
// system aligned with the text meanwhile). False when no point was given.
bool AskNewStartAndEnd(const sds_name text, sds_point start, sds_point end) {
    if (sds_getpoint(nullptr, kNewStartPrompt, start) != RTNORM) return false;
    sds_command(RTSTR, "UCS", RTSTR, "E", RTENAME, text, RTNONE);
    SetIntVar("orthomode", 1);
    sds_point base = {0, 0, 0}, answer = {0, 0, 0};
    Translate(start, 0, 1, base);
    int status = sds_getpoint(base, kNewEndPrompt, answer);
    if (status == RTNORM) Translate(answer, 1, 0, end);
    SetIntVar("orthomode", 0);
    sds_command(RTSTR, "UCS", RTSTR, "W", RTNONE);
    return status == RTNORM;
}

// Puts a point into the node of a group, adding the group when missing.
void SetPointGroup(sds_resbuf *list, int code, const sds_point value) {
    sds_resbuf *node = FindGroupCode(list, code);
    if (!node) {
        node = sds_newrb(code);
        if (!node) return;
        node->rbnext = nullptr;
        ListAppend(&list, node);
    }
    for (int i = 0; i < 3; ++i) node->resval.rpoint[i] = value[i];
}

}  // namespace

void TextfitCommand() {
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    saved.Set("snapang", 0.0);
    saved.Set("limcheck", 0);
    saved.Set("orthomode", 1);

    sds_name picked = {0, 0};
    sds_point pick = {0, 0, 0};
    int status = sds_entsel(kPickPrompt, picked, pick);
    if (status != RTNORM) {
        if (status != RTCAN) sds_printf(kNothingPicked);
        return;
    }
    HeldList entity(sds_entget(picked));
    if (!entity.get()) {
        sds_printf(kNothingPicked);
        return;
    }
    if (!MbcsEqualNoCase(StringOf(FindGroupCode(entity.get(), 0)), "TEXT")) {
        sds_printf(kNotText);
        return;
    }
    const sds_resbuf *layer = FindGroupCode(entity.get(), 8);
    if (IsLayerLocked(layer ? StringOf(layer) : "0")) {
        sds_printf(kLockedLayer);
        return;
    }

    sds_point lower = {0, 0, 0}, upper = {0, 0, 0};
    if (sds_textbox(entity.get(), lower, upper) != RTNORM) return;
    double width = upper[0] - lower[0];

    const sds_resbuf *rotation = FindGroupCode(entity.get(), 50);
    char angle[SDS_MAX_STRING + 1] = {};
    double snap = 0;
    if (sds_angtos(rotation ? rotation->resval.rreal : 0.0, 0, 8, angle) == RTNORM &&
        sds_angtof(angle, 0, &snap) == RTNORM)
        SetRealVar("snapang", snap);

    const sds_resbuf *insertion = FindGroupCode(entity.get(), 10);
    sds_point start = {0, 0, 0}, end = {0, 0, 0};
    if (insertion)
        for (int i = 0; i < 3; ++i) start[i] = insertion->resval.rpoint[i];
    sds_initget(0, "Start");
    status = sds_getpoint(start, kEndPrompt, end);
    if (status == RTKWORD) {
        char keyword[SDS_MAX_STRING + 1] = {};
        sds_getinput(keyword);
        if (!AskNewStartAndEnd(picked, start, end)) return;
    } else if (status != RTNORM) {
        return;
    }

    const sds_resbuf *factor = FindGroupCode(entity.get(), 41);
    double oldFactor = factor ? factor->resval.rreal : 1.0;
    double newFactor = oldFactor * sds_distance(start, end) / width;
    // an empty text has no width, and an end on the start no length: a width
    // factor must stay a positive number
    if (!(width > 0) || !std::isfinite(newFactor) || !(newFactor > 0)) return;

    if (sds_resbuf *node = FindGroupCode(entity.get(), 41)) {
        node->resval.rreal = newFactor;
    } else if (sds_resbuf *added = sds_newrb(41)) {
        added->rbnext = nullptr;
        added->resval.rreal = newFactor;
        sds_resbuf *head = entity.get();
        ListAppend(&head, added);
    }
    SetPointGroup(entity.get(), 10, start);
    SetPointGroup(entity.get(), 11, end);
    if (sds_entmod(entity.get()) == RTNORM) sds_entupd(picked);
}
