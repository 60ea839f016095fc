// Prompts and answers on the command line.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/conversions.h"
#include "api/host.h"
#include "api/host_internal.h"
#include "api/keywords.h"
#include "api/select_objects.h"
#include "api/wildcard.h"
#include "geometry/geometry.h"

using namespace torvel;

namespace torvel {

// Set as the host's error number when a pick finds no entity; the one below is set when a pick
// prompt gets an empty answer.
static const int kErrnoMissedPick = 7;
static const int kErrnoNullInput = 52;

bool IsCancel(const std::string &text) { return text == "^C" || text == "^c"; }


// What is left of the last line typed after the space that ended its last
// answer: the next prompts take their answers from it before a new line is
// read, as in script files where "-layer off WALLS" answers three prompts.
static std::string restOfLine;
// Kept apart from restOfLine because an empty rest still counts: "off " leaves rest "" pending, so
// the next prompt gets an empty answer, as if Enter were pressed.
static bool haveRest = false;

// Both parts must be reset together, or a stale empty rest would still answer the next prompt.
void DropRestOfLine() {
    restOfLine.clear();
    haveRest = false;
}

bool RestOfLinePending() { return haveRest; }

// The next line, or the rest of the current one.
static bool TakeLine(std::string *line) {
    // The rest of a split line is handed back as it stands; only lines freshly read from the
    // command line get their trailing CR and LF stripped. No command line, or the end of input,
    // gives false, which callers treat as a cancel.
    Host &h = Host::Get();
    if (haveRest) {
        *line = restOfLine;
        DropRestOfLine();
        return true;
    }
    if (!h.io || !h.io->ReadLine(line)) return false;
    while (!line->empty() && (line->back() == '\r' || line->back() == '\n')) line->pop_back();
    return true;
}

// Queued host answers come before the typed rest of a line, and each is taken whole, never split
// at spaces. It is echoed here because nobody typed it.
static bool FromQueue(std::string *answer) {
    Host &h = Host::Get();
    if (h.pendingInput.empty()) return false;
    *answer = h.pendingInput.front();
    h.pendingInput.pop_front();
    if (h.io) h.io->Echo(*answer);
    return true;
}

// Takes the whole remaining line, spaces included, so anything left by an earlier ReadWord is used
// up in one answer.
bool ReadAnswer(const std::string &prompt, std::string *answer) {
    Host &h = Host::Get();
    if (!prompt.empty()) h.Print(prompt);
    if (FromQueue(answer)) return true;
    std::string line;
    if (!TakeLine(&line)) return false;
    if (h.io) h.io->Echo(line);
    *answer = line;
    return true;
}

// Answers come from the queue first, then from the rest of the line, then from a new line; the
// word is echoed before its quotes are removed.
bool ReadWord(const std::string &prompt, std::string *answer) {
    Host &h = Host::Get();
    if (!prompt.empty()) h.Print(prompt);
    if (FromQueue(answer)) return true;
    std::string line;
    if (!TakeLine(&line)) return false;
    // A double-quoted word keeps its spaces ("C:\My Drawings\door.dxf"), so a
    // file name can be answered within a line; an unclosed quote runs to the end.
    size_t from = 0;
    // With a leading quote, the search for the ending space starts after the closing quote:
    // "\"C:\\My Drawings\\a.dxf\" next" splits after the quoted name, leaving "next" for the next
    // prompt.
    if (!line.empty() && line[0] == '"') {
        size_t close = line.find('"', 1);
        from = close == std::string::npos ? line.size() : close + 1;
    }
    // Only the first space splits: "off WALLS" answers "off" and keeps "WALLS". Two spaces in a
    // row ("a  b") leave " b", so the next prompt gets an empty answer before "b".
    size_t space = line.find(' ', from);
    if (space != std::string::npos) {
        restOfLine = line.substr(space + 1);
        haveRest = true;
        line.resize(space);
    }
    if (h.io) h.io->Echo(line);
    // a cancel drops whatever the line still held
    if (IsCancel(line)) DropRestOfLine();
    // a word quoted whole is the name inside the quotes ("View Port")
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
    *answer = line;
    return true;
}

// The whole text must be the number: "12abc", "" and a value that overflows to infinity, such as
// "1e400", are refused.
static bool ParseNumber(const std::string &s, double *v) {
    if (s.empty()) return false;
    char *end = nullptr;
    double x = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end || !std::isfinite(x)) return false;
    *v = x;
    return true;
}

// A distance typed in the current units ("1'-2\"" in feet and inches).
static bool ParseLength(const std::string &part, double *x) {
    // A plain number is tried first; only text that is not one goes to the unit parser, with the
    // LUNITS value telling it how to read feet and inches.
    if (ParseNumber(part, x)) return true;
    Group lu;
    Host::Get().GetVar("LUNITS", &lu);
    return ParseDistance(part, int(lu.integer), x);
}

// "DIST<ANGLE": a point at a distance and angle from the origin (or, after
// "@", from the last point), the angle in the current angle units, measured
// from ANGBASE in the ANGDIR sense, in the plane of the current system.
static bool ParsePolar(const std::string &text, double v[3]) {
    // Exactly one '<' is allowed; "1<2<3" is refused.
    size_t lt = text.find('<');
    if (lt == std::string::npos || text.find('<', lt + 1) != std::string::npos) return false;
    double dist = 0, angle = 0;
    // The part before '<' is a distance in the current length units, the part after an angle in
    // the current angle units.
    if (!ParseLength(Trim(text.substr(0, lt)), &dist)) return false;
    Host &h = Host::Get();
    Group units, base, dir;
    h.GetVar("AUNITS", &units);
    h.GetVar("ANGBASE", &base);
    h.GetVar("ANGDIR", &dir);
    if (!ParseAngle(Trim(text.substr(lt + 1)), int(units.integer), &angle)) return false;
    // ANGDIR 1 turns the typed angle clockwise, then ANGBASE is added; the sum goes straight into
    // cos and sin, so both are used as radians. The point always lies at z 0 before any relative
    // offset.
    angle = (dir.integer == 1 ? -angle : angle) + base.real;
    v[0] = dist * std::cos(angle);
    v[1] = dist * std::sin(angle);
    v[2] = 0;
    return std::isfinite(v[0]) && std::isfinite(v[1]);
}

// Returns the point without touching lastPoint; callers that accept it store it.
bool ParsePoint(const std::string &input, double out[3]) {
    std::string text = Trim(input);
    // With '@', every coordinate is added to lastPoint, z included.
    bool relative = !text.empty() && text[0] == '@';
    if (relative) text.erase(0, 1);
    if (text.find('<') != std::string::npos) {
        double v[3];
        if (!ParsePolar(text, v)) return false;
        const auto &last = Host::Get().lastPoint;
        for (int i = 0; i < 3; ++i) out[i] = relative ? last[i] + v[i] : v[i];
        return true;
    }
    double v[3] = {0, 0, 0};
    int n = 0;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        std::string part = Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // A fourth comma-separated part refuses the whole point.
        if (n >= 3) return false;
        // "@" alone is a zero offset: the answer is the last point itself.
        if (relative && part.empty() && n == 0 && comma == std::string::npos) { break; }
        double x;
        if (!ParseLength(part, &x)) return false;
        v[n++] = x;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // An absolute point needs x and y; a missing z stays 0. A relative point needs no parts or at
    // least two, so "@5" is refused while "@5,2" adds (5,2,0).
    if (!relative && n < 2) return false;
    if (relative && n == 1) return false;
    const auto &last = Host::Get().lastPoint;
    for (int i = 0; i < 3; ++i) out[i] = relative ? last[i] + v[i] : v[i];
    return true;
}

// PICKBOX is in pixels: PICKBOX 3 with VIEWSIZE 100 gives 3 * 100 / 600 = 0.5 drawing units.
double PickAperture() {
    Host &h = Host::Get();
    Group box, size;
    h.GetVar("PICKBOX", &box);
    h.GetVar("VIEWSIZE", &size);
    // the view is taken to be 600 pixels high
    double ap = double(box.integer) * size.real / 600.0;
    // A zero or negative product, as with VIEWSIZE 0, gives a tiny positive aperture.
    return ap > 0 ? ap : 1e-6;
}

// The rules of the last sds_initget apply to the next input call only.
static InputRules TakeRules() {
    // The rules are cleared as soon as they are read, so they are gone even when the call that
    // took them is cancelled or fails.
    Host &h = Host::Get();
    InputRules r = MakeInputRules(h.initget.active ? h.initget.bits : 0, h.initget.active ? h.initget.keywords : "");
    h.initget = Host::InitGet();
    return r;
}

// Copies an answer into the caller's buffer of SDS_MAX_STRING bytes. A
// longer answer is cut at a character boundary, never between the two bytes
// of a double-byte character. True when the whole answer fitted.
static bool CopyOut(const std::string &s, char *result) {
    // A null buffer counts as a full fit. The loop adds whole characters while they leave room for
    // the terminator; CharLengthAt giving 0 ends it at the end of the text.
    if (!result) return true;
    size_t n = 0;
    for (size_t len; (len = CharLengthAt(s, n)) != 0 && n + len <= SDS_MAX_STRING - 1;) n += len;
    std::memcpy(result, s.data(), n);
    result[n] = 0;
    return n == s.size();
}

// A typed answer for the program: cut to the limit with a word to the user.
static void CopyAnswer(const std::string &s, char *result) {
    // CopyOut is false only for a non-null buffer, so strlen(result) here reads the kept,
    // terminated prefix.
    if (CopyOut(s, result)) return;
    Host::Get().Print("\nThe answer is too long: only its first " + std::to_string(std::strlen(result)) +
                      " bytes are kept.");
}

// A keyword answer: stored for sds_getinput.
static bool TryKeyword(const InputRules &rules, const std::string &answer) {
    // Without keywords and without the arbitrary-input bit, no text can be a keyword answer.
    if (rules.keywords.words.empty() && !(rules.bits & kInputArbitrary)) return false;
    auto kw = MatchKeyword(rules, answer);
    // The matched keyword, not the typed text, is stored, so sds_getinput returns the keyword's
    // own spelling.
    if (kw) {
        Host::Get().lastInput = *kw;
        return true;
    }
    // With the arbitrary-input bit, any text that is not a keyword is kept as typed.
    if (rules.bits & kInputArbitrary) {
        Host::Get().lastInput = answer;
        return true;
    }
    return false;
}

static void Complain(const char *message) { Host::Get().Print(message); }

// Point and Corner differ only in that a corner is never held to the ortho axes.
enum class Want { Int, Real, Dist, Point, Corner };

// The common loop of the numeric and point prompts.
// Ortho mode: a point picked from a base point is kept on the nearer of the
// two axes through the base at the snap angle (typed coordinates are not,
// as in every CAD host).
static void KeepOrthogonal(const double *base, double pt[3]) {
    // Only x and y move; z stays as given. Example: base (0,0), pick (3,1), SNAPANG 0: along 3,
    // across 1, so the point becomes (3,0). A tie keeps the point on the first axis.
    Group ortho, snap;
    Host &h = Host::Get();
    if (!h.GetVar("ORTHOMODE", &ortho) || ortho.integer == 0) return;
    double angle = h.GetVar("SNAPANG", &snap) ? snap.real : 0;
    const double ux = std::cos(angle), uy = std::sin(angle);
    const double dx = pt[0] - base[0], dy = pt[1] - base[1];
    const double along = dx * ux + dy * uy, across = -dx * uy + dy * ux;
    if (std::fabs(along) >= std::fabs(across)) {
        pt[0] = base[0] + along * ux;
        pt[1] = base[1] + along * uy;
    } else {
        pt[0] = base[0] - across * uy;
        pt[1] = base[1] + across * ux;
    }
}

// The initget rules are taken once and hold for every retry; each re-prompt starts on a new line.
// A point answer also becomes lastPoint; numbers leave it alone.
static int GetValue(Want want, const double *base, const char *prompt, double *out) {
    InputRules rules = TakeRules();
    std::string p = prompt ? prompt : "";
    for (;;) {
        std::string answer;
        if (!ReadWord(p, &answer)) return RTCAN;
        p = "\n" + std::string(prompt ? prompt : "");
        std::string a = Trim(answer);
        if (IsCancel(a)) return RTCAN;
        // An empty answer gives RTNONE unless the rules forbid it, in which case the prompt is
        // asked again.
        if (a.empty()) {
            if (CheckNullInput(rules) != InputProblem::None) {
                Complain("\nA value is required.");
                continue;
            }
            return RTNONE;
        }
        double pt[3];
        if (want == Want::Point || want == Want::Corner) {
            // "pick x,y": the point given with the cursor rather than typed
            bool cursor = false;
            // "PICK" reads one more word as the point; only such cursor points, with a base and
            // Want::Point, are held to the ortho axes.
            if (UpperAscii(a) == "PICK") {
                std::string typed;
                if (!ReadWord(p, &typed)) return RTCAN;
                a = Trim(typed);
                if (IsCancel(a)) return RTCAN;
                cursor = true;
            }
            if (ParsePoint(a, pt)) {
                if (cursor && base && want == Want::Point) KeepOrthogonal(base, pt);
                for (int i = 0; i < 3; ++i) out[i] = pt[i];
                Host::Get().lastPoint = {pt[0], pt[1], pt[2]};
                return RTNORM;
            }
        } else {
            double v;
            bool ok = false;
            // Accepts only -32768 through 32767. Text that is not such an integer may still be a
            // keyword; it then falls through to the keyword check below and returns RTKWORD.
            if (want == Want::Int) {
                char *end = nullptr;
                long n = std::strtol(a.c_str(), &end, 10);
                ok = end != a.c_str() && !*end && n >= -32768 && n <= 32767;
                v = double(n);
                if (!ok && !TryKeyword(rules, a)) {
                    Complain("\nRequires an integer value.");
                    continue;
                }
            } else {
                ok = ParseNumber(a, &v);
                // A distance may be a plain number, a length in the current units, or a point:
                // with base (0,0,0), "3,4" gives 5.
                if (!ok && want == Want::Dist) {
                    Group lu;
                    Host::Get().GetVar("LUNITS", &lu);
                    ok = ParseDistance(a, int(lu.integer), &v);
                    if (!ok && ParsePoint(a, pt)) {
                        // The distance is in three dimensions, and neither point becomes
                        // lastPoint.
                        if (base) {
                            double dx = pt[0] - base[0], dy = pt[1] - base[1], dz = pt[2] - base[2];
                            v = std::sqrt(dx * dx + dy * dy + dz * dz);
                            ok = true;
                        } else {
                            // a first point: the distance runs to a second one
                            std::string second;
                            // Cancel or end of input at the second prompt cancels the whole call;
                            // a second answer that is not a point falls through to the keyword
                            // check and the complaint.
                            if (!ReadWord("\nSpecify second point: ", &second) || IsCancel(Trim(second))) return RTCAN;
                            double q[3];
                            if (ParsePoint(second, q)) {
                                double dx = q[0] - pt[0], dy = q[1] - pt[1], dz = q[2] - pt[2];
                                v = std::sqrt(dx * dx + dy * dy + dz * dz);
                                ok = true;
                            }
                        }
                    }
                }
            }
            if (ok) {
                // The initget limits are checked after parsing, so a refused value re-prompts with
                // the rules' own message.
                InputProblem prob = CheckNumber(rules, v);
                if (prob != InputProblem::None) {
                    Complain(("\n" + InputProblemMessage(prob)).c_str());
                    continue;
                }
                *out = v;
                return RTNORM;
            }
        }
        // Keywords are tried only after a parse fails, so text that parses as the wanted value
        // never comes back as a keyword.
        if (TryKeyword(rules, a)) return RTKWORD;
        if (want == Want::Point || want == Want::Corner) Complain("\nInvalid point.");
        else if (want == Want::Int) Complain("\nRequires an integer value.");
        else Complain("\nRequires numeric value.");
    }
}

namespace {

// The plug-in's selection prompt: answers typed at the console.
class ConsoleSelection : public SelectionDialogue {
public:
    // Each answer is one word, so "w 0,0 5,5" on one line feeds three answers; a cancel or the end
    // of input ends the selection.
    bool Next(const std::string &prompt, SelectionAnswer *answer) override {
        std::string a;
        if (!ReadWord(prompt, &a) || IsCancel(Trim(a))) return false;
        answer->text = a;
        return true;
    }
    void Report(const std::string &text) override { Host::Get().Print(text); }
    void Complain(const std::string &text) override { Host::Get().Print(text); }
};

}  // namespace

// The objects chosen at the "Select objects:" prompt.
int SelectObjectsInteractively(std::vector<ObjectId> *chosen, bool single, const std::function<bool(ObjectId)> &accept) {
    // A finished selection with no members is reported as RTNONE rather than an empty RTNORM.
    ConsoleSelection console;
    int r = SelectObjects(console, "\nSelect objects: ", single, chosen, accept);
    return r == RTNORM && chosen->empty() ? RTNONE : r;
}

// Text that is neither a point nor a keyword is refused and the prompt
// asked again, as the pick prompts of a CAD host do; the program sees only
// a pick, a keyword, Enter or a cancel.
static int PickAt(const char *prompt, const char *fallback, double pick[3], InputRules &rules, bool *keyword) {
    // Unlike the value prompts, an empty answer here is an error: the host's error number is set
    // and RTERROR returned, whatever the initget rules say. The prompt is repeated unchanged after
    // a complaint.
    Host &h = Host::Get();
    *keyword = false;
    for (;;) {
        std::string answer;
        if (!ReadWord(prompt ? prompt : fallback, &answer)) return RTCAN;
        std::string a = Trim(answer);
        if (IsCancel(a)) return RTCAN;
        if (a.empty()) {
            h.SetErrno(kErrnoNullInput);
            return RTERROR;
        }
        if (ParsePoint(a, pick)) {
            h.lastPoint = {pick[0], pick[1], pick[2]};
            return RTNORM;
        }
        if (TryKeyword(rules, a)) {
            *keyword = true;
            return RTKWORD;
        }
        h.Print("\nInvalid point.");
    }
}

namespace {

// Outlines of the dragged objects carried through the drag's matrix.
class DragOutline : public PrimVisitor {
public:
    // Holds a reference to the matrix, which must outlive the visitor.
    DragOutline(const sds_matrix &m, std::vector<TempVector> *out) : m_(m), out_(out) {}
    // Returns false once the record holds kMaxVectors; DrawDragImage stops at the first object
    // whose Decompose returns false.
    bool Visit(const Prim &prim, const PrimContext &) override {
        switch (prim.kind) {
        // A point is kept as a zero-length vector.
        case Prim::Point: Add(prim.a, prim.a); break;
        case Prim::Segment: Add(prim.a, prim.b); break;
        case Prim::Arc: {
            // about 64 chords a full turn
            int n = std::max(1, int(std::ceil(std::fabs(prim.t1 - prim.t0) / (3.14159265358979323846 / 32))));
            auto at = [&](double t) { return prim.c + prim.u * std::cos(t) + prim.v * std::sin(t); };
            for (int i = 0; i < n; ++i)
                Add(at(prim.t0 + (prim.t1 - prim.t0) * i / n), at(prim.t0 + (prim.t1 - prim.t0) * (i + 1) / n));
            break;
        }
        default: break;   // unbounded lines and filled areas (their boundary comes apart)
        }
        return out_->size() < kMaxVectors;
    }

private:
    static constexpr size_t kMaxVectors = 200000;
    // The point is taken with w = 1 and the bottom row is ignored, so no perspective divide is
    // done.
    std::array<double, 3> Apply(const Vec3 &p) const {
        std::array<double, 3> q;
        for (int i = 0; i < 3; ++i) q[i] = m_[i][0] * p.x + m_[i][1] * p.y + m_[i][2] * p.z + m_[i][3];
        return q;
    }
    // colour -1: the inverted ink drag images are drawn in
    void Add(const Vec3 &a, const Vec3 &b) { out_->push_back({Apply(a), Apply(b), -1, 0}); }
    const sds_matrix &m_;
    std::vector<TempVector> *out_;
};

// Appends to out; sds_draggen clears its record before calling.
void DrawDragImage(const Database &db, const std::vector<ObjectId> &ids, const sds_matrix &m,
                   std::vector<TempVector> *out) {
    DragOutline outline(m, out);
    for (ObjectId id : ids)
        if (!Decompose(db, id, outline)) break;
}

}  // namespace

}  // namespace torvel

extern "C" {

// The rules wait for the next prompt call, which takes and clears them; a second sds_initget
// before that replaces the first.
int SDS_CALL sds_initget(int bits, const char *keywords) {
    Host &h = Host::Get();
    h.initget.bits = bits;
    h.initget.keywords = keywords ? keywords : "";
    h.initget.active = true;
    return RTNORM;
}

// An empty answer is RTNONE with an empty result; when the rules forbid it, the prompt is repeated
// without a complaint.
int SDS_CALL sds_getkword(const char *prompt, char *result) {
    InputRules rules = TakeRules();
    std::string p = prompt ? prompt : "";
    for (;;) {
        std::string answer;
        if (!ReadWord(p, &answer)) return RTCAN;
        p = "\n" + std::string(prompt ? prompt : "");
        std::string a = Trim(answer);
        if (IsCancel(a)) return RTCAN;
        if (a.empty()) {
            if (CheckNullInput(rules) != InputProblem::None) continue;
            if (result) result[0] = 0;
            return RTNONE;
        }
        auto kw = MatchKeywordOrText(rules, a);
        if (kw) {
            CopyAnswer(*kw, result);
            Host::Get().lastInput = *kw;
            return RTNORM;
        }
        Complain("\nInvalid option keyword.");
    }
}

// Copies whatever the last keyword answer stored; it is not cleared, so later calls return the
// same text until another keyword answer replaces it.
int SDS_CALL sds_getinput(char *result) {
    CopyOut(Host::Get().lastInput, result);
    return RTNORM;
}

// Any pending initget rules are thrown away. An empty answer is RTNORM with an empty result; the
// cancel check trims, so " ^C " cancels too.
int SDS_CALL sds_getstring(int spaces, const char *prompt, char *result) {
    TakeRules();
    std::string answer;
    // a text that may hold spaces takes the rest of the line; otherwise a
    // space ends the answer as Enter would
    bool read = spaces ? ReadAnswer(prompt ? prompt : "", &answer) : ReadWord(prompt ? prompt : "", &answer);
    if (!read) return RTCAN;
    if (IsCancel(Trim(answer))) return RTCAN;
    CopyAnswer(answer, result);
    return RTNORM;
}

// The value was range-checked to 16 bits, so the conversion to int is exact.
int SDS_CALL sds_getint(const char *prompt, int *result) {
    double v = 0;
    int r = GetValue(Want::Int, nullptr, prompt, &v);
    if (r == RTNORM && result) *result = int(v);
    return r;
}

int SDS_CALL sds_getreal(const char *prompt, sds_real *result) {
    double v = 0;
    int r = GetValue(Want::Real, nullptr, prompt, &v);
    if (r == RTNORM && result) *result = v;
    return r;
}

int SDS_CALL sds_getdist(const sds_point base, const char *prompt, sds_real *result) {
    double v = 0;
    int r = GetValue(Want::Dist, base, prompt, &v);
    if (r == RTNORM && result) *result = v;
    return r;
}

// base is still passed on, for the ortho rule on cursor picks.
int SDS_CALL sds_getpoint(const sds_point base, const char *prompt, sds_point result) {
    (void)base;
    double p[3] = {0, 0, 0};
    int r = GetValue(Want::Point, base, prompt, p);
    if (r == RTNORM)
        for (int i = 0; i < 3; ++i) result[i] = p[i];
    return r;
}

// base takes no part in a corner: Corner points are never held to the ortho axes.
int SDS_CALL sds_getcorner(const sds_point base, const char *prompt, sds_point result) {
    double p[3] = {0, 0, 0};
    int r = GetValue(Want::Corner, base, prompt, p);
    if (r == RTNORM)
        for (int i = 0; i < 3; ++i) result[i] = p[i];
    return r;
}

// RTERROR for a name that is not an entity, a null output, or an object CurveLength cannot
// measure.
int SDS_CALL sds_getlength(const sds_name ent, sds_real *length) {
    Host &h = Host::Get();
    ObjectId id = h.IdOf(ent);
    double len = 0;
    if (!id || !length || !CurveLength(h.Db(), id, &len)) return RTERROR;
    *length = len;
    return RTNORM;
}

// The pick point is searched in world coordinates, but the point returned to the caller is the one
// typed. A keyword or cancel leaves ent untouched; a miss sets the host's error number.
int SDS_CALL sds_entsel(const char *prompt, sds_name ent, sds_point pick) {
    Host &h = Host::Get();
    InputRules rules = TakeRules();
    double p[3];
    bool kw = false;
    int r = PickAt(prompt, "\nSelect object: ", p, rules, &kw);
    if (r != RTNORM) return r;
    double w[3];
    UcsToWorld(p, w);
    ObjectId id = PickEntity(h.Db(), CurrentSpace(), w, PickAperture(), SelectableFilter());
    if (!id) {
        h.SetErrno(kErrnoMissedPick);
        return RTERROR;
    }
    h.NameOf(id, ent);
    if (pick)
        for (int i = 0; i < 3; ++i) pick[i] = p[i];
    return RTNORM;
}

// Containers come back as a new RTENAME list in the order PickNested gives them; with none,
// *containers stays null. The matrix is copied row for row.
static int NestedPickAt(const double p[3], sds_name ent, sds_real matrix[4][4], struct sds_resbuf **containers) {
    Host &h = Host::Get();
    NestedPick np;
    double w[3];
    UcsToWorld(p, w);
    if (!PickNested(h.Db(), CurrentSpace(), w, PickAperture(), &np, SelectableFilter())) {
        h.SetErrno(kErrnoMissedPick);
        return RTERROR;
    }
    h.NameOf(np.entity, ent);
    if (matrix)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) matrix[i][j] = np.matrix[i][j];
    if (containers) {
        *containers = nullptr;
        sds_resbuf *tail = nullptr;
        for (ObjectId c : np.containers) {
            sds_resbuf *rb = sds_newrb(RTENAME);
            h.NameOf(c, rb->resval.rlname);
            if (tail) tail->rbnext = rb;
            else *containers = rb;
            tail = rb;
        }
    }
    return RTNORM;
}

// xform gets the transpose of the upper 4x3 part: rows 0-2 are the axis columns, row 3 the
// translation, so a translation (5,6,7) in the last column lands in xform[3].
int SDS_CALL sds_nentsel(const char *prompt, sds_name ent, sds_point pick, sds_point xform[4],
                         struct sds_resbuf **containers) {
    InputRules rules = TakeRules();
    double p[3];
    bool kw = false;
    if (containers) *containers = nullptr;
    int r = PickAt(prompt, "\nSelect object: ", p, rules, &kw);
    if (r != RTNORM) return r;
    sds_real m[4][4];
    r = NestedPickAt(p, ent, m, containers);
    if (r != RTNORM) return r;
    if (pick)
        for (int i = 0; i < 3; ++i) pick[i] = p[i];
    if (xform) {
        // four rows: the three axis columns and the translation, as points
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col) xform[row][col] = m[col][row];
    }
    return RTNORM;
}

// With pickflag and a point given, nothing is asked and the given point is used; pending initget
// rules are still consumed. The matrix goes back as the full 4x4, not transposed.
int SDS_CALL sds_nentselp(const char *prompt, sds_name ent, sds_point pick, int pickflag, sds_matrix xform,
                          struct sds_resbuf **containers) {
    Host &h = Host::Get();
    if (containers) *containers = nullptr;
    double p[3];
    if (pickflag && pick) {
        TakeRules();
        for (int i = 0; i < 3; ++i) p[i] = pick[i];
    } else {
        InputRules rules = TakeRules();
        bool kw = false;
        int r = PickAt(prompt, "\nSelect object: ", p, rules, &kw);
        if (r != RTNORM) return r;
        if (pick)
            for (int i = 0; i < 3; ++i) pick[i] = p[i];
    }
    (void)h;
    return NestedPickAt(p, ent, xform, containers);
}

// Whole lines are read so "move 1,2" stays together. Type codes: 5 for a move, 3 for a pick, 2 for
// a key, 11 for the right button; track is not used.
int SDS_CALL sds_grread(int track, int *type, struct sds_resbuf *result) {
    // cursor input from the console: "move x,y", "pick x,y", "key N", "rbutton"
    Host &h = Host::Get();
    (void)track;
    if (!type || !result) return RTERROR;
    for (;;) {
        std::string a;
        if (!ReadAnswer("", &a)) return RTCAN;
        a = Trim(a);
        if (IsCancel(a)) return RTCAN;
        std::string u = UpperAscii(a);
        double p[3];
        // MOVE is checked first; a bare "x,y" without a word counts as a pick and becomes
        // lastPoint.
        if (u.rfind("MOVE ", 0) == 0 && ParsePoint(a.substr(5), p)) {
            *type = 5;
            result->restype = RT3DPOINT;
            for (int i = 0; i < 3; ++i) result->resval.rpoint[i] = p[i];
            return RTNORM;
        }
        if ((u.rfind("PICK ", 0) == 0 && ParsePoint(a.substr(5), p)) || ParsePoint(a, p)) {
            *type = 3;
            result->restype = RT3DPOINT;
            for (int i = 0; i < 3; ++i) result->resval.rpoint[i] = p[i];
            h.lastPoint = {p[0], p[1], p[2]};
            return RTNORM;
        }
        // The number after "KEY " goes through atoi, so text that is not a number gives key 0.
        if (u.rfind("KEY ", 0) == 0) {
            *type = 2;
            result->restype = RTSHORT;
            result->resval.rint = short(std::atoi(a.c_str() + 4));
            return RTNORM;
        }
        if (u == "RBUTTON") {
            // the right button acts as Enter: an auxiliary button, number 0
            *type = 11;
            result->restype = RTSHORT;
            result->resval.rint = 0;
            return RTNORM;
        }
        // An empty line is the Enter key, code 13 (carriage return).
        if (a.empty()) {
            *type = 2;
            result->restype = RTSHORT;
            result->resval.rint = 13;
            return RTNORM;
        }
        h.Print("\nExpects move x,y / pick x,y / key N / rbutton");
    }
}

// Vectors are only recorded; a whole-drawing sds_redraw with mode 0 or 1 removes them.
int SDS_CALL sds_grdraw(const sds_point from, const sds_point to, int color, int highlight) {
    Host &h = Host::Get();
    if (!from || !to) return RTERROR;
    h.tempVectors.push_back({{from[0], from[1], from[2]}, {to[0], to[1], to[2]}, color, highlight});
    return RTNORM;
}

// The set's members are read before the prompt. The callback gets the typed point and an identity
// matrix once; if it answers other than RTNORM, dragImage stays empty. The result is the typed
// point, whatever the callback does to its copy.
int SDS_CALL sds_draggen(const sds_name ss, const char *prompt, int cursor, sds_dragfunc callback,
                         sds_point result) {
    (void)cursor;
    Host &h = Host::Get();
    SelectionSet *set = h.Set(ss);
    if (!set || !result) return RTERROR;
    std::vector<ObjectId> members = set->Members();
    // the console has no live cursor: the typed point is the drag's end
    double p[3];
    int r = GetValue(Want::Point, nullptr, prompt, p);
    if (r != RTNORM) return r;
    h.dragImage.clear();
    sds_matrix m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    sds_point pt = {p[0], p[1], p[2]};
    if (!callback || callback(pt, m) == RTNORM) DrawDragImage(h.Db(), members, m, &h.dragImage);
    for (int i = 0; i < 3; ++i) result[i] = p[i];
    return RTNORM;
}

// A null or all-zero name means the whole drawing, where modes 0 to 4 are accepted and only 0 and
// 1 clear the sds_grdraw vectors; a single entity takes modes 1 to 4.
int SDS_CALL sds_redraw(const sds_name ent, int mode) {
    Host &h = Host::Get();
    if (!ent || (ent[0] == 0 && ent[1] == 0)) {
        if (mode < 0 || mode > 4) return RTERROR;
        if (mode == 0 || mode == 1) h.tempVectors.clear();
        return RTNORM;
    }
    ObjectId id = h.IdOf(ent);
    if (!id || mode < 1 || mode > 4) return RTERROR;
    switch (mode) {
    case 1: h.undrawn.erase(id); break;
    case 2: h.undrawn.insert(id); break;
    case 3: h.highlighted.insert(id); break;
    case 4: h.highlighted.erase(id); break;
    }
    return RTNORM;
}

int SDS_CALL sds_prompt(const char *text) {
    if (text) Host::Get().Print(text);
    return RTNORM;
}

// The first pass only measures, on a copy, because a va_list cannot be read twice; the buffer gets
// one extra byte for vsnprintf's terminator, cut off afterwards.
int SDS_CALL sds_printf(const char *format, ...) {
    if (!format) return RTERROR;
    va_list ap;
    va_start(ap, format);
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        va_end(ap);
        return RTERROR;
    }
    std::string s(size_t(n) + 1, '\0');
    std::vsnprintf(&s[0], s.size(), format, ap);
    va_end(ap);
    s.resize(size_t(n));
    Host::Get().Print(s);
    return RTNORM;
}

// There is no dialog: the alert is printed on its own lines with a marker.
int SDS_CALL sds_alert(const char *text) {
    Host::Get().Print(std::string("\n[alert] ") + (text ? text : "") + "\n");
    return RTNORM;
}

// With no separate text and graphics screens, both switches do nothing and succeed.
int SDS_CALL sds_textscr(void) { return RTNORM; }
int SDS_CALL sds_graphscr(void) { return RTNORM; }

}  // extern "C"
