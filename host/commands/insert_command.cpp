// -INSERT (and INSERT): places a block, or a DXF drawing as a block (a
// drawing library's ".dwg" files that hold DXF text are read the same way).
//
// A drawing file becomes a block named after the file: its model-space
// objects are the block's objects, its base point the drawing's $INSBASE.
// Its layers, linetypes, styles, dimension styles and applications are
// merged into the drawing without touching records that already exist; its
// own blocks come along (existing names are kept, anonymous ones renamed).
// A block name that already exists is inserted as it is.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "api/host.h"
#include "api/host_internal.h"
#include "commands/engine.h"
#include "commands/explode_command.h"
#include "database/file_names.h"
#include "dxf/dxf_reader.h"
#include "dxf/entity_schema.h"
#include "geometry/geometry.h"

namespace torvel {

namespace {

// Strips any folder and then the last extension. "lib/bolt.dxf" gives "bolt". A name that starts
// with a dot, such as ".dxf", keeps the whole name.
std::string BaseName(const std::string &path) {
    size_t slash = path.find_last_of("/\\");
    std::string b = slash == std::string::npos ? path : path.substr(slash + 1);
    // When there is no slash, a drive prefix is also dropped: "C:bolt.dxf" gives "bolt".
    if (b.size() > 1 && b[1] == ':' && slash == std::string::npos) b = b.substr(2);
    size_t dot = b.find_last_of('.');
    if (dot != std::string::npos && dot > 0) b = b.substr(0, dot);
    return b;
}

std::string Extension(const std::string &path) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.find_last_of('.');
    // A dot that sits inside a folder name is not an extension: "a.b/file" gives "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return UpperAscii(path.substr(dot + 1));
}

// The file a name (text of the host's code page) stands for, as typed, with
// ".dxf" added, beside the drawing or on the search path: its file system
// name, empty when there is none.
std::string FindDrawingFile(const std::string &text) {
    // Every candidate from FileNamesToTry is tried as given and, when it has no extension, also
    // with ".dxf" added. "bolt" is tried as "bolt" and then "bolt.dxf".
    std::vector<std::string> names;
    for (const std::string &name : FileNamesToTry(text)) {
        names.push_back(name);
        if (Extension(name).empty()) names.push_back(name + ".dxf");
    }
    const std::string &name = names.front();
    // The first candidate decides whether a folder was given, by a slash or a drive. With a
    // folder, only the name itself is tried. Without one, the name is tried as given, then in the
    // drawing's folder, then in each search-path folder, in that order.
    bool hasFolder = name.find_first_of("/\\") != std::string::npos || (name.size() > 1 && name[1] == ':');
    std::vector<std::string> dirs = {""};
    if (!hasFolder) {
        const std::string &drawing = Host::Get().drawingPath;
        size_t slash = drawing.find_last_of("/\\");
        if (slash != std::string::npos) dirs.push_back(drawing.substr(0, slash + 1));
        for (const std::string &d : SearchPath()) dirs.push_back(d);
    }
    for (std::string d : dirs) {
        // A folder without a trailing separator gets "/" added. The empty first entry stays empty,
        // so names are tried as they are.
        if (!d.empty() && d.back() != '/' && d.back() != '\\') d += '/';
        for (const std::string &n : names)
            if (FileReadable(d + n)) return d + n;
    }
    // An empty result means no candidate was readable in any of the folders tried.
    return "";
}

// Drops the pointers into the other drawing: handles mean nothing here.
GroupList WithoutHandles(GroupList g) {
    GroupList out;
    for (Group &x : g)
        if (x.kind != ValueKind::Handle) out.push_back(std::move(x));
    return out;
}

// Layout blocks hold a drawing's spaces and not a reusable block. They are never imported, and a
// typed name like "*Model_Space" is not inserted as a block.
bool IsLayoutBlock(const std::string &name) {
    std::string u = UpperAscii(name);
    return u.rfind("*MODEL_SPACE", 0) == 0 || u.rfind("*PAPER_SPACE", 0) == 0;
}

class Importer {
public:
    Importer(Database &db, Database &src) : db_(db), src_(src) {}

    // Import order matters. Table records come first, so the layers and styles exist. Then every
    // block record is made, with names_ filled in before any contents are copied, so an insert
    // found in any block resolves its name. Last comes the drawing's model space as the new block.
    ObjectId Import(const std::string &blockName) {
        MergeTables();
        // the drawing's own blocks first, so that its inserts find them
        std::vector<std::pair<ObjectId, ObjectId>> fill;
        for (ObjectId rec : src_.BlockRecords()) {
            std::string name = src_.RecordName(rec);
            if (IsLayoutBlock(name) || !src_.Block(rec)) continue;
            std::string u = UpperAscii(name);
            if (!name.empty() && name[0] == '*') {
                // Anonymous blocks get a fresh name with the same two-character prefix: a block
                // named "*X3" gets a new "*X" name. A bare "*" uses "*U". They are created with
                // flag 1, the anonymous flag.
                std::string prefix = name.size() >= 2 ? name.substr(0, 2) : "*U";
                std::string fresh = db_.NewAnonymousBlockName(UpperAscii(prefix));
                names_[u] = fresh;
                fill.push_back({rec, db_.CreateBlock(fresh, 1, Base(rec))});
            } else if (db_.BlockByName(name)) {
                names_[u] = db_.RecordName(db_.BlockByName(name));
            } else {
                names_[u] = name;
                // Bit 1 (anonymous) is cleared from the source's flags, because this block keeps
                // its name. All other flag bits are carried over.
                int flags = int(BlockFlags(rec) & ~int64_t(1));
                fill.push_back({rec, db_.CreateBlock(name, flags, Base(rec))});
            }
        }
        // Contents are copied only after every block record exists, so names_ is complete whenever
        // an insert or dimension inside a block is renamed.
        for (auto &f : fill) CopyEntities(src_.Block(f.first)->entities, f.second);
        std::array<double, 3> base{0, 0, 0};
        // The base point is $INSBASE's point, or the origin when the header has none.
        if (const GroupList *ib = src_.HeaderVar("$INSBASE"))
            if (const Group *p = FindGroup(*ib, 10)) base = p->point;
        ObjectId rec = db_.CreateBlock(blockName, 0, base);
        if (const BlockDef *ms = src_.Block(src_.ModelSpace())) CopyEntities(ms->entities, rec);
        return rec;
    }

private:
    std::array<double, 3> Base(ObjectId rec) const { return BlockBasePoint(src_, rec).Array(); }
    // The flags are read from group 70 of the block's BLOCK entity, defaulting to 0 when the
    // definition or that entity is missing.
    int64_t BlockFlags(ObjectId rec) const {
        const BlockDef *def = src_.Block(rec);
        const DbObject *b = def ? src_.Get(def->begin) : nullptr;
        return b ? GroupInt(b->groups, 70, 0) : 0;
    }

    void MergeTables() {
        for (const char *table : {"APPID", "LTYPE", "LAYER", "STYLE", "DIMSTYLE"}) {
            const SymbolTable *t = src_.Table(table);
            if (!t) continue;
            for (ObjectId id : t->records) {
                const DbObject *r = src_.Get(id);
                if (!r || r->erased) continue;
                std::string name = GroupString(r->groups, 2);
                // Records without a name are skipped, and so are names already in this drawing, so
                // existing layers and styles keep their settings.
                if (name.empty() || db_.FindRecord(table, name)) continue;
                GroupList g = WithoutHandles(CopyableGroups(*r));
                // After the handles are dropped, CompleteRecordGroups fills in what the record
                // needs against this drawing before it is added.
                CompleteRecordGroups(table, g, &db_);
                ObjectId made = db_.AddRecord(table, std::move(g));
                if (!r->xdata.empty()) db_.SetXData(made, r->xdata);
            }
        }
    }

    void CopyEntities(const std::vector<ObjectId> &ids, ObjectId block) {
        ObjectId parent = 0, parentSrc = 0;
        for (ObjectId id : ids) {
            const DbObject *o = src_.Get(id);
            if (!o || o->erased) continue;
            // A sub-entity, such as an attribute, vertex or SEQEND, has an owner other than its
            // block. It is copied only when its owner was the last main entity copied, so the
            // children of a skipped entity are dropped with it. This relies on sub-entities
            // following their owner in `ids`.
            bool sub = o->owner != o->block;
            if (sub && (!parent || o->owner != parentSrc)) continue;
            GroupList g = WithoutHandles(CopyableGroups(*o));
            // Group 67 (paper space) is removed, because block contents belong to no space.
            for (auto it = g.begin(); it != g.end();)
                it = it->code == 67 ? g.erase(it) : it + 1;
            if (o->type == "INSERT" || IsDimension(o->type)) {
                // Inserts and dimensions name their block in group 2. The name is changed to the
                // name it has here. An entity whose block is neither imported nor already defined
                // here is skipped.
                if (Group *n = FindGroup(g, 2)) {
                    auto m = names_.find(UpperAscii(n->TextString()));
                    if (m != names_.end()) n->SetText(m->second);
                    else if (!db_.BlockByName(n->TextString())) continue;   // a block the file lacks
                }
            }
            if (o->type == "HATCH") {
                for (Group &x : g)
                    if (x.code == 97 || x.code == 71) x.integer = 0;
            }
            // A layer used by an entity but missing from the merged tables is created, so the copy
            // never names an unknown layer.
            if (const Group *lay = FindGroup(g, 8)) EnsureLayer(lay->TextString());
            // Every application named by a 1001 group is registered before the extended data is
            // attached to the copy.
            for (const Group &x : o->xdata)
                if (x.code == 1001) db_.RegisterApp(x.TextString());
            ObjectId made = db_.AddEntity(o->type, std::move(g), block, sub ? parent : 0);
            if (!o->xdata.empty()) db_.SetXData(made, o->xdata);
            // Only a main entity becomes the parent for the sub-entities that follow it.
            if (!sub) {
                parent = made;
                parentSrc = o->id;
            }
        }
    }

    Database &db_;
    Database &src_;
    std::map<std::string, std::string> names_;   // upper-case source name -> name here
};

// strtod accepts leading blanks, and trailing spaces or tabs are allowed here. Any other trailing
// character, infinity or NaN fails: "2.5 " gives 2.5, and "2x" fails.
bool ParseReal(const std::string &s, double *out) {
    if (s.empty()) return false;
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (!end || *end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// A real number answer; Enter gives `fallback`. A point answer is handed
// to `fromPoint`. False on cancel or a bad answer from a program.
bool AskReal(CommandRun &run, const std::string &prompt, double fallback, double *out, bool nonzero,
             const std::function<bool(const Vec3 &, double *)> &fromPoint = nullptr) {
    // Asks until a usable answer arrives. A point, or text that parses as a point, goes to
    // `fromPoint`. Without `fromPoint`, or when it refuses the point, the answer counts as
    // non-numeric.
    for (;;) {
        Answer a;
        if (!run.Next(prompt, &a)) return false;
        double p[3];
        if (a.kind == Answer::Point || (a.kind == Answer::Text && ParsePoint(a.text, p))) {
            if (a.kind == Answer::Point)
                for (int i = 0; i < 3; ++i) p[i] = a.point[i];
            if (fromPoint && fromPoint(Vec3(p[0], p[1], p[2]), out)) return true;
        } else if (a.kind == Answer::Text && a.text.empty()) {
            *out = fallback;
            return true;
        } else if (a.kind == Answer::Text && ParseReal(a.text, out)) {
            if (!nonzero || *out != 0) return true;
            run.Print("\nValue must be nonzero.");
            // Without echoing, the plug-in's answers cannot be corrected, so a bad value ends the
            // command instead of asking again.
            if (HostCommands::Get().feedingFromPlugin && !run.Echoing()) return false;
            continue;
        }
        run.Print("\nRequires numeric value.");
        if (HostCommands::Get().feedingFromPlugin && !run.Echoing()) return false;
    }
}

void ListBlocks(CommandRun &run) {
    Database &db = Host::Get().Db();
    run.Print("\nDefined blocks.");
    for (ObjectId rec : db.BlockRecords()) {
        std::string name = db.RecordName(rec);
        // Anonymous and layout blocks (names starting with '*') and unnamed records are not
        // listed.
        if (name.empty() || name[0] == '*') continue;
        run.Print("\n  \"" + name + "\"");
    }
}

void InsertCommand(CommandRun &run) {
    Host &h = Host::Get();
    Database &db = h.Db();
    std::string name;
    for (;;) {
        if (!run.Text("\nEnter block name or [?]: ", &name)) return;
        // A name typed in quotes loses them, so "\"my block\"" is looked up as my block.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        if (name != "?") break;
        ListBlocks(run);
        // A plug-in that asks for the list without echoing ends the command at this point.
        if (HostCommands::Get().feedingFromPlugin && !run.Echoing()) return;
    }
    if (name.empty()) return;
    ObjectId rec = 0;
    ObjectId found = db.BlockByName(name);
    // A layout block's name is never inserted. It goes on to the file lookup instead.
    if (found && !IsLayoutBlock(name)) {
        rec = found;
    } else {
        std::string path = FindDrawingFile(name);
        if (path.empty()) {
            run.Print("\n\"" + name + "\": cannot find the block or the drawing file.");
            run.failed = true;
            return;
        }
        // The block takes the file's base name as host text: a found "lib/bolt.dxf" becomes block
        // "bolt".
        std::string blockName = FileNameToText(BaseName(path));
        ObjectId existing = db.BlockByName(blockName);
        // A drawing inserted before is reused as the existing block, and the file is not read
        // again.
        if (existing && !IsLayoutBlock(blockName)) {
            rec = existing;
        } else if (Extension(path) != "DXF" && Extension(path) != "DWG") {
            run.Print("\n\"" + FileNameToText(path) + "\": only DXF drawings can be inserted.");
            run.failed = true;
            return;
        } else {
            std::string error;
            std::unique_ptr<Database> src = LoadDxfFile(path, &error);
            if (!src) {
                run.Print("\nCannot read " + FileNameToText(path) + ": " + error);
                run.failed = true;
                return;
            }
            // When the source drawing has a block with the target name itself, the insert is
            // refused before anything is imported.
            if (src->BlockByName(blockName)) {
                // the drawing would hold an insert of itself
                run.Print("\nBlock " + blockName + " references itself.");
                run.failed = true;
                return;
            }
            rec = Importer(db, *src).Import(blockName);
        }
    }
    // The stored name is taken from the record and written into the insert's group 2.
    const std::string blockName = db.RecordName(rec);
    double pt[3];
    int r = run.Point("\nSpecify insertion point or [Basepoint/Scale/X/Y/Z/Rotate]: ", pt);
    while (r == RTNONE) r = run.Point("\nSpecify insertion point or [Basepoint/Scale/X/Y/Z/Rotate]: ", pt);
    if (r != RTNORM) return;
    Vec3 ins(pt[0], pt[1], pt[2]);
    double sx = 1, sy = 1, rot = 0;
    // A point at the X prompt is an opposite corner: the X offset becomes sx and the Y offset is
    // written to sy. With ins (0,0) and corner (2,3), sx is 2 and sy is 3. A zero X offset is
    // refused.
    auto corner = [&](const Vec3 &p, double *out) {
        *out = p.x - ins.x;
        sy = p.y - ins.y;
        return *out != 0;
    };
    if (!AskReal(run, "\nEnter X scale factor, specify opposite corner, or [Corner/XYZ] <1>: ", 1, &sx, true, corner))
        return;
    if (!AskReal(run, "\nEnter Y scale factor <use X scale factor>: ", sx, &sy, true)) return;
    auto angleTo = [&](const Vec3 &p, double *out) {
        *out = std::atan2(p.y - ins.y, p.x - ins.x) * 180 / kPi;
        return true;
    };
    if (!AskReal(run, "\nSpecify rotation angle <0>: ", 0, &rot, false, angleTo)) return;

    // the insert, in the plane of the current user system
    Vec3 n = UcsNormal();
    // The point is moved from user coordinates to world coordinates and then into the object
    // system of the user normal, as INSERT's group 10 requires.
    Vec3 wins = UcsToWcs(ins);
    Vec3 ocs = WcsToOcs(wins, n);
    Vec3 ux = WcsToOcs(UcsVectorToWcs(Vec3(1, 0, 0)), n);
    // The angle of the user X axis in that object system is added, then the sum is brought into
    // [0,360). With an aligned user X axis, -30 gives 330.
    double rotation = rot + std::atan2(ux.y, ux.x) * 180 / kPi;
    rotation = std::fmod(rotation, 360.0);
    if (rotation < 0) rotation += 360.0;

    // attribute definitions, in the block's order
    std::vector<const DbObject *> defs;
    if (const BlockDef *def = db.Block(rec))
        for (ObjectId id : def->entities) {
            const DbObject *o = db.Get(id);
            // Constant attributes (bit 2 of group 70) are not asked for or made, because they live
            // in the block itself.
            if (o && !o->erased && o->type == "ATTDEF" && !(GroupInt(o->groups, 70, 0) & 2)) defs.push_back(o);
        }
    Group attreq;
    // ATTREQ set to 0 skips all questions. When the variable cannot be read, the values are asked
    // for.
    bool ask = !h.GetVar("ATTREQ", &attreq) || attreq.integer != 0;
    std::vector<std::string> values;
    bool heading = false;
    for (const DbObject *d : defs) {
        std::string value = GroupString(d->groups, 1);
        // Preset attributes (bit 8) take their default value without a question, and so does every
        // attribute when ATTREQ is 0.
        bool preset = (GroupInt(d->groups, 70, 0) & 8) != 0;
        if (ask && !preset) {
            if (!heading) {
                run.Prompt("\nEnter attribute values");
                heading = true;
            }
            std::string prompt = GroupString(d->groups, 3);
            // When the definition has no prompt (group 3), its tag (group 2) is shown as the
            // prompt.
            if (prompt.empty()) prompt = GroupString(d->groups, 2);
            std::string answer;
            if (!run.TextLine("\n" + prompt + " <" + value + ">: ", &answer)) return;
            // An empty answer keeps the default value shown between the angle brackets.
            if (!answer.empty()) value = answer;
        }
        values.push_back(value);
    }

    GroupList props;
    {
        Group v;
        h.GetVar("CLAYER", &v);
        // The insert goes on the current layer, or "0" when CLAYER is empty, and that layer is
        // created when missing.
        props.push_back(Group::Str(8, v.Text().empty() ? "0" : v.TextString()));
        EnsureLayer(props.back().TextString());
        if (h.GetVar("CECOLOR", &v)) {
            std::string c = UpperAscii(v.TextString());
            // A CECOLOR of BYBLOCK becomes colour 0, and a positive number becomes that index.
            // BYLAYER, or anything that does not read as a positive number, writes no colour
            // group.
            if (c == "BYBLOCK") props.push_back(Group::Int(62, 0));
            else if (c != "BYLAYER" && std::atoi(c.c_str()) > 0) props.push_back(Group::Int(62, std::atoi(c.c_str())));
        }
        if (h.GetVar("CELTYPE", &v) && !v.Text().empty() && UpperAscii(v.TextString()) != "BYLAYER")
            props.push_back(Group::Str(6, v.TextString()));
    }
    GroupList g = props;
    // Group 66 set to 1 tells readers that attributes and a SEQEND follow the insert.
    if (!defs.empty()) g.push_back(Group::Int(66, 1));
    g.push_back(Group::Str(2, blockName));
    g.push_back(Group::Pt(10, ocs.x, ocs.y, ocs.z));
    g.push_back(Group::Real(41, sx));
    g.push_back(Group::Real(42, sy));
    // The Z scale (43) is always the X scale.
    g.push_back(Group::Real(43, sx));
    g.push_back(Group::Real(50, rotation));
    // An extrusion is written only when the user normal is not world +Z.
    if (!(n.x == 0 && n.y == 0 && n.z > 0)) g.push_back(Group::Pt(210, n.x, n.y, n.z));
    NormalizeEntity("INSERT", g);
    ObjectId space = CurrentSpace();
    if (space == db.PaperSpace()) {
        for (Group &x : g)
            if (x.code == 100 && x.Text() == "AcDbEntity") {
                // The paper-space flag goes right after the AcDbEntity marker. The loop stops at
                // once, because insert invalidates the reference `x` and the range being walked.
                g.insert(g.begin() + (&x - &g[0]) + 1, Group::Int(67, 1));
                break;
            }
    }
    ObjectId insert = db.AddEntity("INSERT", g, space);
    // Without attribute definitions the insert has no attributes and no SEQEND.
    if (defs.empty()) return;
    DbObject *io = db.Get(insert);
    Mat4 m;
    // The insert's transform maps block coordinates into this space. Each definition's text is
    // carried through it, so the attribute sits where the definition sits in the placed block.
    InsertTransform(db, *io, &m);
    const std::string insertLayer = GroupString(props, 8, "0");
    for (size_t k = 0; k < defs.size(); ++k) {
        GroupList d = CopyableGroups(*defs[k]);
        TransformTextGroups(d, m);
        GroupList a;
        for (const Group &x : EntityProperties(d)) {
            if (x.code == 67) continue;
            // A definition on layer 0 takes the insert's layer, as block members on layer 0 do. A
            // definition with no layer group gets the insert's layer too.
            if (x.code == 8 && x.Text() == "0") a.push_back(Group::Str(8, insertLayer));   // layer 0 takes the insert's
            else a.push_back(x);
        }
        if (!FindGroup(a, 8)) a.push_back(Group::Str(8, insertLayer));
        if (space == db.PaperSpace()) a.push_back(Group::Int(67, 1));
        // The groups are copied in a fixed order, with the value (1) placed after the height. Only
        // groups the definition actually has are copied.
        for (int code : {39, 10, 40}) {
            if (const Group *x = FindGroup(d, code)) a.push_back(*x);
        }
        a.push_back(Group::Str(1, values[k]));
        for (int code : {50, 41, 51, 7, 71, 72, 11, 210, 2}) {
            if (const Group *x = FindGroup(d, code)) a.push_back(*x);
        }
        // Bit 8 (preset) is cleared, so the attribute is made as an ordinary one, and the other
        // flags are kept.
        a.push_back(Group::Int(70, GroupInt(d, 70, 0) & ~int64_t(8)));
        for (int code : {73, 74, 280}) {
            if (const Group *x = FindGroup(d, code)) a.push_back(*x);
        }
        NormalizeEntity("ATTRIB", a);
        db.AddEntity("ATTRIB", std::move(a), space, insert);
    }
    // The SEQEND that closes the attribute list goes on the insert's layer and is owned by the
    // insert.
    GroupList end;
    end.push_back(Group::Str(100, "AcDbEntity"));
    end.push_back(Group::Str(8, insertLayer));
    db.AddEntity("SEQEND", std::move(end), space, insert);
}

void RegisterInsertCommand() { HostCommands::Get().Register({"-INSERT", "INSERT"}, InsertCommand); }

CommandRegistrar registrar(RegisterInsertCommand);

}  // namespace

}  // namespace torvel
