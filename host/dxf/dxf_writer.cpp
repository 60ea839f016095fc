#include "dxf/dxf_writer.h"
#include "dxf/save_in_progress.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "database/drawing_text.h"
#include "database/file_names.h"
#include "database/text_codec.h"
#include "dxf/dxf_limits.h"

namespace torvel {

// The shortest text that reads back as v, into buf (64 bytes); its length.
static size_t FormatRealTo(double v, char *buf) {
    if (!std::isfinite(v)) v = 0;   // never write what no reader accepts
    auto r = std::to_chars(buf, buf + 60, v);
    size_t n = size_t(r.ptr - buf);
    bool marked = false;   // a point or an exponent: read as a real, not an integer
    for (size_t i = 0; i < n && !marked; ++i) marked = buf[i] == '.' || buf[i] == 'e' || buf[i] == 'E';
    if (!marked) buf[n++] = '.', buf[n++] = '0';
    return n;
}

std::string FormatReal(double v) {
    char buf[64];
    return std::string(buf, FormatRealTo(v, buf));
}

namespace {

enum class Dim { Two, Three, Auto };

bool KnownType(const std::string &t) {
    static const std::set<std::string> known = {
        // entities
        "LINE", "CIRCLE", "ARC", "TEXT", "MTEXT", "POINT", "INSERT", "ATTRIB", "ATTDEF", "POLYLINE", "VERTEX",
        "SEQEND", "ELLIPSE", "SOLID", "TRACE", "3DFACE", "DIMENSION", "LEADER", "SPLINE", "XLINE", "RAY", "SHAPE",
        "TOLERANCE", "BLOCK", "ENDBLK", "LWPOLYLINE", "HATCH", "VIEWPORT", "IMAGE", "WIPEOUT",
        // table records
        "VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD", "TABLE",
        // objects
        "DICTIONARY", "ACDBDICTIONARYWDFLT", "ACDBPLACEHOLDER", "LAYOUT", "PLOTSETTINGS", "MLINESTYLE", "GROUP",
        "XRECORD", "DICTIONARYVAR", "IMAGEDEF", "SPATIAL_FILTER"};
    return known.count(t) != 0;
}

// Whether a point group is written with its z coordinate: the format keeps
// some points two-dimensional (Two), most three-dimensional (Three); points of
// objects this writer does not know get a z only when it is not 0 (Auto).
Dim PointDim(const std::string &type, bool known, int code, int occurrence) {
    if (code >= 1010) return Dim::Three;
    if (type == "LWPOLYLINE" && code == 10) return Dim::Two;
    if (type == "HATCH" || type == "MPOLYGON") {
        if (code == 10) return occurrence == 0 ? Dim::Three : Dim::Two;  // elevation point, then path data
        if (code >= 11 && code <= 13) return Dim::Two;
        return Dim::Three;
    }
    if (type == "VIEWPORT" && code >= 12 && code <= 15) return Dim::Two;
    if ((type == "IMAGE" || type == "WIPEOUT") && (code == 13 || code == 14)) return Dim::Two;
    if (type == "VPORT" && code >= 10 && code <= 15) return Dim::Two;
    if (type == "VIEW" && code == 10) return Dim::Two;
    if ((type == "LAYOUT" || type == "IMAGEDEF") && (code == 10 || code == 11)) return Dim::Two;
    if (type == "SPATIAL_FILTER" && code == 10) return Dim::Two;
    return known ? Dim::Three : Dim::Auto;
}

bool HeaderPoint2D(const std::string &var) {
    static const std::set<std::string> twoD = {"$LIMMIN", "$LIMMAX", "$PLIMMIN", "$PLIMMAX",
                                               "$VIEWCTR", "$SNAPBASE", "$SNAPUNIT", "$GRIDUNIT"};
    return twoD.count(var) != 0;
}

// A string value on one line: line breaks become caret escapes.
std::string OneLine(const std::string &s) {
    if (s.find_first_of("\r\n") == std::string::npos) return s;
    std::string r;
    for (char c : s) {
        if (c == '\n') r += "^J";
        else if (c == '\r') r += "^M";
        else r += c;
    }
    return r;
}

// Whether a value goes to the file as it is: one line of plain ASCII.
bool PlainLine(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80 || c == '\\' || c == '\r' || c == '\n') return false;
    return true;
}

class Writer {
public:
    Writer(const Database &db, std::ostream &os)
        : db_(db), os_(os), fromCodepage_(DatabaseCodepage()), toCodepage_(FileCodepageOf(db)) {
        out_.reserve(kFlushAt + kMaxDxfLine + 64);
    }
    bool Run();
    std::string error;

private:
    static constexpr size_t kFlushAt = size_t(1) << 20;

    // The text goes to a large buffer, written out a megabyte at a time.
    void Flush() {
        if (!out_.empty()) os_.write(out_.data(), std::streamsize(out_.size()));
        out_.clear();
    }
    void Emit(int code, const char *text, size_t size) {
        // a line the reader would refuse is never written: the save fails
        // instead, and the previous file stays
        if (size > kMaxDxfLine) {
            if (error.empty())
                error = "a value of " + std::to_string(size) + " bytes (group " + std::to_string(code) + " of " +
                        Current() + ") is longer than a drawing file line may be";
            return;
        }
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, code);
        for (long pad = 3 - long(r.ptr - buf); pad > 0; --pad) out_ += ' ';
        out_.append(buf, r.ptr);
        out_ += '\n';
        out_.append(text, size);
        out_ += '\n';
        if (out_.size() >= kFlushAt) Flush();
    }
    void Pair(int code, std::string_view value) {
        if (PlainLine(value)) return Emit(code, value.data(), value.size());
        // one line whatever the value holds (names and handles included)
        if (value.find_first_of("\r\n") != std::string::npos) return Pair(code, OneLine(std::string(value)));
        // text in the file's encoding
        std::string text = RecodeText(std::string(value), fromCodepage_, toCodepage_);
        Emit(code, text.data(), text.size());
    }
    // A text the file held otherwise than converting back would give (see
    // FileTexts): its bytes as they came; false when there is none.
    bool FileText(int code, const Group &g, uint64_t key) {
        if (!keptTexts_ || g.kind != ValueKind::String) return false;
        const std::vector<std::string> *file = FileTextOf(db_, toCodepage_, key, g.TextString());
        if (!file || file->size() != 1) return false;
        Emit(code, (*file)[0].data(), (*file)[0].size());
        return true;
    }
    void Text(int code, const Group &g, uint64_t key) {
        if (!FileText(code, g, key)) Pair(code, g.Text());
    }
    size_t WriteLongText(const DbObject &o, size_t begin, size_t end);
    void Int(int code, int64_t v) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        Emit(code, buf, size_t(r.ptr - buf));
    }
    void Real(int code, double v) {
        char buf[64];
        size_t n = FormatRealTo(v, buf);
        Emit(code, buf, n);
    }
    std::string Current() const {
        return current_ ? current_->type + " " + HandleToHex(current_->handle) : std::string("the header");
    }
    void WriteGroup(const Group &g, Dim dim);
    void WriteObject(const DbObject &o, bool paperSpace = false);
    void WriteTable(const SymbolTable &t);
    void WriteHeader();
    void WriteEntities(ObjectId block, bool paperSpace);

    const Database &db_;
    std::ostream &os_;
    int fromCodepage_, toCodepage_;
    bool keptTexts_ = db_.fileTexts != nullptr;
    std::string out_;
    const DbObject *current_ = nullptr;   // what is being written, for the message (null: the header)
};

void Writer::WriteGroup(const Group &g, Dim dim) {
    switch (g.kind) {
    case ValueKind::Point:
        Real(g.code, g.point[0]);
        Real(g.code + 10, g.point[1]);
        // a z where the format has none is still written when it is not 0:
        // readers take x, y and z as one point, and nothing is lost; a point
        // of a type this writer does not know keeps the z it came with
        if (dim == Dim::Three || g.point[2] != 0 || (dim == Dim::Auto && g.fileDims == 3))
            Real(g.code + 20, g.point[2]);
        break;
    case ValueKind::Real: Real(g.code, g.real); break;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64: Int(g.code, g.integer); break;
    // an empty pointer is written as no object; an empty 5 (a dimension
    // style's arrow block name) stays empty
    case ValueKind::Handle:
        if (g.Text().empty() && g.code != 5 && g.code != 105) Emit(g.code, "0", 1);
        else Pair(g.code, g.Text());
        break;
    case ValueKind::Binary: {
        static const char hex[] = "0123456789ABCDEF";
        std::string s;
        s.reserve(g.Text().size() * 2);
        for (unsigned char c : g.Text()) { s += hex[c >> 4]; s += hex[c & 15]; }
        Pair(g.code, s);
        break;
    }
    default: Pair(g.code, g.Text()); break;
    }
}

void Writer::WriteObject(const DbObject &o, bool paperSpace) {
    current_ = &o;
    Pair(0, o.type.str());
    bool needSpaceFlag = paperSpace && !FindGroup(o.groups, 67);
    const bool known = KnownType(o.type);
    int tens = 0;   // code 10 groups so far: a hatch's first one is its elevation point
    for (size_t i = 0; i < o.groups.size(); ++i) {
        const Group &g = o.groups[i];
        if (g.kind == ValueKind::String) {
            if (size_t end = LongTextEnd(o.type.str(), o.groups, i); end > i) {
                i = WriteLongText(o, i, end) - 1;
                continue;
            }
            if (FileText(g.code, g, TextKey(o.id, TextPlace::Group, i))) continue;
        }
        Dim dim = Dim::Three;
        if (g.kind == ValueKind::Point) dim = PointDim(o.type, known, g.code, g.code == 10 ? tens : 0);
        if (g.code == 10) ++tens;
        WriteGroup(g, dim);
        // an entity of the paper-space list carries the paper-space flag
        if (needSpaceFlag && g.code == 100 && g.Text() == "AcDbEntity") { Int(67, 1); needSpaceFlag = false; }
    }
    if (needSpaceFlag) Int(67, 1);
    for (size_t i = 0; i < o.xdata.size(); ++i)
        if (!FileText(o.xdata[i].code, o.xdata[i], TextKey(o.id, TextPlace::XData, i))) WriteGroup(o.xdata[i], Dim::Three);
}

// A long text's parts (groups [begin, end), 3 groups then a 1) joined,
// converted whole and cut again between characters of the file's encoding,
// so that no part ends inside a character; the index after them.
size_t Writer::WriteLongText(const DbObject &o, size_t begin, size_t end) {
    std::string joined;
    bool plain = true;
    for (size_t k = begin; k < end; ++k) {
        joined += o.groups[k].Text();
        if (plain && !PlainLine(o.groups[k].Text())) plain = false;
    }
    if (plain) {
        for (size_t k = begin; k < end; ++k) Emit(o.groups[k].code, o.groups[k].Text().data(), o.groups[k].Text().size());
        return end;
    }
    const std::vector<std::string> *file =
        keptTexts_ ? FileTextOf(db_, toCodepage_, TextKey(o.id, TextPlace::LongText, begin), joined) : nullptr;
    std::vector<std::string> parts;
    if (file) {
        parts = *file;
    } else {
        std::string text = RecodeText(OneLine(joined), fromCodepage_, toCodepage_);
        parts = SplitText(text, toCodepage_, kTextPartBytes);
    }
    for (size_t k = 0; k < parts.size(); ++k) Emit(k + 1 < parts.size() ? 3 : 1, parts[k].data(), parts[k].size());
    return end;
}

void Writer::WriteTable(const SymbolTable &t) {
    const DbObject *table = db_.Get(t.table);
    if (!table) return;
    // 0 TABLE, 2 name, 5 handle and the owner come first whatever the list holds
    Pair(0, "TABLE");
    Pair(2, t.name);
    Pair(5, HandleToHex(table->handle));
    const Group *owner = FindGroup(table->groups, 330);
    Pair(330, owner && !owner->Text().empty() ? owner->Text() : std::string_view("0"));
    for (const Group &g : table->groups)
        if (g.code != 2 && g.code != 5 && g.code != 330) WriteGroup(g, Dim::Three);
    for (const Group &g : table->xdata) WriteGroup(g, Dim::Three);
    for (ObjectId id : t.records) {
        const DbObject *r = db_.Get(id);
        if (r && !r->erased) WriteObject(*r);
    }
    Pair(0, "ENDTAB");
}

void Writer::WriteHeader() {
    Pair(0, "SECTION");
    Pair(2, "HEADER");
    auto version = [&](const std::string &v) { return v.size() == 6 && v >= "AC1012" ? v : std::string("AC1015"); };
    bool sawVersion = false, sawSeed = false;
    for (const auto &var : db_.header)
        if (var.first == "$ACADVER") sawVersion = true;
    if (!sawVersion) { Pair(9, "$ACADVER"); Pair(1, "AC1015"); }
    for (const auto &var : db_.header) {
        Pair(9, var.first);
        if (var.first == "$ACADVER") {
            Pair(1, version(GroupString(var.second, 1)));
            continue;
        }
        if (var.first == "$HANDSEED") {
            Pair(5, HandleToHex(db_.NextHandle()));
            sawSeed = true;
            continue;
        }
        bool twoD = HeaderPoint2D(var.first);
        size_t at = size_t(&var - db_.header.data());
        for (size_t i = 0; i < var.second.size(); ++i)
            if (!FileText(var.second[i].code, var.second[i], TextKey(uint32_t(at), TextPlace::Header, i)))
                WriteGroup(var.second[i], twoD ? Dim::Two : Dim::Three);
    }
    if (!sawSeed) { Pair(9, "$HANDSEED"); Pair(5, HandleToHex(db_.NextHandle())); }
    Pair(0, "ENDSEC");
}

void Writer::WriteEntities(ObjectId block, bool paperSpace) {
    const BlockDef *def = db_.Block(block);
    if (!def) return;
    for (ObjectId id : def->entities) {
        const DbObject *e = db_.Get(id);
        if (e && !e->erased) WriteObject(*e, paperSpace);
    }
}

bool Writer::Run() {
    WriteHeader();
    for (const auto &sec : db_.extraSections) {
        if (sec.first != "CLASSES") continue;
        Pair(0, "SECTION");
        Pair(2, "CLASSES");
        size_t at = size_t(&sec - db_.extraSections.data());
        for (size_t i = 0; i < sec.second.size(); ++i)
            Text(sec.second[i].code, sec.second[i], TextKey(uint32_t(at), TextPlace::Section, i));
        Pair(0, "ENDSEC");
    }

    Pair(0, "SECTION");
    Pair(2, "TABLES");
    for (const std::string &name : Database::TableNames())
        if (const SymbolTable *t = db_.Table(name)) WriteTable(*t);
    Pair(0, "ENDSEC");

    Pair(0, "SECTION");
    Pair(2, "BLOCKS");
    for (ObjectId rec : db_.BlockRecords()) {
        const DbObject *r = db_.Get(rec);
        const BlockDef *def = db_.Block(rec);
        if (!r || r->erased || !def || !db_.Get(def->begin) || !db_.Get(def->end)) continue;
        WriteObject(*db_.Get(def->begin));
        if (rec != db_.ModelSpace() && rec != db_.PaperSpace()) WriteEntities(rec, false);
        WriteObject(*db_.Get(def->end));
    }
    Pair(0, "ENDSEC");

    Pair(0, "SECTION");
    Pair(2, "ENTITIES");
    WriteEntities(db_.ModelSpace(), false);
    if (db_.PaperSpace() != db_.ModelSpace()) WriteEntities(db_.PaperSpace(), true);
    Pair(0, "ENDSEC");

    Pair(0, "SECTION");
    Pair(2, "OBJECTS");
    for (ObjectId id : db_.objectsSection) {
        const DbObject *o = db_.Get(id);
        if (o && !o->erased) WriteObject(*o);
    }
    Pair(0, "ENDSEC");

    for (const auto &sec : db_.extraSections) {
        if (sec.first == "CLASSES") continue;
        Pair(0, "SECTION");
        Pair(2, sec.first);
        size_t at = size_t(&sec - db_.extraSections.data());
        for (size_t i = 0; i < sec.second.size(); ++i)
            Text(sec.second[i].code, sec.second[i], TextKey(uint32_t(at), TextPlace::Section, i));
        Pair(0, "ENDSEC");
    }
    Pair(0, "EOF");
    Flush();
    os_.flush();
    if (!os_ && error.empty()) error = "writing failed (disk full?)";
    return error.empty();
}

}  // namespace

bool WriteDxf(const Database &db, std::ostream &out, std::string *error) {
    Writer w(db, out);
    bool ok = w.Run();
    if (!ok && error) *error = w.error;
    return ok;
}

bool SaveDxfFile(const Database &db, const std::string &path, std::string *error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string &msg) {
        if (error) *error = msg;
        return false;
    };
    fs::path target = FsPath(path);
    if (target.filename().empty()) return fail("cannot save to \"" + path + "\": not a file name");
    std::error_code ec;
    if (fs::is_directory(target, ec)) return fail("cannot save to \"" + path + "\": it is a folder");
    fs::path temp = FsPath(SaveAsidePath(path));
    BeginSaveAside(SaveAsidePath(path));
    struct EndAside {
        ~EndAside() { EndSaveAside(); }
    } endAside;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return fail("cannot save to \"" + path + "\": cannot create a file in its folder");
        std::string why;
        bool ok = WriteDxf(db, out, &why);
        out.close();
        if (!ok || out.fail()) {
            fs::remove(temp, ec);
            return fail("cannot save to \"" + path + "\": " + (why.empty() ? "writing failed (disk full?)" : why));
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return fail("cannot save to \"" + path + "\": " + ec.message());
    }
    return true;
}

}  // namespace torvel
