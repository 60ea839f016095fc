/*
 * Converts every text a drawing holds from one code page to another and remembers the file bytes
 * that converting back would not reproduce. RecodeDrawingText sends each object's groups and
 * extended data, the header and the kept sections through one Recoder. For an MTEXT, the Recoder
 * joins the 3-and-1 parts before converting and cuts them again afterwards. Each text whose round
 * trip differs is stored under a TextKey of owner, place and group index, in a FileTexts the
 * database keeps only when it is not empty. FileTextOf gives those bytes back for as long as the
 * database text is unchanged.
 */
#include "database/drawing_text.h"

#include "database/text_codec.h"

namespace torvel {

namespace {

// The first header variable with that name, found by linear search; null when the drawing lacks
// it.
const GroupList *Header(const Database &db, const char *name) {
    for (const auto &var : db.header)
        if (var.first == name) return &var.second;
    return nullptr;
}

class Recoder {
public:
    Recoder(int from, int to, FileTexts *keep) : from_(from), to_(to), keep_(keep) {}

    void List(GroupList &groups, uint32_t owner, TextPlace place, const std::string &type = std::string()) {
        for (size_t i = 0; i < groups.size(); ++i) {
            // Only for a Group place can a long text start at i. It is handled whole, and the loop
            // resumes at the index LongText returns, which differs from end when the number of
            // parts changed. The key uses i as it stands in the rewritten list.
            size_t end = place == TextPlace::Group ? LongTextEnd(type, groups, i) : i;
            if (end > i) {
                // The minus one offsets the loop's ++i, so the next group looked at is the first
                // one after the new parts.
                i = LongText(groups, i, end, owner) - 1;
                continue;
            }
            Group &g = groups[i];
            if (g.kind != ValueKind::String || PlainAscii(g.Text())) continue;
            std::string file = g.TextString();
            std::string text = RecodeText(file, from_, to_);
            // Only a text whose conversion back differs from the file bytes is kept, with those
            // bytes as a single-value list.
            if (keep_ && RecodeText(text, to_, from_) != file) keep_->texts[TextKey(owner, place, i)] = {text, {file}};
            g.SetText(text);
        }
    }

private:
    // The parts groups[begin, end) joined, converted whole and cut again
    // between characters of the new code page; the index after them.
    size_t LongText(GroupList &groups, size_t begin, size_t end, uint32_t owner) {
        std::vector<std::string> file;
        std::string joined;
        bool plain = true;
        for (size_t k = begin; k < end; ++k) {
            file.push_back(groups[k].TextString());
            joined += file.back();
            if (plain && !PlainAscii(groups[k].Text())) plain = false;
        }
        // When every part is plain ASCII there is nothing to convert: the groups stay as they are
        // and the scan goes on at end.
        if (plain) return end;
        std::string text = RecodeText(joined, from_, to_);
        // The round trip is compared part by part, so bytes that convert back but were cut at
        // other places are kept too.
        if (keep_ && SplitText(RecodeText(text, to_, from_), from_, kTextPartBytes) != file)
            keep_->texts[TextKey(owner, TextPlace::LongText, begin)] = {text, file};
        std::vector<std::string> parts = SplitText(text, to_, kTextPartBytes);
        GroupList made;
        // Every part but the last becomes a 3 group and the last a 1; a text recoded to 600 bytes
        // needs at least three parts: 3, 3, 1.
        for (size_t k = 0; k < parts.size(); ++k) made.push_back(Group::Str(k + 1 < parts.size() ? 3 : 1, parts[k]));
        groups.erase(groups.begin() + long(begin), groups.begin() + long(end));
        groups.insert(groups.begin() + long(begin), made.begin(), made.end());
        return begin + made.size();
    }

    int from_, to_;
    FileTexts *keep_;
};

}  // namespace

uint64_t TextKey(uint32_t owner, TextPlace place, size_t index) {
    // The owner goes in the top 32 bits, the place in bits 28 to 31 and the index in the low 28
    // bits; owner 7, XData, index 3 gives 0x0000000710000003.
    return uint64_t(owner) << 32 | uint64_t(place) << 28 | (uint64_t(index) & 0xFFFFFFF);
}

const std::vector<std::string> *FileTextOf(const Database &db, int codepage, uint64_t key, const std::string &dbText) {
    const FileTexts *kept = db.fileTexts.get();
    // Null when nothing was kept, when the file's code page is not the one the texts came from, or
    // when the set is empty.
    if (!kept || kept->codepage != codepage || kept->texts.empty()) return nullptr;
    auto it = kept->texts.find(key);
    // A text edited since loading no longer equals its db copy, so it gets no file bytes.
    return it != kept->texts.end() && it->second.db == dbText ? &it->second.file : nullptr;
}

size_t LongTextEnd(const std::string &type, const GroupList &groups, size_t i) {
    // Only an MTEXT group with code 3 can start one. A run of string 3 groups counts only when a
    // string 1 closes it: 3, 3, 1 at i gives i + 3, while 3, 3, 10 gives i.
    if (groups[i].code != 3 || type != "MTEXT") return i;
    size_t k = i;
    while (k < groups.size() && groups[k].code == 3 && groups[k].kind == ValueKind::String) ++k;
    return k < groups.size() && groups[k].code == 1 && groups[k].kind == ValueKind::String ? k + 1 : i;
}

int FileCodepageOf(const Database &db) {
    std::string version;
    if (const GroupList *v = Header(db, "$ACADVER")) version = GroupString(*v, 1);
    while (!version.empty() && (version.back() == ' ' || version.back() == '\r')) version.pop_back();
    if (version.size() == 6 && version >= "AC1021") return kUtf8Codepage;
    int cp = 0;
    if (const GroupList *c = Header(db, "$DWGCODEPAGE")) cp = CodepageOfDrawingName(GroupString(*c, 3));
    // A name that maps to nothing (0), or a code page that cannot be converted, falls back to the
    // database's own.
    return cp && CodepageSupported(cp) ? cp : DatabaseCodepage();
}

void RecodeDrawingText(Database &db, int from, int to, bool objectText, bool keepFileTexts) {
    std::shared_ptr<FileTexts> kept;
    if (keepFileTexts) {
        kept = std::make_shared<FileTexts>();
        kept->codepage = from;
    }
    Recoder recoder(from, to, kept.get());
    // When objectText is false, the loop condition stops before the first object. Null ids are
    // skipped, and extended data is converted only when present, since Edit would make a list
    // where there is none.
    for (ObjectId id = 1; objectText && id <= db.ObjectCount(); ++id) {
        DbObject *o = db.Get(id);
        if (!o) continue;
        recoder.List(o->groups, id, TextPlace::Group, o->type.str());
        if (!o->xdata.empty()) recoder.List(o->xdata.Edit(), id, TextPlace::XData);
    }
    // Header variables and kept sections are keyed by their position in their vector.
    for (size_t i = 0; i < db.header.size(); ++i) recoder.List(db.header[i].second, uint32_t(i), TextPlace::Header);
    for (size_t i = 0; i < db.extraSections.size(); ++i)
        recoder.List(db.extraSections[i].second, uint32_t(i), TextPlace::Section);
    // Names may have changed their bytes, so the table and block name indexes are rebuilt.
    db.ReindexNames();
    // An empty set is dropped, so FileTextOf sees null. Without keepFileTexts, any set kept
    // earlier is dropped as well.
    db.fileTexts = kept && !kept->texts.empty() ? kept : nullptr;
}

void TextFromFile(Database &db, bool objectText) {
    // Converts from the file's code page into the database's, keeping the texts that would not
    // convert back.
    RecodeDrawingText(db, FileCodepageOf(db), DatabaseCodepage(), objectText, true);
}

}  // namespace torvel
