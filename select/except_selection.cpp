// except_selection.cpp - exp, exc, exw, exf, excp and exwp: select every
// object of the drawing except a group the user designates, and leave the
// rest as the host's pick-first and grip set.
//
// Each command first takes every object (mode "X"), then the designated
// group, removes the group's members from the first set and hands that set
// to sds_sssetfirst. The host owns the set from then on; every other set and
// the point lists are released here.
#include <cstring>
#include <vector>

#include "frame/mbcs.h"
#include "frame/sds.h"
#include "frame/utilities.h"
#include "select/select_commands.h"

namespace {

const char kNoPreviousSet[] = "\n先前沒有選擇集。請進行選擇...";
const char kFirstCorner[] = "\n指定第一個角點: ";
const char kOtherCorner[] = "\n指定其他角點: ";
const char kFirstFencePoint[] = "\n指定第一個欄選點: ";
const char kNextFencePoint[] = "\n指定一個選項 [放棄(U)] <直線端點>:  ";
const char kFirstPolygonPoint[] = "\n指定第一個多邊形點: ";
const char kNextPolygonPoint[] = "\n指定端點 [放棄(U)] <直線端點>: ";
const char kUndoKeyword[] = "Undo";

const int kPreviewColour = 7;
const int kComplementColour = -1;  // draws over a vector and so erases it

// The picked points of a fence or polygon: a list of RTPOINT nodes in the
// order picked, handed whole to sds_ssget. The nodes are also kept in an
// array, so that counting, reaching a point and taking the last one back
// cost the same at the ten-thousandth point as at the first.
class PointList {
public:
    PointList() = default;
    ~PointList() {
        if (head_) sds_relrb(head_);
    }
    PointList(const PointList &) = delete;
    PointList &operator=(const PointList &) = delete;

    int Count() const { return int(nodes_.size()); }
    const double *At(int index) const { return nodes_[size_t(index)]->resval.rpoint; }
    const double *Last() const { return At(Count() - 1); }
    bool Append(const sds_point point) {
        sds_resbuf *node = sds_newrb(RTPOINT);
        if (!node) return false;
        node->rbnext = nullptr;
        for (int i = 0; i < 3; ++i) node->resval.rpoint[i] = point[i];
        if (nodes_.empty()) head_ = node;
        else nodes_.back()->rbnext = node;
        nodes_.push_back(node);
        return true;
    }
    void RemoveLast() {
        if (nodes_.empty()) return;
        sds_resbuf *node = nodes_.back();
        nodes_.pop_back();
        if (nodes_.empty()) head_ = nullptr;
        else nodes_.back()->rbnext = nullptr;
        sds_relrb(node);
    }
    const sds_resbuf *Head() const { return head_; }

private:
    sds_resbuf *head_ = nullptr;
    std::vector<sds_resbuf *> nodes_;
};

void Draw(const double *from, const double *to, int colour, int highlight) {
    sds_grdraw(from, to, colour, highlight);
}

// Removes the members of `designated` from `all` and makes the rest the
// host's grip and pick-first set. Without an `all` set the drawing has no
// objects and there is nothing to select.
void SelectAllExcept(HeldSet &all, HeldSet &designated) {
    if (!all.Held()) return;
    long count = designated.Length();
    for (long i = 0; i < count; ++i) {
        sds_name entity;
        if (sds_ssname(designated.Name(), i, entity) != RTNORM) continue;
        if (sds_ssmemb(entity, all.Name()) == RTNORM) sds_ssdel(entity, all.Name());
    }
    sds_sssetfirst(all.Name(), all.Name());
    all.HandOver();
}

bool IsUndo(int status) {
    if (status != RTKWORD) return false;
    char word[SDS_MAX_STRING] = {};
    sds_getinput(word);
    return MbcsEqualNoCase(word, kUndoKeyword);
}

void ExceptWindow(const char *mode) {
    HeldSet all;
    all.Get("X");
    sds_point first, other;
    // Enter at either corner gives no window: the command ends as on cancel.
    if (sds_getpoint(nullptr, kFirstCorner, first) != RTNORM) return;
    if (sds_getcorner(first, kOtherCorner, other) != RTNORM) return;
    HeldSet designated;
    designated.Get(mode, first, other);
    SelectAllExcept(all, designated);
}

// Asks for the first point of a fence or polygon into an empty list. False
// when the user gives none (cancel, error or Enter).
bool FirstPoint(const char *prompt, PointList &points) {
    sds_point point;
    if (sds_getpoint(nullptr, prompt, point) != RTNORM) return false;
    return points.Append(point);
}

void ExceptPolygon(const char *mode) {
    HeldSet all;
    all.Get("X");
    PointList points;
    if (!FirstPoint(kFirstPolygonPoint, points)) return;
    // The preview shows the open chain and, from the third point on, one
    // closing line from the first point to the last one.
    int status = RTNORM;
    sds_point point;
    for (;;) {
        if (IsUndo(status)) {
            int n = points.Count();
            if (n >= 2) Draw(points.At(n - 2), points.At(n - 1), kComplementColour, 0);
            if (n >= 3) Draw(points.At(0), points.At(n - 1), kComplementColour, 0);
            if (n >= 4) Draw(points.At(0), points.At(n - 2), kPreviewColour, 0);
            points.RemoveLast();
            // Undoing the first point asks for a new first point.
            if (points.Count() == 0 && !FirstPoint(kFirstPolygonPoint, points)) return;
        } else if (status == RTCAN) {
            return;
        } else if (status == RTNONE || status == RTERROR) {
            break;
        }
        sds_point current;
        for (int i = 0; i < 3; ++i) current[i] = points.Last()[i];
        sds_initget(0, kUndoKeyword);
        status = sds_getpoint(current, kNextPolygonPoint, point);
        if (status == RTNORM) {
            if (!points.Append(point)) return;
            int n = points.Count();
            if (n >= 2) Draw(points.At(n - 2), points.At(n - 1), kPreviewColour, 0);
            if (n >= 3) Draw(points.At(0), points.At(n - 1), kPreviewColour, 0);
            if (n >= 4) Draw(points.At(0), points.At(n - 2), kComplementColour, 0);
        }
    }
    sds_redraw(nullptr, 1);
    HeldSet designated;
    designated.Get(mode, points.Head());
    SelectAllExcept(all, designated);
}

}  // namespace

void ExpCommand() {
    HeldSet previous, all;
    previous.Get("P");
    all.Get("X");
    if (previous.Length() == 0) {
        if (all.Length() == 0) return;
        sds_prompt(kNoPreviousSet);
        sds_sssetfirst(all.Name(), all.Name());
        all.HandOver();
        return;
    }
    SelectAllExcept(all, previous);
}

void ExcCommand() { ExceptWindow("C"); }

void ExwCommand() { ExceptWindow("W"); }

void ExfCommand() {
    HeldSet all;
    all.Get("X");
    PointList points;
    if (!FirstPoint(kFirstFencePoint, points)) return;
    int status = RTNORM;
    sds_point point;
    for (;;) {
        if (IsUndo(status)) {
            int n = points.Count();
            if (n >= 2) Draw(points.At(n - 2), points.At(n - 1), kComplementColour, 1);
            points.RemoveLast();
            // Undoing the first point asks for a new first point.
            if (points.Count() == 0 && !FirstPoint(kFirstFencePoint, points)) return;
        } else if (status == RTCAN) {
            return;
        } else if (status == RTNONE || status == RTERROR) {
            break;
        }
        sds_point current;
        for (int i = 0; i < 3; ++i) current[i] = points.Last()[i];
        // 128: any input comes back as a keyword; 32: dashed rubber band
        sds_initget(160, kUndoKeyword);
        status = sds_getpoint(current, kNextFencePoint, point);
        if (status == RTNORM) {
            if (!points.Append(point)) return;
            int n = points.Count();
            Draw(points.At(n - 2), points.At(n - 1), kPreviewColour, 1);
        }
    }
    sds_redraw(nullptr, 1);
    HeldSet designated;
    designated.Get("F", points.Head());
    SelectAllExcept(all, designated);
}

void ExcpCommand() { ExceptPolygon("CP"); }

void ExwpCommand() { ExceptPolygon("WP"); }
