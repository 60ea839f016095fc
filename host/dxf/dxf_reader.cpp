#include "dxf/dxf_reader.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/drawing_text.h"
#include "database/empty_drawing.h"
#include "dxf/entity_schema.h"

namespace torvel {

extern const unsigned char kSampleDrawing[];
extern const std::size_t kSampleDrawingSize;

namespace {

const size_t kMaxLine = 1 << 20;                 // longer lines are not drawing data
const uint64_t kMaxHandle = 0xFFFFFFFFFFFFull;   // 48 bits: more is a damaged file

std::string Trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

bool ParseReal(const std::string &text, double *out) {
    std::string t = Trim(text);
    const char *b = t.c_str(), *e = b + t.size();
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    double v = 0;
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool ParseInt(const std::string &text, int64_t *out) {
    std::string t = Trim(text);
    const char *b = t.c_str(), *e = b + t.size();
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

struct RawTable {
    RawObject table;
    std::string name;
    std::vector<RawObject> records;
};

struct RawBlock {
    RawObject begin, end;
    std::vector<RawObject> entities;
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
    std::vector<RawObject> entities;
    std::vector<RawObject> objects;
    std::vector<std::pair<std::string, GroupList>> extra;
};

// Lines of the input, with their numbers; LF, CR LF and a lone CR each end a
// line (as they do for other readers of the format).
class LineReader {
public:
    explicit LineReader(std::istream &in) : in_(in), buf_(1 << 16) {}

    // False at the end of the input (tooLong tells a line over the limit).
    bool Next(std::string *line) {
        line->clear();
        bool any = false;
        for (;;) {
            if (pos_ == len_ && !Fill()) {
                if (!any) return false;
                break;
            }
            if (skipLF_) {
                skipLF_ = false;
                if (buf_[pos_] == '\n') {
                    ++pos_;
                    continue;
                }
            }
            size_t end = pos_;
            while (end < len_ && buf_[end] != '\n' && buf_[end] != '\r') ++end;
            if (line->size() + (end - pos_) > kMaxLine) {
                tooLong = true;
                ++number;
                return false;
            }
            line->append(buf_.data() + pos_, end - pos_);
            pos_ = end;
            any = true;
            if (end < len_) {
                skipLF_ = buf_[pos_++] == '\r';
                break;
            }
        }
        ++number;
        return true;
    }

    size_t number = 0;
    bool tooLong = false;

private:
    bool Fill() {
        if (ended_) return false;
        in_.read(buf_.data(), std::streamsize(buf_.size()));
        len_ = size_t(in_.gcount());
        pos_ = 0;
        if (len_ == 0) ended_ = true;
        return len_ != 0;
    }

    std::istream &in_;
    std::vector<char> buf_;
    size_t pos_ = 0, len_ = 0;
    bool ended_ = false, skipLF_ = false;
};

struct Pair {
    int code = 0;
    std::string value;
    size_t line = 0;
};

class Parser {
public:
    explicit Parser(std::istream &in) : lines_(in) {}
    bool Parse(RawDrawing *out);
    std::string error;

private:
    bool Fail(size_t line, const std::string &msg) {
        if (error.empty()) error = "line " + std::to_string(line) + ": " + msg;
        return false;
    }
    // Next pair; false at the end of the input or on an error (error set).
    bool Next(Pair *p);
    void Push(const Pair &p) { pushed_ = p; hasPushed_ = true; }
    bool NextOrFail(Pair *p, const std::string &where);
    bool ToGroup(const Pair &p, Group *g);
    bool ReadBody(const std::string &type, size_t line, RawObject *obj);
    bool ReadHeader(RawDrawing *d);
    bool ReadTables(RawDrawing *d);
    bool ReadBlocks(RawDrawing *d);
    bool ReadObjects(std::vector<RawObject> *list, const std::string &section);
    bool ReadRaw(GroupList *list, const std::string &section);

    LineReader lines_;
    Pair pushed_;
    bool hasPushed_ = false;
    bool first_ = true;
};

bool Parser::Next(Pair *p) {
    if (hasPushed_) {
        *p = std::move(pushed_);
        hasPushed_ = false;
        return true;
    }
    std::string codeLine;
    if (!lines_.Next(&codeLine)) {
        if (lines_.tooLong) return Fail(lines_.number, "line too long");
        return false;
    }
    if (first_) {
        first_ = false;
        if (codeLine.compare(0, 3, "\xEF\xBB\xBF") == 0) codeLine.erase(0, 3);
        if (codeLine.compare(0, 18, "AutoCAD Binary DXF") == 0)
            return Fail(1, "binary drawing-exchange files are not supported");
    }
    p->line = lines_.number;
    std::string t = Trim(codeLine);
    const char *b = t.c_str(), *e = b + t.size();
    int code = 0;
    auto r = std::from_chars(b, e, code);
    if (t.empty() || r.ec != std::errc() || r.ptr != e || code < 0 || code > 1071)
        return Fail(p->line, "bad group code \"" + t.substr(0, 40) + "\"");
    p->code = code;
    if (!lines_.Next(&p->value)) {
        if (lines_.tooLong) return Fail(lines_.number, "line too long");
        return Fail(p->line, "unexpected end of file after group code " + std::to_string(code));
    }
    return true;
}

bool Parser::NextOrFail(Pair *p, const std::string &where) {
    if (Next(p)) return true;
    return Fail(lines_.number, "unexpected end of file in " + where);
}

bool Parser::ToGroup(const Pair &p, Group *g) {
    *g = Group();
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
        if (Next(&r)) {
            if (r.code == p.code + 20) {
                if (!ParseReal(r.value, &z)) return Fail(r.line, "bad number \"" + Trim(r.value).substr(0, 40) + "\"");
            } else {
                Push(r);
            }
        } else if (!error.empty()) {
            return false;
        }
        g->kind = ValueKind::Point;
        g->point = {x, y, z};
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
        g->text = Trim(p.value);
        if (g->text.empty()) g->text = "0";  // no object
        break;
    case ValueKind::Binary: {
        std::string t = Trim(p.value);
        if (t.size() % 2) return bad("bad binary data");
        g->text.reserve(t.size() / 2);
        for (size_t i = 0; i < t.size(); i += 2) {
            int hi = HexDigit(t[i]), lo = HexDigit(t[i + 1]);
            if (hi < 0 || lo < 0) return bad("bad binary data");
            g->text += char(hi * 16 + lo);
        }
        break;
    }
    default:
        g->kind = ValueKind::String;
        g->text = p.value;
    }
    return true;
}

// The groups of one object, up to the next group 0 (left unread).
bool Parser::ReadBody(const std::string &type, size_t line, RawObject *obj) {
    obj->type = type;
    obj->line = line;
    bool inXData = false;
    size_t open102 = 0;   // line of an open 102 "{NAME" block
    Pair p;
    for (;;) {
        if (!Next(&p)) {
            if (!error.empty()) return false;
            return Fail(lines_.number, "unexpected end of file in " + type);
        }
        if (p.code == 0) {
            if (open102) return Fail(open102, "102 group \"{\" without its \"}\" in " + type);
            Push(p);
            return true;
        }
        if (p.code == 999) continue;  // comment
        Group g;
        if (!ToGroup(p, &g)) return false;
        if (p.code == 102 && !inXData) {
            // application groups: "{NAME" ... "}", not nested
            bool opens = !g.text.empty() && g.text[0] == '{';
            if (open102 ? g.text != "}" : !opens && g.text == "}")
                return Fail(p.line, "misplaced 102 group \"" + g.text.substr(0, 40) + "\"");
            open102 = opens ? p.line : 0;
        }
        if (p.code == 1001) inXData = true;
        (inXData ? obj->xdata : obj->groups).push_back(std::move(g));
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
            RawObject e;
            if (!ReadBody(type, p.line, &e)) return false;
            b.entities.push_back(std::move(e));
        }
        d->blocks.push_back(std::move(b));
    }
}

bool Parser::ReadObjects(std::vector<RawObject> *list, const std::string &section) {
    Pair p;
    for (;;) {
        if (!NextOrFail(&p, section + " (no ENDSEC)")) return false;
        if (p.code == 999) continue;
        std::string type = UpperAscii(Trim(p.value));
        if (p.code != 0) return Fail(p.line, "expected an object in " + section);
        if (type == "ENDSEC") return true;
        if (type.empty() || type == "SECTION" || type == "EOF")
            return Fail(p.line, "unexpected \"" + type + "\" in " + section + " (no ENDSEC)");
        RawObject o;
        if (!ReadBody(type, p.line, &o)) return false;
        list->push_back(std::move(o));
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
    bool sawSection = false;
    Pair p;
    for (;;) {
        if (!Next(&p)) {
            if (!error.empty()) return false;
            if (!sawSection) return Fail(lines_.number + 1, "not a drawing-exchange file (no SECTION)");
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
        else if (n == "ENTITIES") ok = ReadObjects(&d->entities, n);
        else if (n == "OBJECTS") ok = ReadObjects(&d->objects, n);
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

private:
    bool Fail(size_t line, const std::string &msg) {
        if (error.empty()) error = "line " + std::to_string(line) + ": " + msg;
        return false;
    }
    bool CollectHandles();
    bool CheckHandle(RawObject &o, int code);
    bool BuildTables();
    bool BuildBlocks();
    bool AddEntities(std::vector<RawObject> &list, ObjectId block);
    ObjectId AddOne(RawObject &o, ObjectId block, ObjectId owner);
    void Prepare(RawObject &o);
    void AddMissingLayers();

    RawDrawing &raw_;
    Database &db_;
    bool legacy_ = false;
    std::unordered_map<uint64_t, size_t> seen_;   // handle -> line
    uint64_t maxHandle_ = 0;
};

bool Builder::CheckHandle(RawObject &o, int code) {
    const Group *h = FindGroup(o.groups, code);
    if (!h) return true;
    uint64_t v = 0;
    if (!HexToHandle(h->text, &v) || v == 0 || v > kMaxHandle)
        return Fail(o.line, o.type + " has an invalid handle \"" + h->text.substr(0, 40) + "\"");
    auto ins = seen_.emplace(v, o.line);
    if (!ins.second)
        return Fail(o.line, "handle " + HandleToHex(v) + " of " + o.type + " is already used on line " +
                                std::to_string(ins.first->second));
    o.handle = v;
    if (v > maxHandle_) maxHandle_ = v;
    return true;
}

bool Builder::CollectHandles() {
    auto check = [&](RawObject &o) { return CheckHandle(o, o.type == "DIMSTYLE" ? 105 : 5); };
    for (RawTable &t : raw_.tables) {
        if (!check(t.table)) return false;
        for (RawObject &r : t.records)
            if (!check(r)) return false;
    }
    for (RawBlock &b : raw_.blocks) {
        if (!check(b.begin) || !check(b.end)) return false;
        for (RawObject &e : b.entities)
            if (!check(e)) return false;
    }
    for (RawObject &e : raw_.entities)
        if (!check(e)) return false;
    for (RawObject &o : raw_.objects)
        if (!check(o)) return false;
    uint64_t seed = 0;
    for (const RawHeaderVar &v : raw_.header) {
        if (v.name != "$HANDSEED") continue;
        const Group *g = FindGroup(v.groups, 5);
        if (g && (!HexToHandle(g->text, &seed) || seed > kMaxHandle + 1))
            return Fail(v.line, "invalid $HANDSEED \"" + g->text.substr(0, 40) + "\"");
    }
    db_.SetNextHandle(std::max(seed, maxHandle_ + 1));
    return true;
}

// Brings an R12 entity to the R2000 shape (subclass markers).
void Builder::Prepare(RawObject &o) {
    if (!legacy_) return;
    NormalizeEntity(o.type, o.groups);
}

// Sets the owner group where the database expects it: after the handle and
// any 102 reactor blocks.
void SetOwnerGroup(GroupList &groups, const std::string &hex) {
    size_t pos = 0;
    while (pos < groups.size() && (groups[pos].code == 5 || groups[pos].code == 105)) ++pos;
    while (pos < groups.size() && groups[pos].code == 102 && !groups[pos].text.empty() && groups[pos].text[0] == '{') {
        while (pos < groups.size() && !(groups[pos].code == 102 && groups[pos].text == "}")) ++pos;
        if (pos < groups.size()) ++pos;
    }
    if (pos < groups.size() && groups[pos].code == 330) groups[pos].text = hex;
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
                            Group::Hnd(330, owner && !owner->text.empty() ? owner->text : "0")};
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

ObjectId Builder::AddOne(RawObject &o, ObjectId block, ObjectId owner) {
    Prepare(o);
    if (block == db_.PaperSpace() && !FindGroup(o.groups, 67)) {
        // the paper-space flag, where the writer would put it
        auto at = o.groups.end();
        for (auto it = o.groups.begin(); it != o.groups.end(); ++it)
            if (it->code == 100 && it->text == "AcDbEntity") { at = it + 1; break; }
        o.groups.insert(at, Group::Int(67, 1));
    }
    ObjectId id = db_.AddEntity(o.type, std::move(o.groups), block, owner, o.handle);
    db_.Get(id)->xdata = std::move(o.xdata);
    return id;
}

bool Builder::AddEntities(std::vector<RawObject> &list, ObjectId block) {
    ObjectId model = db_.ModelSpace(), paper = db_.PaperSpace();
    const DbObject *paperRecord = db_.Get(paper);
    const std::string paperHex = paperRecord ? HandleToHex(paperRecord->handle) : "";
    for (size_t i = 0; i < list.size();) {
        RawObject &e = list[i];
        if (e.type == "VERTEX" || e.type == "ATTRIB" || e.type == "SEQEND")
            return Fail(e.line, e.type + " outside a POLYLINE or INSERT");
        ObjectId target = block;
        if (!target) {
            const Group *owner = FindGroup(e.groups, 330);
            bool onPaper = GroupInt(e.groups, 67) == 1 || (owner && !paperHex.empty() && UpperAscii(owner->text) == paperHex);
            target = onPaper && paper ? paper : model;
        }
        std::string layer = GroupString(e.groups, 8, "0");
        std::string sub = e.type == "POLYLINE" ? "VERTEX" : (e.type == "INSERT" && GroupInt(e.groups, 66)) ? "ATTRIB" : "";
        ObjectId parent = AddOne(e, target, 0);
        ++i;
        if (sub.empty()) continue;
        while (i < list.size() && list[i].type == sub) AddOne(list[i++], target, parent);
        if (i < list.size() && list[i].type == "SEQEND") {
            AddOne(list[i++], target, parent);
        } else {
            // a sequence without its end marker gets one
            RawObject end;
            end.type = "SEQEND";
            end.groups = {Group::Str(100, "AcDbEntity"), Group::Str(8, layer)};
            AddOne(end, target, parent);
        }
    }
    return true;
}

bool Builder::BuildBlocks() {
    for (RawBlock &b : raw_.blocks) {
        Prepare(b.begin);
        Prepare(b.end);
        Group *nameGroup = FindGroup(b.begin.groups, 2);
        if (!nameGroup || nameGroup->text.empty()) return Fail(b.begin.line, "block without a name");
        if (legacy_) {
            std::string up = UpperAscii(nameGroup->text);
            std::string renamed = up == "$MODEL_SPACE" ? "*Model_Space" : up == "$PAPER_SPACE" ? "*Paper_Space" : "";
            if (!renamed.empty()) {
                for (Group &g : b.begin.groups)
                    if (g.code == 2 || g.code == 3) g.text = renamed;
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
        if (!AddEntities(b.entities, record)) return false;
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
    for (RawObject &o : raw_.objects) {
        ObjectId id = db_.AddObject(Section::Object, o.type, std::move(o.groups), o.handle);
        db_.Get(id)->xdata = std::move(o.xdata);
        db_.objectsSection.push_back(id);
        if (!db_.rootDictionary && o.type == "DICTIONARY") db_.rootDictionary = id;
    }
    db_.extraSections = std::move(raw_.extra);
    CompleteDrawingStructure(db_);
    if (legacy_) {
        for (const std::string &name : Database::TableNames()) {
            const SymbolTable *t = db_.Table(name);
            for (ObjectId id : t->records) CompleteRecordGroups(name, db_.Get(id)->groups, &db_);
        }
    }
    if (!AddEntities(raw_.entities, 0)) return false;
    AddMissingLayers();
    return true;
}

// Objects on layers the LAYER table lacks get their layer, with the default
// properties, as a host does when it opens such a drawing.
void Builder::AddMissingLayers() {
    std::unordered_set<std::string> known;
    for (ObjectId id = 1; id <= db_.ObjectCount(); ++id) {
        const DbObject *o = db_.Get(id);
        if (!o || o->section != Section::Entity) continue;
        const Group *layer = FindGroup(o->groups, 8);
        if (!layer || layer->text.empty() || !known.insert(layer->text).second) continue;
        if (!db_.FindRecord("LAYER", layer->text))
            db_.AddRecord("LAYER", DefaultRecordGroups("LAYER", layer->text, &db_));
    }
}

}  // namespace

bool ReadDxf(std::istream &in, Database &db, std::string *error) {
    RawDrawing raw;
    Parser parser(in);
    if (!parser.Parse(&raw)) {
        if (error) *error = parser.error;
        return false;
    }
    Builder builder(raw, db);
    if (!builder.Build()) {
        if (error) *error = builder.error;
        return false;
    }
    // the file's encoding to the database's code page
    TextFromFile(db);
    return true;
}

std::unique_ptr<Database> LoadDxfFile(const std::string &path, std::string *error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open \"" + path + "\"";
        return nullptr;
    }
    auto db = std::make_unique<Database>();
    std::string msg;
    if (!ReadDxf(in, *db, &msg)) {
        if (error) *error = path + ": " + msg;
        return nullptr;
    }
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
