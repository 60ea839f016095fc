#include "database/drawing_text.h"

#include "database/text_codec.h"

namespace torvel {

namespace {

const GroupList *Header(const Database &db, const char *name) {
    for (const auto &var : db.header)
        if (var.first == name) return &var.second;
    return nullptr;
}

void Recode(GroupList &groups, int from, int to) {
    for (Group &g : groups)
        if (g.kind == ValueKind::String && !PlainAscii(g.Text())) g.SetText(RecodeText(g.TextString(), from, to));
}

}  // namespace

int FileCodepageOf(const Database &db) {
    std::string version;
    if (const GroupList *v = Header(db, "$ACADVER")) version = GroupString(*v, 1);
    while (!version.empty() && (version.back() == ' ' || version.back() == '\r')) version.pop_back();
    if (version.size() == 6 && version >= "AC1021") return kUtf8Codepage;
    int cp = 0;
    if (const GroupList *c = Header(db, "$DWGCODEPAGE")) cp = CodepageOfDrawingName(GroupString(*c, 3));
    return cp && CodepageSupported(cp) ? cp : DatabaseCodepage();
}

void RecodeDrawingText(Database &db, int from, int to, bool objectText) {
    for (ObjectId id = 1; objectText && id <= db.ObjectCount(); ++id) {
        DbObject *o = db.Get(id);
        if (!o) continue;
        Recode(o->groups, from, to);
        if (!o->xdata.empty()) Recode(o->xdata.Edit(), from, to);
    }
    for (auto &var : db.header) Recode(var.second, from, to);
    for (auto &sec : db.extraSections) Recode(sec.second, from, to);
    db.ReindexNames();
}

void TextFromFile(Database &db, bool objectText) {
    RecodeDrawingText(db, FileCodepageOf(db), DatabaseCodepage(), objectText);
    if (FileCodepageOf(db) == kUtf8Codepage || Header(db, "$DWGCODEPAGE")) return;
    // where the format puts it: after the version and its maintenance number
    auto at = db.header.begin();
    while (at != db.header.end() && (at->first == "$ACADVER" || at->first == "$ACADMAINTVER")) ++at;
    db.header.insert(at, {"$DWGCODEPAGE", GroupList{Group::Str(3, DrawingNameOfCodepage(DatabaseCodepage()))}});
}

}  // namespace torvel
