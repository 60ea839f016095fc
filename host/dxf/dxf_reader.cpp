#include "dxf/dxf_reader.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <deque>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/drawing_text.h"
#include "database/empty_drawing.h"
#include "database/file_names.h"
#include "database/text_codec.h"
#include "dxf/dxf_pairs.h"
#include "dxf/entity_schema.h"

namespace torvel {

extern const unsigned char kSampleDrawing[];
extern const std::size_t kSampleDrawingSize;

namespace {

std::string_view TrimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

std::string Trim(const std::string &s) { return std::string(TrimView(s)); }

// Most numbers of a drawing are short decimals ("12.5", "-0.25"): with at
// most 15 digits the digits are exact as a double, and so is a power of ten
// up to 10^22, so one division rounds the number correctly. That needs
// arithmetic in double precision itself: where it runs in a wider one (the
// x87 unit of 32-bit x86 builds) the result would be rounded twice, so every
// number goes to from_chars there. False for any other form (exponents, long
// numbers), which from_chars then reads.
bool ParseShortDecimal(const char *b, const char *e, double *out) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
    static const double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = b < e && *b == '-';
    if (negative) ++b;
    uint64_t digits = 0;
    int count = 0, decimals = -1;   // -1: no point yet
    for (; b < e; ++b) {
        if (*b >= '0' && *b <= '9') {
            if (++count > 15) return false;
            digits = digits * 10 + uint64_t(*b - '0');
            if (decimals >= 0) ++decimals;
        } else if (*b == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (count == 0) return false;
    double v = double(digits);
    if (decimals > 0) v /= kPowersOfTen[decimals];
    *out = negative ? -v : v;
    return true;
#else
    (void)b, (void)e, (void)out;
    return false;
#endif
}

bool ParseReal(std::string_view text, double *out) {
    std::string_view t = TrimView(text);
    const char *b = t.data(), *e = b + t.size();
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    if (ParseShortDecimal(b, e, out)) return true;
    double v = 0;
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool ParseInt(std::string_view text, int64_t *out) {
    std::string_view t = TrimView(text);
    const char *b = t.data(), *e = b + t.size();
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    int64_t v = 0;
    auto r = std::from_chars(b, e, v);
    if (r.ec == std::errc() && r.ptr == e) {
        *out = v;
        return true;
    }
    // some writers put integers as reals ("1.0")
    double d = 0;
    if (!ParseReal(t, &d) || d != std::floor(d) || std::fabs(d) > 9.0e18) return false;
    *out = int64_t(d);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct RawObject {
    std::string type;
    GroupList groups;
    GroupList xdata;
    size_t line = 0;       // of the "0 TYPE" pair
    uint64_t handle = 0;   // 0: none in the file
};

// Objects as read: a deque, so that they are never moved to a larger list.
using RawList = std::deque<RawObject>;

// Entities and objects are the bulk of a drawing: they go to the drawing as
// they are read (staged, without a handle or a place yet), so that a big
// drawing is never held twice. A run of them is a range of object ids.
struct IdRange {
    ObjectId first = 0, end = 0;   // end: one past the last
};

struct RawTable {
    RawObject table;
    std::string name;
    RawList records;
};

// Types the reader looks for in every entity: one pointer compare each.
struct SequenceTypes {
    TypeName polyline{"POLYLINE"}, insert{"INSERT"}, vertex{"VERTEX"}, attrib{"ATTRIB"}, seqend{"SEQEND"};
};
const SequenceTypes &Types() {
    static const SequenceTypes types;
    return types;
}

// The parts that follow an entity of this type, up to their SEQEND: VERTEX
// after a POLYLINE, ATTRIB after an INSERT that says it has attributes; an
// empty name for other types.
TypeName PartType(TypeName type, const GroupList &groups) {
    const SequenceTypes &t = Types();
    if (type == t.polyline) return t.vertex;
    if (type == t.insert && GroupInt(groups, 66)) return t.attrib;
    return TypeName();
}

// Follows the entities of a list as they are read: a part (VERTEX, ATTRIB,
// SEQEND) outside its sequence is an error of the file.
class SequenceCheck {
public:
    bool Next(TypeName type, const GroupList &groups) {
        const SequenceTypes &t = Types();
        if (!part_.empty() && type == part_) return true;
        if (!part_.empty() && type == t.seqend) {
            part_ = TypeName();
            return true;
        }
        if (type == t.vertex || type == t.attrib || type == t.seqend) return false;
        part_ = PartType(type, groups);
        return true;
    }

private:
    TypeName part_;   // the parts that may come now
};

struct RawBlock {
    RawObject begin, end;
    IdRange entities;
};

struct RawHeaderVar {
    std::string name;
    GroupList groups;
    size_t line = 0;
};

struct RawDrawing {
    std::vector<RawHeaderVar> header;
    std::vector<RawTable> tables;
    std::vector<RawBlock> blocks;
    std::vector<IdRange> entities;   // of the ENTITIES sections
    std::vector<IdRange> objects;    // of the OBJECTS sections
    std::vector<std::pair<std::string, GroupList>> extra;
    bool binary = false;   // places are byte offsets, not lines
    // where each staged object was read, by id - firstStaged (until its handle is known)
    std::vector<size_t> stagedLines;
    ObjectId firstStaged = 0;
    size_t LineOf(ObjectId id) const {
        return id >= firstStaged && id - firstStaged < stagedLines.size() ? stagedLines[id - firstStaged] : 0;
    }
};

struct Pair {
    int code = 0;
    std::string value;
    size_t line = 0;
};

class Parser {
public:
    bool nonPlainText = false;   // a text read holds a byte past ASCII or a backslash
    Parser(std::istream &in, Database &db) : src_(in), db_(db) {}
    bool Parse(RawDrawing *out);
    std::string error;

private:
    bool Fail(size_t where, const std::string &msg) {
        if (error.empty()) error = src_.Place(where) + ": " + msg;
        return false;
    }
    // Next pair; false at the end of the input or on an error (error set).
    bool Next(Pair *p);
    void Push(Pair &p) { std::swap(pushed_, p); hasPushed_ = true; }
    bool NextOrFail(Pair *p, const std::string &where);
    bool ToGroup(const Pair &p, Group *g);
    bool ReadBody(const std::string &type, GroupList *groups, GroupList *xdata);
    bool ReadBody(const std::string &type, size_t line, RawObject *obj);
    bool Stage(Section section, const std::string &type, size_t line, RawDrawing *d, IdRange *run,
               SequenceCheck *sequence);
    bool ReadHeader(RawDrawing *d);
    bool ReadTables(RawDrawing *d);
    bool ReadBlocks(RawDrawing *d);
    bool ReadObjects(RawDrawing *d, const std::string &section);
    bool ReadRaw(GroupList *list, const std::string &section);
    bool ParseSections(RawDrawing *d);

    PairSource src_;
    Database &db_;
    GroupList scratch_;   // the groups of the object being read: its list is then made to size
    GroupList xscratch_;  // and its extended data
    SequenceCheck entitySequence_;   // of the ENTITIES sections, one list
    std::unordered_map<std::string, TypeName> types_;   // the types met so far
    Pair pushed_;
    bool hasPushed_ = false;
};

bool Parser::Next(Pair *p) {
    if (hasPushed_) {
        *p = std::move(pushed_);
        hasPushed_ = false;
        return true;
    }
    if (src_.Next(&p->code, &p->value, &p->line)) return true;
    if (!src_.error().empty() && error.empty()) error = src_.error();
    return false;
}

bool Parser::NextOrFail(Pair *p, const std::string &where) {
    if (Next(p)) return true;
    return Fail(src_.Here(), "unexpected end of file in " + where);
}

// g is a new group.
bool Parser::ToGroup(const Pair &p, Group *g) {
    g->code = p.code;
    g->kind = KindOfCode(p.code);
    auto bad = [&](const char *what) {
        return Fail(p.line, std::string(what) + " \"" + Trim(p.value).substr(0, 40) + "\" for group " + std::to_string(p.code));
    };
    if (IsPointCode(p.code)) {
        double x = 0, y = 0, z = 0;
        if (!ParseReal(p.value, &x)) return bad("bad number");
        Pair q;
        if (!Next(&q)) {
            if (!error.empty()) return false;
            g->real = x;  // the end of the input: the caller reports it
            return true;
        }
        if (q.code != p.code + 10) {
            Push(q);
            g->real = x;   // a lone coordinate stays a real
            return true;
        }
        if (!ParseReal(q.value, &y)) return Fail(q.line, "bad number \"" + Trim(q.value).substr(0, 40) + "\"");
        Pair r;
        bool hasZ = false;
        if (Next(&r)) {
            if (r.code == p.code + 20) {
                if (!ParseReal(r.value, &z)) return Fail(r.line, "bad number \"" + Trim(r.value).substr(0, 40) + "\"");
                hasZ = true;
            } else {
                Push(r);
            }
        } else if (!error.empty()) {
            return false;
        }
        g->kind = ValueKind::Point;
        g->point = {x, y, z};
        g->fileDims = hasZ ? 3 : 2;
        return true;
    }
    switch (g->kind) {
    case ValueKind::Real:
        if (!ParseReal(p.value, &g->real)) return bad("bad number");
        break;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        if (!ParseInt(p.value, &g->integer)) return bad("bad integer");
        break;
    case ValueKind::Handle:
        g->SetText(TrimView(p.value));
        // an empty pointer is no object; an empty own handle (5, 105) stays
        // empty for the handle check, which gives the object a new one
        if (g->Text().empty() && p.code != 5 && p.code != 105) g->SetText("0");
        break;
    case ValueKind::Binary: {
        std::string t = Trim(p.value);
        if (t.size() % 2) return bad("bad binary data");
        std::string bytes;
        bytes.reserve(t.size() / 2);
        for (size_t i = 0; i < t.size(); i += 2) {
            int hi = HexDigit(t[i]), lo = HexDigit(t[i + 1]);
            if (hi < 0 || lo < 0) return bad("bad binary data");
            bytes += char(hi * 16 + lo);
        }
        g->SetText(bytes);
        break;
    }
    default:
        g->kind = ValueKind::String;
        g->SetText(p.value);
        if (!nonPlainText && !PlainAscii(p.value)) nonPlainText = true;
    }
    return true;
}

bool Parser::ReadBody(const std::string &type, size_t line, RawObject *obj) {
    obj->type = type;
    obj->line = line;
    return ReadBody(type, &obj->groups, &obj->xdata);
}

// An entity (with the check of its list's sequences) or a non-graphical object.
bool Parser::Stage(Section section, const std::string &type, size_t line, RawDrawing *d, IdRange *run,
                   SequenceCheck *sequence) {
    GroupList groups, xdata;
    if (!ReadBody(type, &groups, &xdata)) return false;
    auto known = types_.find(type);
    TypeName name = known != types_.end() ? known->second : types_.emplace(type, TypeName(type)).first->second;
    if (sequence && !sequence->Next(name, groups)) return Fail(line, type + " outside a POLYLINE or INSERT");
    ObjectId id = db_.StageObject(section, name, std::move(groups), std::move(xdata));
    if (d->stagedLines.empty()) d->firstStaged = id;
    d->stagedLines.push_back(line);
    // nothing else is made while the file is read: a run's ids follow on
    if (!run->first) run->first = id;
    run->end = id + 1;
    return true;
}

// The groups of one object, up to the next group 0 (left unread).
bool Parser::ReadBody(const std::string &type, GroupList *groups, GroupList *xdata) {
    bool inXData = false;
    bool plainData = false;   // inside an XRECORD's data 102 is a value, not a bracket
    size_t open102 = 0;   // line of an open 102 "{NAME" block
    const bool xrecord = type == "XRECORD";
    scratch_.clear();
    xscratch_.clear();
    Pair p;
    for (;;) {
        if (!Next(&p)) {
            if (!error.empty()) return false;
            return Fail(src_.Here(), "unexpected end of file in " + type);
        }
        if (p.code == 0) {
            if (open102) return Fail(open102, "102 group \"{\" without its \"}\" in " + type);
            Push(p);
            // one allocation each, of the size the object keeps
            groups->reserve(scratch_.size());
            for (Group &g : scratch_) groups->push_back(std::move(g));
            if (!xscratch_.empty()) {
                xdata->reserve(xscratch_.size());
                for (Group &g : xscratch_) xdata->push_back(std::move(g));
            }
            return true;
        }
        if (p.code == 999) continue;  // comment
        Group g;
        if (!ToGroup(p, &g)) return false;
        if (p.code == 100 && xrecord && !open102 && TrimView(p.value) == "AcDbXrecord") plainData = true;
        if (p.code == 102 && !inXData && !plainData) {
            // application groups: "{NAME" ... "}", not nested
            bool opens = !g.Text().empty() && g.Text()[0] == '{';
            if (open102 ? g.Text() != "}" : !opens && g.Text() == "}")
                return Fail(p.line, "misplaced 102 group \"" + g.TextString().substr(0, 40) + "\"");
            open102 = opens ? p.line : 0;
        }
        if (p.code == 1001) inXData = true;
        (inXData ? xscratch_ : scratch_).push_back(std::move(g));
    }
}

bool Parser::ReadHeader(RawDrawing *d) {
    Pair p;
    for (;;) {
        if (!NextOrFail(&p, "HEADER (no ENDSEC)")) return false;
        if (p.code == 0) {
            if (Trim(p.value) == "ENDSEC") return true;
            return Fail(p.line, "unexpected \"" + Trim(p.value).substr(0, 40) + "\" in HEADER (no ENDSEC)");
        }
        if (p.code == 999) continue;
        if (p.code == 9) {
            RawHeaderVar v;
            v.name = UpperAscii(Trim(p.value));
            v.line = p.line;
            d->header.push_back(std::move(v));
            continue;
        }
        Group g;
        if (!ToGroup(p, &g)) return false;
        if (!d->header.empty()) d->header.back().groups.push_back(std::move(g));
    }
}

bool Parser::ReadTables(RawDrawing *d) {
    Pair p;
    for (;;) {
        if (!NextOrFail(&p, "TABLES (no ENDSEC)")) return false;
        if (p.code == 999) continue;
        std::string v = UpperAscii(Trim(p.value));
        if (p.code != 0 || (v != "TABLE" && v != "ENDSEC"))
            return Fail(p.line, "expected TABLE or ENDSEC in TABLES");
        if (v == "ENDSEC") return true;
        RawTable t;
        if (!ReadBody("TABLE", p.line, &t.table)) return false;
        t.name = UpperAscii(Trim(GroupString(t.table.groups, 2)));
        if (t.name.empty()) return Fail(p.line, "table without a name");
        for (;;) {
            if (!NextOrFail(&p, "table " + t.name + " (no ENDTAB)")) return false;
            std::string type = UpperAscii(Trim(p.value));
            if (type == "ENDTAB") {
                RawObject end;
                if (!ReadBody("ENDTAB", p.line, &end)) return false;
                break;
            }
            if (type == "ENDSEC" || type == "TABLE" || type == "EOF" || type.empty())
                return Fail(p.line, "table " + t.name + " has no ENDTAB");
            RawObject rec;
            if (!ReadBody(type, p.line, &rec)) return false;
            t.records.push_back(std::move(rec));
        }
        d->tables.push_back(std::move(t));
    }
}

bool Parser::ReadBlocks(RawDrawing *d) {
    Pair p;
    for (;;) {
        if (!NextOrFail(&p, "BLOCKS (no ENDSEC)")) return false;
        if (p.code == 999) continue;
        std::string v = UpperAscii(Trim(p.value));
        if (p.code != 0 || (v != "BLOCK" && v != "ENDSEC")) return Fail(p.line, "expected BLOCK or ENDSEC in BLOCKS");
        if (v == "ENDSEC") return true;
        RawBlock b;
        SequenceCheck sequence;
        if (!ReadBody("BLOCK", p.line, &b.begin)) return false;
        std::string name = GroupString(b.begin.groups, 2);
        for (;;) {
            if (!NextOrFail(&p, "block \"" + name + "\" (no ENDBLK)")) return false;
            std::string type = UpperAscii(Trim(p.value));
            if (type == "ENDBLK") {
                if (!ReadBody("ENDBLK", p.line, &b.end)) return false;
                break;
            }
            if (type == "ENDSEC" || type == "BLOCK" || type == "EOF" || type.empty())
                return Fail(p.line, "block \"" + name + "\" has no ENDBLK");
            if (!Stage(Section::Entity, type, p.line, d, &b.entities, &sequence)) return false;
        }
        d->blocks.push_back(std::move(b));
    }
}

bool Parser::ReadObjects(RawDrawing *d, const std::string &section) {
    const bool entities = section == "ENTITIES";
    IdRange &run = (entities ? d->entities : d->objects).emplace_back();
    Pair p;
    for (;;) {
        if (!NextOrFail(&p, section + " (no ENDSEC)")) return false;
        if (p.code == 999) continue;
        std::string type = UpperAscii(Trim(p.value));
        if (p.code != 0) return Fail(p.line, "expected an object in " + section);
        if (type == "ENDSEC") return true;
        if (type.empty() || type == "SECTION" || type == "EOF")
            return Fail(p.line, "unexpected \"" + type + "\" in " + section + " (no ENDSEC)");
        if (!Stage(entities ? Section::Entity : Section::Object, type, p.line, d, &run,
                   entities ? &entitySequence_ : nullptr))
            return false;
    }
}

bool Parser::ReadRaw(GroupList *list, const std::string &section) {
    Pair p;
    for (;;) {
        if (!NextOrFail(&p, section + " (no ENDSEC)")) return false;
        if (p.code == 0) {
            std::string v = Trim(p.value);
            if (v == "ENDSEC") return true;
            if (v == "SECTION" || v == "EOF") return Fail(p.line, "section " + section + " has no ENDSEC");
        }
        list->push_back(Group::Str(p.code, p.value));
    }
}

bool Parser::Parse(RawDrawing *d) {
    bool ok = ParseSections(d);
    d->binary = src_.binary();
    return ok;
}

bool Parser::ParseSections(RawDrawing *d) {
    bool sawSection = false;
    Pair p;
    for (;;) {
        if (!Next(&p)) {
            if (!error.empty()) return false;
            if (!sawSection)
                return Fail(src_.binary() ? src_.Here() : src_.Here() + 1, "not a drawing-exchange file (no SECTION)");
            return true;  // a missing EOF marker is forgiven
        }
        if (p.code == 999) continue;
        std::string v = Trim(p.value);
        if (p.code == 0 && v == "EOF") return true;
        if (p.code != 0 || v != "SECTION") return Fail(p.line, "expected SECTION or EOF");
        sawSection = true;
        Pair name;
        if (!NextOrFail(&name, "SECTION")) return false;
        if (name.code != 2) return Fail(name.line, "SECTION without a name");
        std::string n = UpperAscii(Trim(name.value));
        bool ok;
        if (n == "HEADER") ok = ReadHeader(d);
        else if (n == "TABLES") ok = ReadTables(d);
        else if (n == "BLOCKS") ok = ReadBlocks(d);
        else if (n == "ENTITIES" || n == "OBJECTS") ok = ReadObjects(d, n);
        else {
            d->extra.emplace_back(n, GroupList());
            ok = ReadRaw(&d->extra.back().second, n);
        }
        if (!ok) return false;
    }
}

// ---------------------------------------------------------------- building

class Builder {
public:
    Builder(RawDrawing &raw, Database &db) : raw_(raw), db_(db) {}
    bool Build();
    std::string error;
    std::vector<std::string> warnings;

private:
    bool Fail(size_t where, const std::string &msg) {
        if (error.empty()) error = (raw_.binary ? "byte " : "line ") + std::to_string(where) + ": " + msg;
        return false;
    }
    template <class Visit> bool ForEachFileObject(Visit visit);
    bool CollectHandles();
    bool BuildTables();
    bool BuildBlocks();
    void AddEntities(const std::vector<IdRange> &runs, ObjectId block);
    ObjectId AddOne(ObjectId staged, ObjectId block, ObjectId owner);
    void Prepare(const std::string &type, GroupList &groups);
    void AddMissingLayers();
    void ResolveDuplicateReferences();
    void RepairLayouts();

    RawDrawing &raw_;
    Database &db_;
    bool legacy_ = false;
    std::vector<uint64_t> fileHandles_;              // sorted, while they are needed
    std::vector<uint64_t *> renew_;                   // handles of objects that get a new one
    std::vector<std::pair<uint64_t, uint64_t>> renamed_;   // duplicated handle -> new handle
    size_t emptyHandles_ = 0;
    uint64_t maxHandle_ = 0;
};

// Sorts a list made of a few rising runs, as a file's handles are (each
// table, the entities, the objects), by merging the runs pairwise; a list
// of many runs gets a plain sort.
void SortRisingRuns(std::vector<uint64_t> &v) {
    std::vector<size_t> bounds = {0};
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] < v[i - 1]) bounds.push_back(i);
    if (bounds.size() > 256) {
        std::sort(v.begin(), v.end());
        return;
    }
    bounds.push_back(v.size());
    while (bounds.size() > 2) {
        std::vector<size_t> merged;
        size_t i = 0;
        for (; i + 2 < bounds.size(); i += 2) {
            std::inplace_merge(v.begin() + long(bounds[i]), v.begin() + long(bounds[i + 1]), v.begin() + long(bounds[i + 2]));
            merged.push_back(bounds[i]);
        }
        if (i + 1 < bounds.size()) merged.push_back(bounds[i]);   // a run without a partner
        merged.push_back(v.size());
        bounds = std::move(merged);
    }
}

// Calls visit(type, groups, line, handle) for every object of the file in
// file order; false when a visit is.
template <class Visit> bool Builder::ForEachFileObject(Visit visit) {
    auto raw = [&](RawObject &o) { return visit(o.type, o.groups, o.line, o.handle); };
    auto staged = [&](IdRange run) {
        for (ObjectId id = run.first; id < run.end; ++id) {
            DbObject *o = db_.Get(id);
            if (!visit(o->type.str(), o->groups, raw_.LineOf(id), o->handle)) return false;
        }
        return true;
    };
    for (RawTable &t : raw_.tables) {
        if (!raw(t.table)) return false;
        for (RawObject &r : t.records)
            if (!raw(r)) return false;
    }
    for (RawBlock &b : raw_.blocks)
        if (!raw(b.begin) || !raw(b.end) || !staged(b.entities)) return false;
    for (IdRange run : raw_.entities)
        if (!staged(run)) return false;
    for (IdRange run : raw_.objects)
        if (!staged(run)) return false;
    return true;
}

// Reads the objects' own handles. An empty one is renewed, and so is the
// later of two objects with one handle; handles made while building come
// after every handle of the file.
bool Builder::CollectHandles() {
    bool rising = true;   // files list their handles mostly in rising order: nothing to sort then
    bool check = ForEachFileObject([&](const std::string &type, GroupList &groups, size_t line, uint64_t &handle) {
        int own = OwnHandleIndex(type, groups);
        if (own < 0) return true;
        std::string_view text = groups[size_t(own)].Text();
        if (text.empty()) {
            // some writers leave the handle empty: the object gets a new one
            ++emptyHandles_;
            return true;
        }
        if (!HexToHandle(text, &handle) || handle == 0)
            return Fail(line, type + " has an invalid handle \"" + std::string(text.substr(0, 40)) + "\"");
        rising = rising && handle > maxHandle_;
        maxHandle_ = std::max(maxHandle_, handle);
        return true;
    });
    if (!check) return false;
    std::vector<size_t>().swap(raw_.stagedLines);   // no error has a line after this
    std::unordered_set<uint64_t> shared;   // handles of more than one object
    if (!rising || maxHandle_ == UINT64_MAX) {
        // every handle of the file, sorted: the shared ones, and the ones
        // that new objects must pass over when no handle is left above them
        std::vector<uint64_t> &handles = fileHandles_;
        ForEachFileObject([&](const std::string &, GroupList &, size_t, uint64_t &handle) {
            if (handle) handles.push_back(handle);
            return true;
        });
        SortRisingRuns(handles);
        for (size_t i = 1; i < handles.size(); ++i)
            if (handles[i] == handles[i - 1]) shared.insert(handles[i]);
    }
    if (emptyHandles_ || !shared.empty()) {
        std::unordered_set<uint64_t> met;
        ForEachFileObject([&](const std::string &type, GroupList &groups, size_t, uint64_t &handle) {
            int own = OwnHandleIndex(type, groups);
            if (own < 0) return true;
            if (groups[size_t(own)].Text().empty() || (shared.count(handle) && !met.insert(handle).second))
                renew_.push_back(&handle);   // a shared handle stays until the new one comes
            return true;
        });
    }
    uint64_t seed = 0;
    for (const RawHeaderVar &v : raw_.header) {
        if (v.name != "$HANDSEED") continue;
        const Group *g = FindGroup(v.groups, 5);
        if (g && !HexToHandle(g->Text(), &seed))
            return Fail(v.line, "invalid $HANDSEED \"" + g->TextString().substr(0, 40) + "\"");
    }
    // handles made while building (and the new ones below) come after every
    // handle of the file; when the file holds the highest handle there is,
    // they fill gaps that no object of the file uses
    db_.SetNextHandle(seed);
    if (maxHandle_ == UINT64_MAX) {
        db_.SetNextHandle(UINT64_MAX);
        db_.AllocateHandle();   // marks the space above as used up
        db_.reservedHandle = [this](uint64_t h) {
            return std::binary_search(fileHandles_.begin(), fileHandles_.end(), h);
        };
    } else {
        db_.SetNextHandle(maxHandle_ + 1);
        std::vector<uint64_t>().swap(fileHandles_);
    }
    for (uint64_t *handle : renew_) {
        uint64_t fresh = db_.AllocateHandle();
        if (*handle) renamed_.emplace_back(*handle, fresh);
        *handle = fresh;
    }
    if (emptyHandles_)
        warnings.push_back(std::to_string(emptyHandles_) + (emptyHandles_ == 1 ? " object had" : " objects had") +
                           " an empty handle and got a new one");
    if (!renamed_.empty())
        warnings.push_back(std::to_string(renamed_.size()) +
                           (renamed_.size() == 1 ? " object had the handle of an earlier object"
                                                 : " objects had the handle of an earlier object") +
                           " and got a new one");
    return true;
}

// References to a handle that two objects had: each goes to the object that
// points back at the referring one (an owner and the object it lists); a
// reference that cannot be told apart stays with the first object.
void Builder::ResolveDuplicateReferences() {
    if (renamed_.empty()) return;
    std::unordered_map<uint64_t, std::vector<ObjectId>> holders;   // shared handle -> its objects
    for (const auto &r : renamed_) {
        std::vector<ObjectId> &h = holders[r.first];
        if (h.empty()) h.push_back(db_.ByHandle(r.first));
        h.push_back(db_.ByHandle(r.second));
    }
    auto isReference = [](const Group &g) { return g.kind == ValueKind::Handle && g.code != 5 && g.code != 105; };
    auto pointsAt = [&](const DbObject &o, uint64_t target) {
        for (const GroupList *list : {&o.groups, &o.xdata.Groups()})
            for (const Group &g : *list) {
                uint64_t v = 0;
                if (isReference(g) && HexToHandle(g.Text(), &v) && v == target) return true;
            }
        return false;
    };
    for (ObjectId id = 1; id <= db_.ObjectCount(); ++id) {
        DbObject *o = db_.Get(id);
        GroupList noXData;   // not made for an object without any
        for (GroupList *list : {&o->groups, o->xdata.empty() ? &noXData : &o->xdata.Edit()})
            for (Group &g : *list) {
                uint64_t v = 0;
                if (!isReference(g) || !HexToHandle(g.Text(), &v)) continue;
                auto it = holders.find(v);
                if (it == holders.end()) continue;
                ObjectId pick = 0;
                int matches = 0;
                for (ObjectId h : it->second) {
                    const DbObject *holder = db_.Get(h);
                    if (holder && h != id && pointsAt(*holder, o->handle)) {
                        pick = h;
                        ++matches;
                    }
                }
                if (matches == 1) g.SetText(HandleToHex(db_.Get(pick)->handle));
            }
    }
}

// Brings an R12 entity to the R2000 shape (subclass markers).
void Builder::Prepare(const std::string &type, GroupList &groups) {
    if (legacy_) NormalizeEntity(type, groups);
}

// Sets the owner group where the database expects it: after the handle and
// any 102 reactor blocks.
void SetOwnerGroup(GroupList &groups, const std::string &hex) {
    size_t pos = 0;
    while (pos < groups.size() && (groups[pos].code == 5 || groups[pos].code == 105)) ++pos;
    while (pos < groups.size() && groups[pos].code == 102 && !groups[pos].Text().empty() && groups[pos].Text()[0] == '{') {
        while (pos < groups.size() && !(groups[pos].code == 102 && groups[pos].Text() == "}")) ++pos;
        if (pos < groups.size()) ++pos;
    }
    if (pos < groups.size() && groups[pos].code == 330) groups[pos].SetText(hex);
    else groups.insert(groups.begin() + long(pos), Group::Hnd(330, hex));
}

bool Builder::BuildTables() {
    for (RawTable &t : raw_.tables) {
        bool known = false;
        for (const std::string &n : Database::TableNames()) known = known || n == t.name;
        if (!known) return Fail(t.table.line, "unknown table \"" + t.name + "\"");
        if (db_.Table(t.name)) return Fail(t.table.line, "table " + t.name + " appears twice");
        SymbolTable &table = db_.EnsureTable(t.name, t.table.handle);
        DbObject *obj = db_.Get(table.table);
        GroupList g = std::move(t.table.groups);
        if (legacy_) {
            GroupList up = {Group::Str(2, t.name), Group::Hnd(5, HandleToHex(obj->handle)), Group::Hnd(330, "0"),
                            Group::Str(100, "AcDbSymbolTable"), Group::Int(70, GroupInt(g, 70))};
            if (t.name == "DIMSTYLE") {
                up.push_back(Group::Str(100, "AcDbDimStyleTable"));
                up.push_back(Group::Int(71, 0));
            }
            g = std::move(up);
        } else {
            // name, handle and owner first, the way the writer puts them
            const Group *owner = FindGroup(g, 330);
            GroupList up = {Group::Str(2, t.name), Group::Hnd(5, HandleToHex(obj->handle)),
                            Group::Hnd(330, owner && !owner->Text().empty() ? owner->TextString() : "0")};
            for (Group &x : g)
                if (x.code != 2 && x.code != 5 && x.code != 330) up.push_back(std::move(x));
            g = std::move(up);
        }
        obj->groups = std::move(g);
        obj->xdata = std::move(t.table.xdata);
        for (RawObject &r : t.records) {
            if (r.type != t.name) return Fail(r.line, r.type + " record in table " + t.name);
            if (legacy_) {
                if (r.type == "DIMSTYLE") {
                    // R12 keeps arrow block names in 5, 6 and 7; later versions use handles
                    GroupList kept;
                    for (Group &x : r.groups)
                        if (x.code != 5 && x.code != 6 && x.code != 7) kept.push_back(std::move(x));
                    r.groups = std::move(kept);
                }
                if (r.type == "LTYPE") {
                    // each dash length is followed by its element type since R13
                    GroupList withTypes;
                    for (size_t i = 0; i < r.groups.size(); ++i) {
                        withTypes.push_back(std::move(r.groups[i]));
                        if (withTypes.back().code == 49 && (i + 1 == r.groups.size() || r.groups[i + 1].code != 74))
                            withTypes.push_back(Group::Int(74, 0));
                    }
                    r.groups = std::move(withTypes);
                }
                NormalizeRecord(r.type, r.groups);
            }
            ObjectId id = db_.AddRecord(t.name, std::move(r.groups), r.handle);
            db_.Get(id)->xdata = std::move(r.xdata);
        }
    }
    EnsureTables(db_);
    return true;
}

ObjectId Builder::AddOne(ObjectId staged, ObjectId block, ObjectId owner) {
    DbObject *o = db_.Get(staged);
    Prepare(o->type, o->groups);
    if (block == db_.PaperSpace() && !FindGroup(o->groups, 67)) {
        // the paper-space flag, where the writer would put it
        auto at = o->groups.end();
        for (auto it = o->groups.begin(); it != o->groups.end(); ++it)
            if (it->code == 100 && it->Text() == "AcDbEntity") { at = it + 1; break; }
        o->groups.insert(at, Group::Int(67, 1));
    }
    db_.PlaceEntity(staged, block, owner, o->handle);
    return staged;
}

static bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Places the staged entities of `runs` in file order, each sequence
// (POLYLINE and its VERTEXes, INSERT and its ATTRIBs) under its parent.
void Builder::AddEntities(const std::vector<IdRange> &runs, ObjectId block) {
    ObjectId model = db_.ModelSpace(), paper = db_.PaperSpace();
    const DbObject *paperRecord = db_.Get(paper);
    const std::string paperHex = paperRecord ? HandleToHex(paperRecord->handle) : "";
    size_t count = 0;
    for (IdRange run : runs) count += run.end - run.first;
    db_.ReserveHandles(count);
    if (BlockDef *def = db_.Block(block ? block : model)) def->entities.reserve(def->entities.size() + count);
    size_t r = 0;
    ObjectId cur = runs.empty() ? 0 : runs[0].first;
    auto front = [&]() -> DbObject * {   // the next entity to place, or null
        while (r < runs.size() && cur >= runs[r].end)
            if (++r < runs.size()) cur = runs[r].first;
        return r < runs.size() ? db_.Get(cur) : nullptr;
    };
    auto addFront = [&](ObjectId target, ObjectId owner) { return AddOne(cur++, target, owner); };
    // the reader saw that every part is in its sequence
    while (DbObject *e = front()) {
        ObjectId target = block;
        if (!target) {
            const Group *owner = FindGroup(e->groups, 330);
            bool onPaper = GroupInt(e->groups, 67) == 1 || (owner && !paperHex.empty() && EqualNoCaseAscii(owner->Text(), paperHex));
            target = onPaper && paper ? paper : model;
        }
        const TypeName sub = PartType(e->type, e->groups);
        if (sub.empty()) {
            addFront(target, 0);
            continue;
        }
        std::string layer = GroupString(e->groups, 8, "0");
        ObjectId parent = addFront(target, 0);
        DbObject *next = front();
        for (; next && next->type == sub; next = front()) addFront(target, parent);
        if (next && next->type == Types().seqend) {
            addFront(target, parent);
        } else {
            // a sequence without its end marker gets one
            ObjectId end = db_.StageObject(Section::Entity, "SEQEND", {Group::Str(100, "AcDbEntity"), Group::Str(8, layer)}, {});
            AddOne(end, target, parent);
        }
    }
}

bool Builder::BuildBlocks() {
    for (RawBlock &b : raw_.blocks) {
        Prepare(b.begin.type, b.begin.groups);
        Prepare(b.end.type, b.end.groups);
        Group *nameGroup = FindGroup(b.begin.groups, 2);
        if (!nameGroup || nameGroup->Text().empty()) return Fail(b.begin.line, "block without a name");
        if (legacy_) {
            std::string up = UpperAscii(nameGroup->TextString());
            std::string renamed = up == "$MODEL_SPACE" ? "*Model_Space" : up == "$PAPER_SPACE" ? "*Paper_Space" : "";
            if (!renamed.empty()) {
                for (Group &g : b.begin.groups)
                    if (g.code == 2 || g.code == 3) g.SetText(renamed);
            }
        }
        std::string name = GroupString(b.begin.groups, 2);
        ObjectId record = db_.FindRecord("BLOCK_RECORD", name);
        if (!record) record = db_.AddRecord("BLOCK_RECORD", DefaultRecordGroups("BLOCK_RECORD", name));
        if (const BlockDef *def = db_.Block(record); def && def->begin)
            return Fail(b.begin.line, "block \"" + name + "\" is defined twice");
        const std::string recHex = HandleToHex(db_.Get(record)->handle);
        SetOwnerGroup(b.begin.groups, recHex);
        SetOwnerGroup(b.end.groups, recHex);
        ObjectId begin = db_.AddObject(Section::BlockHeader, "BLOCK", std::move(b.begin.groups), b.begin.handle);
        db_.Get(begin)->owner = record;
        db_.Get(begin)->xdata = std::move(b.begin.xdata);
        ObjectId end = db_.AddObject(Section::BlockEnd, "ENDBLK", std::move(b.end.groups), b.end.handle);
        db_.Get(end)->owner = record;
        db_.Get(end)->xdata = std::move(b.end.xdata);
        db_.RegisterBlockParts(record, begin, end);
        AddEntities({b.entities}, record);
    }
    // a block record without its BLOCK ... ENDBLK gets an empty definition
    for (ObjectId record : db_.BlockRecords()) {
        const BlockDef *def = db_.Block(record);
        std::string name = db_.RecordName(record);
        if ((def && def->begin) || name.empty()) continue;
        const std::string recHex = HandleToHex(db_.Get(record)->handle);
        bool paper = UpperAscii(name).rfind("*PAPER_SPACE", 0) == 0;
        GroupList head = {Group::Hnd(330, recHex), Group::Str(100, "AcDbEntity")};
        if (paper) head.push_back(Group::Int(67, 1));
        head.push_back(Group::Str(8, "0"));
        GroupList b = head, e = head;
        for (const Group &g : {Group::Str(100, "AcDbBlockBegin"), Group::Str(2, name), Group::Int(70, 0),
                               Group::Pt(10, 0, 0, 0), Group::Str(3, name), Group::Str(1, "")})
            b.push_back(g);
        e.push_back(Group::Str(100, "AcDbBlockEnd"));
        ObjectId begin = db_.AddObject(Section::BlockHeader, "BLOCK", std::move(b));
        db_.Get(begin)->owner = record;
        ObjectId end = db_.AddObject(Section::BlockEnd, "ENDBLK", std::move(e));
        db_.Get(end)->owner = record;
        db_.RegisterBlockParts(record, begin, end);
    }
    return true;
}

bool Builder::Build() {
    std::string version;
    for (const RawHeaderVar &v : raw_.header)
        if (v.name == "$ACADVER") version = Trim(GroupString(v.groups, 1));
    legacy_ = version.size() != 6 || version < "AC1012";
    if (!CollectHandles()) return false;

    for (RawHeaderVar &v : raw_.header) {
        if (legacy_ && v.name == "$ACADVER") v.groups = {Group::Str(1, "AC1015")};
        db_.header.emplace_back(v.name, std::move(v.groups));
    }
    if (!BuildTables() || !BuildBlocks()) return false;

    // OBJECTS before the entities: the structure check below must see the
    // drawing's own dictionaries before it adds any.
    for (IdRange run : raw_.objects)
        for (ObjectId id = run.first; id < run.end; ++id) {
            db_.PlaceObject(id, db_.Get(id)->handle);
            db_.objectsSection.push_back(id);
            if (!db_.rootDictionary && db_.Get(id)->type == "DICTIONARY") db_.rootDictionary = id;
        }
    db_.extraSections = std::move(raw_.extra);
    CompleteDrawingStructure(db_);
    RepairLayouts();
    if (legacy_) {
        for (const std::string &name : Database::TableNames()) {
            const SymbolTable *t = db_.Table(name);
            for (ObjectId id : t->records) CompleteRecordGroups(name, db_.Get(id)->groups, &db_);
        }
    }
    AddEntities(raw_.entities, 0);
    AddMissingLayers();
    ResolveDuplicateReferences();
    return true;
}

namespace {

// The first group `code` of a layout's AcDbLayout part: 1 its name, 330 its
// block record.
Group *LayoutGroup(GroupList &groups, int code) {
    bool inLayout = false;
    for (Group &g : groups) {
        if (g.code == 100) inLayout = g.Text() == "AcDbLayout";
        else if (inLayout && g.code == code) return &g;
    }
    return nullptr;
}

ObjectId Resolve(const Database &db, const std::string &hex, const char *type) {
    uint64_t h = 0;
    if (!HexToHandle(hex, &h) || h == 0) return 0;
    ObjectId id = db.ByHandle(h);
    const DbObject *o = db.Get(id);
    return o && !o->erased && o->type == type ? id : 0;
}

}  // namespace

// A layout whose block record is missing (R12 files that carry later layout
// objects do this) is linked to the space that names it, or by its name to
// model or paper space, or else dropped, as an audit would.
void Builder::RepairLayouts() {
    size_t relinked = 0, dropped = 0;
    for (ObjectId id : db_.objectsSection) {
        DbObject *layout = db_.Get(id);
        if (!layout || layout->erased || layout->type != "LAYOUT") continue;
        Group *pointer = LayoutGroup(layout->groups, 330);
        if (pointer && Resolve(db_, pointer->TextString(), "BLOCK_RECORD")) continue;
        const std::string hex = HandleToHex(layout->handle);
        ObjectId record = 0;
        for (ObjectId r : db_.BlockRecords()) {
            const DbObject *rec = db_.Get(r);
            if (rec && !rec->erased && Resolve(db_, GroupString(rec->groups, 340), "LAYOUT") == id) record = r;
        }
        if (!record) {
            // by name: model space, or paper space while it has no layout
            const Group *name = LayoutGroup(layout->groups, 1);
            bool model = name && UpperAscii(name->TextString()) == "MODEL";
            ObjectId space = model ? db_.ModelSpace() : db_.PaperSpace();
            const DbObject *rec = db_.Get(space);
            if (rec && !Resolve(db_, GroupString(rec->groups, 340), "LAYOUT")) record = space;
        }
        if (record) {
            DbObject *rec = db_.Get(record);
            if (Group *link = FindGroup(rec->groups, 340)) link->SetText(hex);
            else rec->groups.push_back(Group::Hnd(340, hex));
            layout = db_.Get(id);
            pointer = LayoutGroup(layout->groups, 330);
            if (pointer) pointer->SetText(HandleToHex(rec->handle));
            else layout->groups.push_back(Group::Hnd(330, HandleToHex(rec->handle)));
            ++relinked;
            continue;
        }
        // nothing to show: the layout goes, and its dictionary entry with it
        layout->erased = true;
        ++dropped;
        for (ObjectId d : db_.objectsSection) {
            DbObject *dict = db_.Get(d);
            if (!dict || dict->type != "DICTIONARY") continue;
            GroupList &g = dict->groups;
            for (size_t i = 0; i + 1 < g.size(); ++i) {
                if (g[i].code == 3 && (g[i + 1].code == 350 || g[i + 1].code == 360) && g[i + 1].TextString() == hex) {
                    g.erase(g.begin() + long(i), g.begin() + long(i) + 2);
                    break;
                }
            }
        }
    }
    if (relinked)
        warnings.push_back(std::to_string(relinked) + (relinked == 1 ? " layout was linked again to its block record"
                                                                     : " layouts were linked again to their block records"));
    if (dropped)
        warnings.push_back(std::to_string(dropped) + (dropped == 1 ? " layout" : " layouts") +
                           " without a block record dropped");
}

// Objects on layers the LAYER table lacks get their layer, with the default
// properties, as a host does when it opens such a drawing.
void Builder::AddMissingLayers() {
    std::unordered_set<std::string> known;
    std::string_view previous;   // runs of objects on one layer are the rule
    for (ObjectId id = 1; id <= db_.ObjectCount(); ++id) {
        const DbObject *o = db_.Get(id);
        if (!o || o->section != Section::Entity) continue;
        const Group *layer = FindGroup(o->groups, 8);
        if (!layer || layer->Text().empty() || previous == layer->Text()) continue;
        previous = layer->Text();
        if (!known.insert(layer->TextString()).second) continue;
        if (!db_.FindRecord("LAYER", layer->TextString()))
            db_.AddRecord("LAYER", DefaultRecordGroups("LAYER", layer->TextString(), &db_));
    }
}

}  // namespace

bool ReadDxf(std::istream &in, Database &db, std::string *error, std::vector<std::string> *warnings) {
    RawDrawing raw;
    Parser parser(in, db);
    if (!parser.Parse(&raw)) {
        if (error) *error = parser.error;
        return false;
    }
    Builder builder(raw, db);
    bool ok = builder.Build();
    db.reservedHandle = nullptr;
    if (!ok) {
        if (error) *error = builder.error;
        return false;
    }
    // the file's encoding to the database's code page (a file of plain
    // ASCII texts has no object to recode)
    TextFromFile(db, parser.nonPlainText);
    if (warnings) *warnings = std::move(builder.warnings);
    return true;
}

std::unique_ptr<Database> LoadDxfFile(const std::string &path, std::string *error, std::vector<std::string> *warnings) {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) {
        if (error) *error = "the file cannot be read";
        return nullptr;
    }
    auto db = std::make_unique<Database>();
    if (!ReadDxf(in, *db, error, warnings)) return nullptr;
    return db;
}

std::unique_ptr<Database> LoadSampleDrawing(std::string *error) {
    std::istringstream in(std::string(reinterpret_cast<const char *>(kSampleDrawing), kSampleDrawingSize));
    auto db = std::make_unique<Database>();
    std::string msg;
    if (!ReadDxf(in, *db, &msg)) {
        if (error) *error = "the built-in sample drawing: " + msg;
        return nullptr;
    }
    return db;
}

}  // namespace torvel
