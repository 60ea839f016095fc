/*
 * Builds the minimum structure a drawing needs and fills in whatever a loaded drawing lacks.
 * CompleteDrawingStructure adds missing header variables, each table's object, a root dictionary
 * with its named dictionaries, the standard records, model and paper space with a layout each, and
 * a CLASSES section. Each step first checks whether its piece exists, so it can run over a drawing
 * that was read. Dictionaries are plain group lists, handled through Entry, Resolve and AddEntry,
 * which pair a 3 key with the 350 or 360 handle after it. CreateEmpty sets a fixed header, calls
 * CompleteDrawingStructure and adds three dashed linetypes.
 */
#include "database/empty_drawing.h"

#include "database/text_codec.h"
#include "dxf/entity_schema.h"

namespace torvel {

namespace {

// The object's handle as hex text, or "0" when the id names no object.
std::string Hex(const Database &db, ObjectId id) {
    const DbObject *o = db.Get(id);
    return o ? HandleToHex(o->handle) : "0";
}

// A new table's own object in the layout other programs write.
void EnsureTableObject(Database &db, const std::string &name) {
    // An existing table is left as it is; only a newly made one gets these groups, which replace
    // whatever EnsureTable gave its object.
    if (db.Table(name)) return;
    SymbolTable &t = db.EnsureTable(name);
    DbObject *obj = db.Get(t.table);
    GroupList g;
    g.push_back(Group::Str(2, name));
    g.push_back(Group::Hnd(5, HandleToHex(obj->handle)));
    g.push_back(Group::Hnd(330, "0"));
    g.push_back(Group::Str(100, "AcDbSymbolTable"));
    g.push_back(Group::Int(70, 0));
    // Only the DIMSTYLE table carries a second subclass marker and a 71 group.
    if (name == "DIMSTYLE") {
        g.push_back(Group::Str(100, "AcDbDimStyleTable"));
        g.push_back(Group::Int(71, 0));
    }
    obj->groups = std::move(g);
}

void EnsureRecord(Database &db, const std::string &table, const std::string &name, GroupList groups = {}) {
    if (db.FindRecord(table, name)) return;
    // With no groups given, the record's default groups are taken for that table and name.
    if (groups.empty()) groups = DefaultRecordGroups(table, name, &db);
    db.AddRecord(table, std::move(groups));
}

GroupList Linetype(const std::string &name, const std::string &description, std::vector<double> dashes) {
    GroupList g;
    g.push_back(Group::Str(100, "AcDbSymbolTableRecord"));
    g.push_back(Group::Str(100, "AcDbLinetypeTableRecord"));
    g.push_back(Group::Str(2, name));
    g.push_back(Group::Int(70, 0));
    g.push_back(Group::Str(3, description));
    g.push_back(Group::Int(72, 65));
    // 73 counts the dashes and 40 is the sum of their absolute values: CENTER's 31.75, -6.35,
    // 6.35, -6.35 gives 50.8, while Continuous, with no dashes, gives 0.
    g.push_back(Group::Int(73, int64_t(dashes.size())));
    double total = 0;
    for (double d : dashes) total += d < 0 ? -d : d;
    g.push_back(Group::Real(40, total));
    // Each dash value is followed by a 74 group of 0.
    for (double d : dashes) {
        g.push_back(Group::Real(49, d));
        g.push_back(Group::Int(74, 0));
    }
    return g;
}

// The handle text paired with `key` in a dictionary, or "".
std::string Entry(const DbObject &dict, const std::string &key) {
    const GroupList &g = dict.groups;
    // Walks adjacent pairs, so a 3 group in the last place never matches; the first matching pair
    // wins.
    for (size_t i = 0; i + 1 < g.size(); ++i)
        if (g[i].code == 3 && g[i].TextString() == key && (g[i + 1].code == 350 || g[i + 1].code == 360)) return g[i + 1].TextString();
    return "";
}

ObjectId Resolve(const Database &db, const std::string &hex) {
    uint64_t h = 0;
    // An unreadable or zero handle, a handle no object has and an erased object all give 0, so
    // callers treat them alike as missing.
    if (!HexToHandle(hex, &h) || h == 0) return 0;
    ObjectId id = db.ByHandle(h);
    const DbObject *o = db.Get(id);
    return (o && !o->erased) ? id : 0;
}

ObjectId AddToObjects(Database &db, const std::string &type, GroupList groups, uint64_t handle = 0) {
    // The new object is also appended to objectsSection, which puts it last in the OBJECTS order.
    ObjectId id = db.AddObject(Section::Object, type, std::move(groups), handle);
    db.objectsSection.push_back(id);
    return id;
}

void AddEntry(Database &db, ObjectId dict, const std::string &key, ObjectId value) {
    DbObject *d = db.Get(dict);
    // a key whose object is gone points to the new one
    for (size_t i = 0; i + 1 < d->groups.size(); ++i)
        if (d->groups[i].code == 3 && d->groups[i].TextString() == key &&
            (d->groups[i + 1].code == 350 || d->groups[i + 1].code == 360)) {
            // The first pair holding the key is rewritten in place, whatever it pointed to, and no
            // second entry is made.
            d->groups[i + 1].SetText(Hex(db, value));
            return;
        }
    // entries of a dictionary with a default sit before its second subclass
    size_t at = d->groups.size();
    for (size_t i = 0; i < d->groups.size(); ++i)
        if (d->groups[i].code == 100 && d->groups[i].Text() == "AcDbDictionaryWithDefault") { at = i; break; }
    // Both groups are inserted at the same position in reverse order, so the list reads 3 key,
    // then 350 handle, ahead of the marker or at the end.
    d->groups.insert(d->groups.begin() + long(at), Group::Hnd(350, Hex(db, value)));
    d->groups.insert(d->groups.begin() + long(at), Group::Str(3, key));
}

GroupList Dictionary(const std::string &owner) {
    return {Group::Hnd(330, owner), Group::Str(100, "AcDbDictionary"), Group::Int(281, 1)};
}

// The dictionary under `key` in the root dictionary, made when missing.
ObjectId EnsureNamedDictionary(Database &db, const std::string &key) {
    DbObject *root = db.Get(db.rootDictionary);
    // An entry that resolves to a live object is used as it is, whatever its type.
    if (ObjectId id = Resolve(db, Entry(*root, key))) return id;
    std::string rootHex = Hex(db, db.rootDictionary);
    ObjectId id;
    if (key == "ACAD_PLOTSTYLENAME") {
        // ACAD_PLOTSTYLENAME is a dictionary with a default: a placeholder object named Normal,
        // which the 340 group points to.
        id = AddToObjects(db, "ACDBDICTIONARYWDFLT", Dictionary(rootHex));
        ObjectId normal = AddToObjects(db, "ACDBPLACEHOLDER", {Group::Hnd(330, Hex(db, id))});
        // The Normal entry is added before the AcDbDictionaryWithDefault marker and its 340 are
        // appended, so it lands ahead of the marker, where later AddEntry calls also insert.
        AddEntry(db, id, "Normal", normal);
        DbObject *d = db.Get(id);
        d->groups.push_back(Group::Str(100, "AcDbDictionaryWithDefault"));
        d->groups.push_back(Group::Hnd(340, Hex(db, normal)));
    } else {
        id = AddToObjects(db, "DICTIONARY", Dictionary(rootHex));
        // ACAD_MLINESTYLE starts with a Standard MLINESTYLE whose two elements have 49 values of
        // 0.5 and -0.5.
        if (key == "ACAD_MLINESTYLE") {
            GroupList s = {Group::Hnd(330, Hex(db, id)), Group::Str(100, "AcDbMlineStyle"), Group::Str(2, "Standard"),
                           Group::Int(70, 0), Group::Str(3, ""), Group::Int(62, 256), Group::Real(51, 90),
                           Group::Real(52, 90), Group::Int(71, 2), Group::Real(49, 0.5), Group::Int(62, 256),
                           Group::Str(6, "BYLAYER"), Group::Real(49, -0.5), Group::Int(62, 256),
                           Group::Str(6, "BYLAYER")};
            AddEntry(db, id, "Standard", AddToObjects(db, "MLINESTYLE", std::move(s)));
        }
    }
    // The new dictionary is registered in the root under the key, which rewrites a root entry that
    // pointed to a missing or erased object.
    AddEntry(db, db.rootDictionary, key, id);
    return id;
}

GroupList LayoutGroups(const std::string &owner, const std::string &name, int tab, const std::string &record) {
    GroupList g;
    auto S = [&](int c, const std::string &s) { g.push_back(Group::Str(c, s)); };
    auto I = [&](int c, int64_t v) { g.push_back(Group::Int(c, v)); };
    auto R = [&](int c, double v) { g.push_back(Group::Real(c, v)); };
    auto P = [&](int c, double x, double y, double z = 0) { g.push_back(Group::Pt(c, x, y, z)); };
    // The first 330 names the owning dictionary, and the last one points to the space's block
    // record; the sheet is 420 by 297.
    g.push_back(Group::Hnd(330, owner));
    S(100, "AcDbPlotSettings");
    S(1, ""); S(2, "none_device"); S(4, "ISO_A3_(420.00_x_297.00_MM)"); S(6, "");
    R(40, 7.5); R(41, 20); R(42, 7.5); R(43, 20); R(44, 420); R(45, 297); R(46, 0); R(47, 0); R(48, 0); R(49, 0);
    R(140, 0); R(141, 0); R(142, 1); R(143, 1);
    // Group 70 of the plot settings is 1024 only for tab 0, the model layout.
    I(70, tab == 0 ? 1024 : 0); I(72, 1); I(73, 1); I(74, 5); S(7, ""); I(75, 16); R(147, 1); R(148, 0); R(149, 0);
    S(100, "AcDbLayout");
    S(1, name); I(70, 1); I(71, tab);
    // Extents start inverted, with the minimum at 1e20 above the maximum at -1e20, as the header's
    // $EXTMIN and $EXTMAX do.
    P(10, 0, 0); P(11, 420, 297); P(12, 0, 0, 0); P(14, 1e20, 1e20, 1e20); P(15, -1e20, -1e20, -1e20);
    R(146, 0); P(13, 0, 0, 0); P(16, 1, 0, 0); P(17, 0, 1, 0); I(76, 0);
    g.push_back(Group::Hnd(330, record));
    return g;
}

void EnsureLayout(Database &db, ObjectId space, const std::string &name, int tab) {
    DbObject *rec = db.Get(space);
    if (!rec) return;
    Group *link = FindGroup(rec->groups, 340);
    // a pointer to a layout the file lacks: the layout is made under that
    // handle, so that the pointer stays as it came
    uint64_t named = 0;
    if (link) {
        ObjectId layout = Resolve(db, link->TextString());
        // A 340 that resolves to a LAYOUT means the space already has its layout.
        if (layout && db.Get(layout)->type == "LAYOUT") return;
        // (not when another object of the file, read but not placed yet, has it)
        if (!HexToHandle(link->TextString(), &named) || db.ByHandle(named) ||
            (db.reservedHandle && db.reservedHandle(named)))
            named = 0;
    }
    ObjectId dict = EnsureNamedDictionary(db, "ACAD_LAYOUT");
    // When a handle is to be kept, a layout of the same name in the dictionary is not reused.
    ObjectId layout = named ? 0 : Resolve(db, Entry(*db.Get(dict), name));
    if (!layout || db.Get(layout)->type != "LAYOUT") {
        std::string key = name;
        // A key already holding a live object gets a number: Layout1, then Layout1 (2), Layout1
        // (3) and so on.
        for (int n = 2; Resolve(db, Entry(*db.Get(dict), key)); ++n) key = name + " (" + std::to_string(n) + ")";
        // A named value of 0 lets AddObject hand out a new handle.
        layout = AddToObjects(db, "LAYOUT", LayoutGroups(Hex(db, dict), key, tab, Hex(db, space)), named);
        AddEntry(db, dict, key, layout);
    }
    // The record and its 340 are looked up again, then pointed at the layout that was found or
    // made; a record without a 340 gets one appended.
    rec = db.Get(space);
    link = FindGroup(rec->groups, 340);
    if (link) link->SetText(Hex(db, layout));
    else rec->groups.push_back(Group::Hnd(340, Hex(db, layout)));
}

GroupList ClassEntry(const std::string &dxfName, const std::string &cppName, const std::string &app) {
    // Groups 90, 280 and 281 are stored as the string "0".
    return {Group::Str(0, "CLASS"), Group::Str(1, dxfName), Group::Str(2, cppName), Group::Str(3, app),
            Group::Str(90, "0"), Group::Str(280, "0"), Group::Str(281, "0")};
}

}  // namespace

void EnsureTables(Database &db) {
    // Each table named by TableNames gets its object when it has none.
    for (const std::string &name : Database::TableNames()) EnsureTableObject(db, name);
}

void CompleteDrawingStructure(Database &db) {
    // A missing $ACADVER goes first in the header, as AC1015.
    if (!db.HeaderVar("$ACADVER")) db.header.insert(db.header.begin(), {"$ACADVER", {Group::Str(1, "AC1015")}});
    // written from the next handle; kept here so that the header read back is the same
    if (!db.HeaderVar("$HANDSEED")) db.header.emplace_back("$HANDSEED", GroupList{Group::Hnd(5, "0")});
    EnsureTables(db);

    // The root dictionary comes first among the objects.
    const DbObject *root = db.Get(db.rootDictionary);
    // A root that is missing, erased or not a DICTIONARY is replaced by a new one owned by "0",
    // and it is put first in objectsSection.
    if (!root || root->erased || root->type != "DICTIONARY") {
        db.rootDictionary = db.AddObject(Section::Object, "DICTIONARY", Dictionary("0"));
        db.objectsSection.insert(db.objectsSection.begin(), db.rootDictionary);
    }
    // Each named dictionary is looked up in the root and made when its entry is absent or dead, so
    // the root must exist before this loop.
    for (const char *key : {"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MLINESTYLE", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME"})
        EnsureNamedDictionary(db, key);

    // Each record is added only when its table has no record of that name. Only Continuous has its
    // groups given here; the rest take the defaults.
    EnsureRecord(db, "VPORT", "*Active");
    EnsureRecord(db, "LTYPE", "ByBlock");
    EnsureRecord(db, "LTYPE", "ByLayer");
    EnsureRecord(db, "LTYPE", "Continuous", Linetype("Continuous", "Solid line", {}));
    EnsureRecord(db, "LAYER", "0");
    EnsureRecord(db, "STYLE", "Standard");
    EnsureRecord(db, "APPID", "ACAD");
    EnsureRecord(db, "DIMSTYLE", "Standard");

    // Model and paper space are found by block name and created when missing, then set as the
    // database's spaces before the layouts link to them.
    ObjectId model = db.BlockByName("*Model_Space");
    if (!model) model = db.CreateBlock("*Model_Space", 0, {0, 0, 0});
    ObjectId paper = db.BlockByName("*Paper_Space");
    if (!paper) paper = db.CreateBlock("*Paper_Space", 0, {0, 0, 0});
    db.SetSpaces(model, paper);
    EnsureLayout(db, model, "Model", 0);
    EnsureLayout(db, paper, "Layout1", 1);
    // the other paper spaces (*Paper_Space0, *Paper_Space1 ...) each get theirs too
    int tab = 2;
    // Other block records whose upper-cased name starts with *PAPER_SPACE and is longer than it
    // get Layout2, Layout3 and so on, in table order. Erased records and the main paper space are
    // skipped.
    for (ObjectId rec : db.BlockRecords()) {
        const DbObject *r = db.Get(rec);
        if (rec == paper || !r || r->erased) continue;
        std::string name = UpperAscii(db.RecordName(rec));
        if (name.size() > 12 && name.compare(0, 12, "*PAPER_SPACE") == 0) {
            EnsureLayout(db, rec, "Layout" + std::to_string(tab), tab);
            ++tab;
        }
    }

    bool hasClasses = false;
    // Any kept section named CLASSES counts, and then none is added.
    for (const auto &sec : db.extraSections) hasClasses = hasClasses || sec.first == "CLASSES";
    if (!hasClasses) {
        GroupList classes;
        for (const GroupList &c : {ClassEntry("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", "ObjectDBX Classes"),
                                   ClassEntry("ACDBPLACEHOLDER", "AcDbPlaceHolder", "ObjectDBX Classes"),
                                   ClassEntry("LAYOUT", "AcDbLayout", "ObjectDBX Classes"),
                                   ClassEntry("DICTIONARYVAR", "AcDbDictionaryVar", "ObjectDBX Classes")})
            classes.insert(classes.end(), c.begin(), c.end());
        // The new section, holding four CLASS entries, is inserted ahead of every other kept
        // section.
        db.extraSections.insert(db.extraSections.begin(), {"CLASSES", std::move(classes)});
    }
}

std::unique_ptr<Database> Database::CreateEmpty() {
    auto db = std::make_unique<Database>();
    Database &d = *db;
    // Each lambda wraps one value as a single group with the given code; the variables are set in
    // this order before any structure exists.
    auto S = [&](const char *var, int code, const std::string &v) { d.SetHeaderVar(var, {Group::Str(code, v)}); };
    auto I = [&](const char *var, int code, int64_t v) { d.SetHeaderVar(var, {Group::Int(code, v)}); };
    auto R = [&](const char *var, int code, double v) { d.SetHeaderVar(var, {Group::Real(code, v)}); };
    auto P = [&](const char *var, double x, double y, double z = 0) { d.SetHeaderVar(var, {Group::Pt(10, x, y, z)}); };
    S("$ACADVER", 1, "AC1015");
    I("$ACADMAINTVER", 70, 6);
    // The new drawing names the database's own code page as its $DWGCODEPAGE.
    S("$DWGCODEPAGE", 3, DrawingNameOfCodepage(DatabaseCodepage()));
    P("$INSBASE", 0, 0, 0);
    P("$EXTMIN", 1e20, 1e20, 1e20);
    P("$EXTMAX", -1e20, -1e20, -1e20);
    P("$LIMMIN", 0, 0);
    P("$LIMMAX", 420, 297);
    I("$ORTHOMODE", 70, 0);
    I("$REGENMODE", 70, 1);
    I("$FILLMODE", 70, 1);
    I("$QTEXTMODE", 70, 0);
    I("$MIRRTEXT", 70, 0);
    R("$LTSCALE", 40, 1);
    I("$ATTMODE", 70, 1);
    R("$TEXTSIZE", 40, 2.5);
    R("$TRACEWID", 40, 1);
    S("$TEXTSTYLE", 7, "Standard");
    S("$CLAYER", 8, "0");
    S("$CELTYPE", 6, "ByLayer");
    I("$CECOLOR", 62, 256);
    R("$CELTSCALE", 40, 1);
    R("$DIMSCALE", 40, 1);
    R("$DIMASZ", 40, 2.5);
    R("$DIMEXO", 40, 0.625);
    R("$DIMEXE", 40, 1.25);
    R("$DIMTP", 40, 0);
    R("$DIMTM", 40, 0);
    R("$DIMTXT", 40, 2.5);
    I("$DIMTOL", 70, 0);
    R("$DIMLFAC", 40, 1);
    S("$DIMSTYLE", 2, "Standard");
    R("$DIMTFAC", 40, 1);
    R("$DIMGAP", 40, 0.625);
    I("$DIMDEC", 70, 4);
    I("$DIMTDEC", 70, 4);
    I("$DIMAZIN", 70, 0);
    I("$LUNITS", 70, 2);
    I("$LUPREC", 70, 4);
    R("$FILLETRAD", 40, 0);
    I("$AUNITS", 70, 0);
    I("$AUPREC", 70, 0);
    R("$ELEVATION", 40, 0);
    R("$THICKNESS", 40, 0);
    I("$LIMCHECK", 70, 0);
    R("$CHAMFERA", 40, 0);
    R("$CHAMFERB", 40, 0);
    R("$ANGBASE", 50, 0);
    I("$ANGDIR", 70, 0);
    I("$PDMODE", 70, 0);
    R("$PDSIZE", 40, 0);
    R("$PLINEWID", 40, 0);
    d.SetHeaderVar("$HANDSEED", {Group::Hnd(5, "0")});  // written from the next handle
    P("$UCSORG", 0, 0, 0);
    P("$UCSXDIR", 1, 0, 0);
    P("$UCSYDIR", 0, 1, 0);
    I("$TILEMODE", 70, 1);
    P("$PINSBASE", 0, 0, 0);
    P("$PEXTMIN", 1e20, 1e20, 1e20);
    P("$PEXTMAX", -1e20, -1e20, -1e20);
    P("$PLIMMIN", 0, 0);
    P("$PLIMMAX", 420, 297);
    I("$UCSFOLLOW", 70, 0);
    I("$PLINEGEN", 70, 0);
    I("$PSLTSCALE", 70, 1);
    S("$CMLSTYLE", 2, "Standard");
    I("$MEASUREMENT", 70, 1);
    d.SetHeaderVar("$CELWEIGHT", {Group::Int(370, -1)});
    d.SetHeaderVar("$LWDISPLAY", {Group::Int(290, 0)});
    I("$INSUNITS", 70, 4);
    d.SetHeaderVar("$PSTYLEMODE", {Group::Int(290, 1)});
    d.SetHeaderVar("$EXTNAMES", {Group::Int(290, 1)});

    // $ACADVER and $HANDSEED are already set, so this only adds the tables, dictionaries, records,
    // spaces, layouts and classes.
    CompleteDrawingStructure(d);
    // These are added without a lookup, since a new drawing has no such records. Their pattern
    // lengths come to 50.8, 9.525 and 19.05.
    d.AddRecord("LTYPE", Linetype("CENTER", "Center ____ _ ____ _ ____ _ ____ _ ____ _ ____", {31.75, -6.35, 6.35, -6.35}));
    d.AddRecord("LTYPE", Linetype("HIDDEN", "Hidden __ __ __ __ __ __ __ __ __ __ __ __ __ __", {6.35, -3.175}));
    d.AddRecord("LTYPE", Linetype("DASHED", "Dashed __ __ __ __ __ __ __ __ __ __ __ __ __ _", {12.7, -6.35}));
    return db;
}

}  // namespace torvel
