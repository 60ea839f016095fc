// PURGE (and -PURGE): removes named objects that nothing refers to.
//
// The user names a type (Blocks, LAyers, LTypes, Regapps or All), a name list
// (names, wildcard patterns, the backquote escape; Enter is "*"), and whether
// each name is to be confirmed ("All" or "No": purge without asking). Objects
// that are in use are kept and reported. Layer 0, Defpoints, the current
// layer, layout blocks, external references and their dependent layers, the
// linetypes ByBlock, ByLayer and Continuous and the application ACAD are
// never purged. A block that only purged blocks referred to is purged in the
// same run.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "api/host.h"
#include "api/host_internal.h"
#include "api/wildcard.h"
#include "commands/command_support.h"
#include "commands/engine.h"
#include "geometry/geometry.h"

namespace torvel {

namespace {

enum class Kind { Block, Layer, Ltype, Regapp };

struct KindInfo {
    const char *table;
    const char *one;     // "block"
    const char *many;    // "blocks"
    const char *title;   // "Block"
};

const KindInfo &Info(Kind k) {
    static const KindInfo infos[] = {{"BLOCK_RECORD", "block", "blocks", "Block"},
                                     {"LAYER", "layer", "layers", "Layer"},
                                     {"LTYPE", "linetype", "linetypes", "Linetype"},
                                     {"APPID", "application", "applications", "Application"}};
    return infos[int(k)];
}

// Every live object of the drawing that can refer to a named object:
// entities of all blocks (with their BLOCK and ENDBLK), table records and
// the objects section.
template <class F> void ForEachLiveObject(const Database &db, F f) {
    for (ObjectId rec : db.BlockRecords()) {
        const DbObject *r = db.Get(rec);
        const BlockDef *def = db.Block(rec);
        if (!r || r->erased || !def) continue;
        for (ObjectId id : {def->begin, def->end})
            if (const DbObject *o = db.Get(id)) f(*o);
        for (ObjectId e : def->entities) {
            const DbObject *o = db.Get(e);
            if (o && !o->erased) f(*o);
        }
    }
    for (const std::string &t : Database::TableNames()) {
        const SymbolTable *table = db.Table(t);
        if (!table) continue;
        for (ObjectId id : table->records) {
            const DbObject *o = db.Get(id);
            if (o && !o->erased) f(*o);
        }
    }
    for (ObjectId id : db.objectsSection) {
        const DbObject *o = db.Get(id);
        if (o && !o->erased) f(*o);
    }
}

// Upper-case names (or handles) that live objects refer to, per kind.
struct References {
    std::set<std::string> names;     // upper case
    std::set<uint64_t> handles;
};

References CollectReferences(const Database &db, Kind kind) {
    References refs;
    auto handle = [&](const Group &g) {
        uint64_t h = 0;
        if (HexToHandle(g.Text(), &h) && h) refs.handles.insert(h);
    };
    ForEachLiveObject(db, [&](const DbObject &o) {
        bool entity = o.section == Section::Entity || o.section == Section::BlockHeader || o.section == Section::BlockEnd;
        switch (kind) {
        case Kind::Layer:
            if (entity) refs.names.insert(UpperAscii(GroupString(o.groups, 8, "0")));
            break;
        case Kind::Ltype:
            if (entity || o.type == "LAYER")
                if (const Group *g = FindGroup(o.groups, 6)) refs.names.insert(UpperAscii(g->TextString()));
            break;
        case Kind::Block:
            if (o.section == Section::Entity && (IsBlockReference(o.type) || IsDimension(o.type)))
                refs.names.insert(UpperAscii(GroupString(o.groups, 2)));
            if (o.type == "DIMSTYLE")
                for (const Group &g : o.groups)
                    if (g.code >= 341 && g.code <= 344) handle(g);
            break;
        case Kind::Regapp:
            for (const Group &g : o.xdata)
                if (g.code == 1001) refs.names.insert(UpperAscii(g.TextString()));
            break;
        }
    });
    if (kind == Kind::Ltype) {
        Group celtype;
        Host::Get().GetVar("CELTYPE", &celtype);
        refs.names.insert(UpperAscii(celtype.TextString()));
    }
    return refs;
}

// Objects that are never purged, whatever refers to them.
bool Protected(const Database &db, Kind kind, const DbObject &rec) {
    std::string name = UpperAscii(GroupString(rec.groups, 2));
    switch (kind) {
    case Kind::Layer: {
        Group clayer;
        Host::Get().GetVar("CLAYER", &clayer);
        return name == "0" || name == "DEFPOINTS" || name == UpperAscii(clayer.TextString()) ||
               (GroupInt(rec.groups, 70) & 16) || HasCharacter(name, '|');
    }
    case Kind::Ltype:
        return name == "BYBLOCK" || name == "BYLAYER" || name == "CONTINUOUS" || (GroupInt(rec.groups, 70) & 16) ||
               HasCharacter(name, '|');
    case Kind::Block: {
        if (rec.id == db.ModelSpace() || rec.id == db.PaperSpace()) return true;
        if (name.rfind("*MODEL_SPACE", 0) == 0 || name.rfind("*PAPER_SPACE", 0) == 0) return true;
        const BlockDef *def = db.Block(rec.id);
        const DbObject *begin = def ? db.Get(def->begin) : nullptr;
        int flags = begin ? int(GroupInt(begin->groups, 70)) : 0;
        // external references and what depends on them, layouts
        if (flags & (4 | 16 | 32)) return true;
        const Group *layout = FindGroup(rec.groups, 340);
        uint64_t h = 0;
        return layout && HexToHandle(layout->Text(), &h) && h != 0 && db.ByHandle(h) != 0;
    }
    case Kind::Regapp:
        return name == "ACAD";
    }
    return false;
}

bool InUse(const References &refs, const DbObject &rec) {
    return refs.names.count(UpperAscii(GroupString(rec.groups, 2))) || refs.handles.count(rec.handle);
}

void PurgeObject(Kind kind, ObjectId id) {
    Database &db = Host::Get().Db();
    if (kind == Kind::Block) {
        if (const BlockDef *def = db.Block(id)) {
            std::vector<ObjectId> parts = def->entities;
            for (ObjectId e : parts)
                if (const DbObject *o = db.Get(e))
                    if (!o->erased) db.SetErased(e, true);
            if (def->begin) db.SetErased(def->begin, true);
            if (def->end) db.SetErased(def->end, true);
        }
    }
    if (kind == Kind::Layer) {
        // a purged layer is no longer frozen in any viewport
        std::string handle = HandleToHex(db.Get(id)->handle);
        std::vector<ObjectId> viewports;
        for (ObjectId space : {db.ModelSpace(), db.PaperSpace()})
            if (const BlockDef *def = db.Block(space))
                for (ObjectId e : def->entities) {
                    const DbObject *o = db.Get(e);
                    if (o && !o->erased && o->type == "VIEWPORT") viewports.push_back(e);
                }
        for (ObjectId vp : viewports) {
            GroupList g = db.Get(vp)->groups;
            size_t before = g.size();
            for (size_t i = 0; i < g.size();)
                if (g[i].code == 331 && EqualNoCase(g[i].TextString(), handle)) g.erase(g.begin() + long(i));
                else ++i;
            if (g.size() != before) db.SetGroups(vp, std::move(g));
        }
    }
    db.SetErased(id, true);
}

// One kind: purges the matched objects that nothing uses. False on cancel.
bool PurgeKind(CommandRun &run, Kind kind, const std::string &pattern, bool *verify, bool reportNoMatch) {
    Database &db = Host::Get().Db();
    const KindInfo &info = Info(kind);
    std::vector<std::string> unmatched;
    std::vector<ObjectId> matched = cmd::MatchRecords(db, info.table, pattern, &unmatched);
    if (reportNoMatch)
        for (const std::string &u : unmatched) run.Print(std::string("\nNo ") + info.one + " matches \"" + u + "\".");
    std::set<std::string> named;   // elements naming one object exactly
    for (const std::string &e : cmd::SplitNameList(pattern)) named.insert(UpperAscii(e));

    std::set<ObjectId> done, declined;
    std::vector<ObjectId> inUse;
    int purged = 0;
    bool progress = true;
    bool firstPass = true;
    while (progress) {
        progress = false;
        References refs = CollectReferences(db, kind);
        inUse.clear();
        for (ObjectId id : matched) {
            if (done.count(id) || declined.count(id)) continue;
            const DbObject *rec = db.Get(id);
            if (!rec || rec->erased) continue;
            std::string name = GroupString(rec->groups, 2);
            if (Protected(db, kind, *rec)) {
                if (firstPass && named.count(UpperAscii(name)))
                    run.Print(std::string("\n") + info.title + " \"" + name + "\" cannot be purged.");
                declined.insert(id);
                continue;
            }
            if (InUse(refs, *rec)) {
                inUse.push_back(id);
                continue;
            }
            if (*verify) {
                std::string a;
                if (!run.Text(std::string("\nPurge ") + info.one + " \"" + name + "\"? [Yes/No/All] <No>: ", &a))
                    return false;
                int o = cmd::MatchOption(a, {{"YES", 1}, {"NO", 1}, {"ALL", 1}});
                if (o == 2) *verify = false;
                if (o != 0 && o != 2) {
                    declined.insert(id);
                    continue;
                }
            }
            run.Inform(std::string("\nDeleting ") + info.one + " \"" + name + "\".");
            PurgeObject(kind, id);
            done.insert(id);
            ++purged;
            progress = true;
        }
        // only blocks free others: a block used inside a purged one
        if (kind != Kind::Block) break;
        firstPass = false;
    }
    for (ObjectId id : inUse)
        run.Inform(std::string("\n") + info.title + " \"" + db.RecordName(id) + "\" is in use and was not purged.");
    char buf[96];
    if (purged) std::snprintf(buf, sizeof buf, "\n%d %s deleted.", purged, purged == 1 ? info.one : info.many);
    else std::snprintf(buf, sizeof buf, "\nNo unreferenced %s found.", info.many);
    run.Inform(buf);
    return true;
}

void PurgeCommand(CommandRun &run) {
    std::string answer;
    int type = -1;
    for (;;) {
        if (!run.Text("\nEnter type of unused objects to purge [Blocks/LAyers/LTypes/Regapps/All]: ", &answer)) return;
        if (Trim(answer).empty()) return;
        type = cmd::MatchOption(answer, {{"BLOCKS", 1}, {"LAYERS", 2}, {"LTYPES", 2}, {"REGAPPS", 1}, {"ALL", 1}});
        if (type >= 0) break;
        run.Print("\nInvalid option keyword.");
        if (HostCommands::Get().feedingFromPlugin) {
            run.failed = true;
            return;
        }
    }
    std::string pattern;
    if (!run.Text("\nEnter name(s) to purge <*>: ", &pattern)) return;
    if (Trim(pattern).empty()) pattern = "*";
    bool verify = true;
    for (;;) {
        if (!run.Text("\nVerify each name to be purged? [Yes/No/All] <Yes>: ", &answer)) return;
        if (Trim(answer).empty()) break;
        int o = cmd::MatchOption(answer, {{"YES", 1}, {"NO", 1}, {"ALL", 1}});
        if (o >= 0) {
            verify = o == 0;
            break;
        }
        run.Print("\nInvalid option keyword.");
    }
    if (type < 4) {
        PurgeKind(run, Kind(type), pattern, &verify, true);
        return;
    }
    // everything: blocks first, so that what only they used is free
    for (Kind k : {Kind::Block, Kind::Layer, Kind::Ltype, Kind::Regapp})
        if (!PurgeKind(run, k, pattern, &verify, false)) return;
}

}  // namespace

static void RegisterPurgeCommand() { HostCommands::Get().Register({"PURGE", "-PURGE"}, PurgeCommand); }

static CommandRegistrar registrar(RegisterPurgeCommand);

}  // namespace torvel
