// sds_entmake, sds_entmod and sds_entdel keeping objects whole: lists a
// plug-in builds in any order, with or without subclass markers, are laid out
// as the file format wants; an object made again from its own list and then
// deleted keeps its handle, layout, group and place in the drawing order; a
// dimension whose text changes shows the new text. In-process on the API,
// and end to end through the console host with the plug-in's laydel, laymrg
// and find, the saved drawing read back by torvel and by ezdxf.
#include "test_cmd_support.h"

#include <sstream>

#include "blocks/block_test_support.h"
#include "database/empty_drawing.h"
#include "xdata/ezdxf_query.h"

using namespace torvel;

namespace {

// ---- in-process --------------------------------------------------------------

class Entmake : public cmd_test::CommandTest {
protected:
    static std::vector<std::string> Markers(const GroupList &g) {
        std::vector<std::string> out;
        for (const Group &x : g)
            if (x.code == 100) out.push_back(x.TextString());
        return out;
    }
    // The subclass marker under which the first group `code` stands.
    static std::string SectionOf(const GroupList &g, int code) {
        std::string section = "<none>";
        for (const Group &x : g) {
            if (x.code == 100) section = x.TextString();
            else if (x.code == code) return section;
        }
        return "<missing>";
    }
    const DbObject *Last() { return Db().Get(Db().LastEntity()); }
};

TEST_F(Entmake, ListsInAnyShapeAreLaidOutAsTheFormatWants) {
    sds_point at = {2, 3, 0}, to = {5, 3, 0};
    struct Case {
        const char *what;
        sds_resbuf *list;
        std::vector<std::string> markers;
        std::vector<std::pair<int, std::string>> sections;
    };
    Case cases[] = {
        // an attribute turned into a definition the way ncopy does it: the
        // entity marker gone, the attribute's marker kept, the prompt and
        // properties tacked on at the end
        {"attribute read as a definition",
         sds_buildlist(RTDXF0, "ATTDEF", 8, "NOTES", 100, "AcDbText", 10, at, 40, 2.5, 1, "KITCHEN", 100,
                       "AcDbAttribute", 2, "ROOM", 70, 0, 62, 256, 6, "BYLAYER", 3, "KITCHEN", 0),
         {"AcDbEntity", "AcDbText", "AcDbAttributeDefinition"},
         {{8, "AcDbEntity"}, {62, "AcDbEntity"}, {6, "AcDbEntity"}, {1, "AcDbText"}, {10, "AcDbText"},
          {2, "AcDbAttributeDefinition"}, {3, "AcDbAttributeDefinition"}}},
        // the right markers, a colour and visibility added at the end
        {"line with a colour added",
         sds_buildlist(RTDXF0, "LINE", 100, "AcDbEntity", 8, "0", 100, "AcDbLine", 10, at, 11, to, 62, 3, 60, 1, 0),
         {"AcDbEntity", "AcDbLine"},
         {{8, "AcDbEntity"}, {62, "AcDbEntity"}, {60, "AcDbEntity"}, {10, "AcDbLine"}, {11, "AcDbLine"}}},
        // a subclass the layout does not know is the object's own
        {"dimension of a newer subclass",
         sds_buildlist(RTDXF0, "DIMENSION", 100, "AcDbEntity", 8, "0", 100, "AcDbDimension", 10, at, 70, 9, 100,
                       "AcDbRadialDimensionLarge", 15, to, 0),
         {"AcDbEntity", "AcDbDimension", "AcDbRadialDimensionLarge"},
         {{10, "AcDbDimension"}, {15, "AcDbRadialDimensionLarge"}}},
        // no markers, groups in any order
        {"circle without markers",
         sds_buildlist(40, 4.0, RTDXF0, "CIRCLE", 62, 1, 10, at, 8, "0", 0),
         {"AcDbEntity", "AcDbCircle"},
         {{62, "AcDbEntity"}, {40, "AcDbCircle"}, {10, "AcDbCircle"}}},
    };
    for (Case &c : cases) {
        ASSERT_NE(c.list, nullptr);
        EXPECT_EQ(sds_entmake(c.list), RTNORM) << c.what;
        sds_relrb(c.list);
        const DbObject *made = Last();
        ASSERT_TRUE(made) << c.what;
        EXPECT_EQ(Markers(made->groups), c.markers) << c.what;
        for (auto &[code, section] : c.sections) EXPECT_EQ(SectionOf(made->groups, code), section) << c.what << " " << code;
    }
}

TEST_F(Entmake, AnUnchangedEntmodKeepsAnObjectsOwnLayout) {
    // a viewport-like trailing group of the entity section's codes that the
    // object already had stays where the file put it
    ObjectId id = Db().AddEntity("LINE", {Group::Str(100, "AcDbEntity"), Group::Str(8, "0"), Group::Str(100, "AcDbLine"),
                                          Group::Pt(10, 0, 0), Group::Pt(11, 1, 0), Group::Int(60, 0)},
                                 Db().ModelSpace());
    GroupList before = Db().Get(id)->groups;
    sds_name e;
    Host::Get().NameOf(id, e);
    sds_resbuf *l = sds_entget(e);
    ASSERT_EQ(sds_entmod(l), RTNORM);
    sds_relrb(l);
    EXPECT_EQ(Db().Get(id)->groups, before);
}

TEST_F(Entmake, AnAnonymousBlockMadeUnderItsFullNameIsRedefined) {
    auto make = [](sds_resbuf *l) {
        int status = sds_entmake(l);
        sds_relrb(l);
        return status;
    };
    sds_point base = {0, 0, 0}, a = {0, 0, 0}, b = {1, 1, 0};
    ASSERT_EQ(make(sds_buildlist(RTDXF0, "BLOCK", 2, "*U", 70, 1, 10, base, 0)), RTNORM);
    ASSERT_EQ(make(sds_buildlist(RTDXF0, "LINE", 10, a, 11, b, 60, 1, 0)), RTNORM);
    ASSERT_EQ(make(sds_buildlist(RTDXF0, "ENDBLK", 0)), RTKWORD);
    char name[SDS_MAX_STRING];
    ASSERT_EQ(sds_getinput(name), RTNORM);
    size_t blocks = Db().BlockRecords().size();

    // made again under the name the host gave it: the same block, new content
    ASSERT_EQ(make(sds_buildlist(RTDXF0, "BLOCK", 2, name, 70, 1, 10, base, 0)), RTNORM);
    ASSERT_EQ(make(sds_buildlist(RTDXF0, "CIRCLE", 10, a, 40, 2.0, 60, 0, 0)), RTNORM);
    ASSERT_EQ(make(sds_buildlist(RTDXF0, "ENDBLK", 0)), RTKWORD);
    char again[SDS_MAX_STRING];
    ASSERT_EQ(sds_getinput(again), RTNORM);
    EXPECT_STREQ(again, name);
    EXPECT_EQ(Db().BlockRecords().size(), blocks);
    std::vector<std::string> live;
    for (ObjectId e : Db().Block(Db().BlockByName(name))->entities)
        if (!Db().Get(e)->erased) live.push_back(Db().Get(e)->type);
    EXPECT_EQ(live, std::vector<std::string>{"CIRCLE"});

    // "*U" alone still asks for a new one
    ASSERT_EQ(make(sds_buildlist(RTDXF0, "BLOCK", 2, "*U", 70, 1, 10, base, 0)), RTNORM);
    ASSERT_EQ(make(sds_buildlist(RTDXF0, "LINE", 10, a, 11, b, 0)), RTNORM);
    ASSERT_EQ(make(sds_buildlist(RTDXF0, "ENDBLK", 0)), RTKWORD);
    ASSERT_EQ(sds_getinput(again), RTNORM);
    EXPECT_STRNE(again, name);
}

// A reference with two attributes in a block that is not the current space,
// between two lines; made again from its lists without its second attribute,
// then the original deleted, as laydel does.
TEST_F(Entmake, AReferenceMadeAgainAndDeletedKeepsItsPlaceHandleAndParts) {
    Layer("ANNO");
    Block("TB", {{"LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 9, 0)}}});
    ObjectId sheet = Db().CreateBlock("*Paper_Space0", 0, {0, 0, 0});
    ObjectId before = Add("LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 1, 0)}, sheet);
    ObjectId ref = Add("INSERT", {Group::Int(67, 1), Group::Str(8, "0"), Group::Int(66, 1), Group::Str(2, "TB"),
                                  Group::Pt(10, 5, 5)},
                       sheet);
    auto attrib = [&](const char *tag, const char *layer) {
        return Add("ATTRIB", {Group::Int(67, 1), Group::Str(8, layer), Group::Pt(10, 5, 5), Group::Real(40, 1),
                              Group::Str(1, "v"), Group::Str(2, tag), Group::Int(70, 0)},
                   sheet, ref);
    };
    ObjectId kept = attrib("TITLE", "ANNO"), dropped = attrib("NO", "ANNO");
    ObjectId end = Add("SEQEND", {Group::Int(67, 1), Group::Str(8, "0")}, sheet, ref);
    ObjectId after = Add("LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 2), Group::Pt(11, 1, 2)}, sheet);
    const uint64_t refHandle = Db().Get(ref)->handle, keptHandle = Db().Get(kept)->handle;
    Run({cmd_test::T("LINE"), cmd_test::T("0,0"), cmd_test::T("1,1"), cmd_test::T("")});   // what was made so far is a step of its own
    cmd_test::Snapshot start = cmd_test::Take(Db());

    auto remake = [&](ObjectId id) {
        sds_name n;
        Host::Get().NameOf(id, n);
        sds_resbuf *l = sds_entget(n);
        EXPECT_EQ(sds_entmake(l), RTNORM);
        sds_relrb(l);
    };
    remake(ref);
    ObjectId made = Db().LastEntity();
    remake(kept);
    remake(end);
    sds_name old;
    Host::Get().NameOf(ref, old);
    ASSERT_EQ(sds_entdel(old), RTNORM);

    const DbObject *r = Db().Get(ref);
    EXPECT_FALSE(r->erased);
    EXPECT_EQ(r->handle, refHandle);
    EXPECT_EQ(r->block, sheet);
    EXPECT_EQ(GroupString(r->groups, 5), HandleToHex(refHandle));
    EXPECT_EQ(GroupString(r->groups, 330), HandleToHex(Db().Get(sheet)->handle));
    EXPECT_TRUE(Db().Get(made)->erased);
    std::vector<ObjectId> order;
    for (ObjectId e : Db().Block(sheet)->entities)
        if (!Db().Get(e)->erased) order.push_back(e);
    EXPECT_EQ(order, (std::vector<ObjectId>{before, ref, kept, end, after}));
    EXPECT_EQ(Db().Get(kept)->handle, keptHandle);
    EXPECT_TRUE(Db().Get(dropped)->erased);

    // undo puts the reference back as it was
    Undo();
    EXPECT_EQ(cmd_test::Differences(start, Db()).find("object"), std::string::npos)
        << cmd_test::Differences(start, Db());
    EXPECT_FALSE(Db().Get(dropped)->erased);
}

TEST_F(Entmake, ACopyMadeFromAListWhoseOriginalStaysIsANewObject) {
    ObjectId line = Line(0, 0, 1, 0);
    sds_name n;
    Host::Get().NameOf(line, n);
    sds_resbuf *l = sds_entget(n);
    ASSERT_EQ(sds_entmake(l), RTNORM);
    sds_relrb(l);
    ObjectId copy = Db().LastEntity();
    ASSERT_NE(copy, line);
    // another object made in between: deleting the original is a plain delete
    sds_point a = {5, 5, 0}, b = {6, 6, 0};
    l = sds_buildlist(RTDXF0, "LINE", 10, a, 11, b, 0);
    ASSERT_EQ(sds_entmake(l), RTNORM);
    sds_relrb(l);
    ASSERT_EQ(sds_entdel(n), RTNORM);
    EXPECT_TRUE(Db().Get(line)->erased);
    EXPECT_FALSE(Db().Get(copy)->erased);
}

// ---- end to end ----------------------------------------------------------------

using block_test::Result;

// The groups of a new object of `type` placed in `block`.
ObjectId AddTo(Database &db, const std::string &type, GroupList g, ObjectId block, ObjectId owner = 0) {
    NormalizeEntity(type, g);
    return db.AddEntity(type, std::move(g), block, owner);
}

ObjectId NamedObject(Database &db, const std::string &key) {
    const DbObject *root = db.Get(db.rootDictionary);
    for (size_t i = 0; i + 1 < root->groups.size(); ++i)
        if (root->groups[i].code == 3 && root->groups[i].TextString() == key) {
            uint64_t h = 0;
            HexToHandle(root->groups[i + 1].TextString(), &h);
            return db.ByHandle(h);
        }
    return 0;
}

// A drawing with a second layout, Layout2, holding a line, a title block
// reference (handle kept in *refHandle) with attributes TITLE (layer ANNO) and
// NO (layer OLD), its end marker on OLD, and another line; the reference is
// the one member of the group TITLEBLOCK. Model space holds a line on OLD.
std::string TitleBlockDrawing(std::string *refHandle, std::string *titleHandle) {
    std::unique_ptr<Database> db = Database::CreateEmpty();
    for (const char *name : {"ANNO", "OLD"}) db->AddRecord("LAYER", DefaultRecordGroups("LAYER", name, db.get()));
    ObjectId tb = db->CreateBlock("TB", 2, {0, 0, 0});
    AddTo(*db, "LINE", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 90, 0)}, tb);
    for (const char *tag : {"TITLE", "NO"})
        AddTo(*db, "ATTDEF", {Group::Str(8, "0"), Group::Pt(10, 1, 1), Group::Real(40, 2.5), Group::Str(1, ""),
                              Group::Str(3, tag), Group::Str(2, tag), Group::Int(70, 0)},
              tb);

    // the layout: Layout1's object under another name and tab
    ObjectId layouts = NamedObject(*db, "ACAD_LAYOUT");
    GroupList layout;
    for (ObjectId id : db->objectsSection) {
        const DbObject *o = db->Get(id);
        if (o->type == "LAYOUT" && o->groups.size() > 0) {
            bool second = false;
            for (const Group &g : o->groups) {
                if (g.code == 1 && second && g.TextString() == "Layout1") layout = o->groups;
                if (g.code == 100 && g.TextString() == "AcDbLayout") second = true;
            }
        }
    }
    bool inLayout = false;
    for (Group &g : layout) {
        if (g.code == 5) g = Group::Hnd(5, "0");
        if (g.code == 100 && g.TextString() == "AcDbLayout") inLayout = true;
        if (inLayout && g.code == 1) g.SetText("Layout2");
        if (inLayout && g.code == 71) g.integer = 2;
    }
    layout.erase(layout.begin());   // the handle: a new one
    ObjectId layoutId = db->AddObject(Section::Object, "LAYOUT", layout);
    db->objectsSection.push_back(layoutId);
    ObjectId sheet = db->CreateBlock("*Paper_Space0", 0, {0, 0, 0}, layoutId);
    db->Get(layoutId)->groups.back().SetText(HandleToHex(db->Get(sheet)->handle));
    db->Get(layouts)->groups.push_back(Group::Str(3, "Layout2"));
    db->Get(layouts)->groups.push_back(Group::Hnd(350, HandleToHex(db->Get(layoutId)->handle)));

    auto paper = [](GroupList g) {
        g.insert(g.begin(), Group::Str(410, "Layout2"));
        g.insert(g.begin(), Group::Int(67, 1));
        return g;
    };
    AddTo(*db, "LINE", paper({Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)}), sheet);
    ObjectId ref = AddTo(*db, "INSERT", paper({Group::Str(8, "0"), Group::Int(66, 1), Group::Str(2, "TB"),
                                               Group::Pt(10, 100, 10)}),
                         sheet);
    ObjectId title = 0;
    for (auto [tag, layer] : {std::pair<const char *, const char *>{"TITLE", "ANNO"}, {"NO", "OLD"}}) {
        ObjectId a = AddTo(*db, "ATTRIB", paper({Group::Str(8, layer), Group::Pt(10, 101, 11), Group::Real(40, 2.5),
                                                 Group::Str(1, std::string(tag) + " value"), Group::Str(2, tag),
                                                 Group::Int(70, 0)}),
                           sheet, ref);
        if (!title) title = a;
    }
    AddTo(*db, "SEQEND", paper({Group::Str(8, "OLD")}), sheet, ref);
    AddTo(*db, "LINE", paper({Group::Str(8, "0"), Group::Pt(10, 0, 5), Group::Pt(11, 10, 5)}), sheet);
    AddTo(*db, "LINE", {Group::Str(8, "OLD"), Group::Pt(10, 0, 0), Group::Pt(11, 10, 0)}, db->ModelSpace());

    // the group, and the reactor that points the reference back to it
    ObjectId groups = NamedObject(*db, "ACAD_GROUP");
    ObjectId group = db->AddObject(Section::Object, "GROUP",
                                   {Group::Hnd(330, HandleToHex(db->Get(groups)->handle)), Group::Str(100, "AcDbGroup"),
                                    Group::Str(300, "sheet frame"), Group::Int(70, 0), Group::Int(71, 1),
                                    Group::Hnd(340, HandleToHex(db->Get(ref)->handle))});
    db->objectsSection.push_back(group);
    db->Get(groups)->groups.push_back(Group::Str(3, "TITLEBLOCK"));
    db->Get(groups)->groups.push_back(Group::Hnd(350, HandleToHex(db->Get(group)->handle)));
    GroupList &rg = db->Get(ref)->groups;
    rg.insert(rg.begin() + 1, {Group::Str(102, "{ACAD_REACTORS"), Group::Hnd(330, HandleToHex(db->Get(group)->handle)),
                               Group::Str(102, "}")});

    *refHandle = HandleToHex(db->Get(ref)->handle);
    *titleHandle = HandleToHex(db->Get(title)->handle);
    std::ostringstream out;
    WriteDxf(*db, out);
    return out.str();
}

// What ezdxf sees of Layout2 and the group.
const char kLayoutQuery[] =
    "lay = doc.layouts.get('Layout2')\n"
    "print(' '.join(e.dxftype() + ':' + e.dxf.handle for e in lay))\n"
    "for e in lay.query('INSERT'):\n"
    "    print('attribs', ' '.join(a.dxf.tag + ':' + a.dxf.handle + ':' + a.dxf.layer for a in e.attribs))\n"
    "print('group', ' '.join(e.dxf.handle for e in doc.groups.get('TITLEBLOCK')))\n"
    "print('model inserts', len(doc.modelspace().query('INSERT')))\n";

class RemadeReference : public ::testing::TestWithParam<const char *> {};

TEST_P(RemadeReference, StaysInItsLayoutGroupAndPlace) {
    std::string ref, title;
    std::string dxf = TitleBlockDrawing(&ref, &title);
    const bool merge = std::string(GetParam()) == "laymrg";
    Result run = block_test::RunScript(dxf, merge ? "laymrg\nT\nOLD\n\nT\nANNO\nY\n" : "laydel\nT\nOLD\n\nY\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(run.db->FindRecord("LAYER", "OLD") == 0 || run.db->Get(run.db->FindRecord("LAYER", "OLD"))->erased)
        << run.transcript();
    // torvel reads it back: the reference with its handle in Layout2's block
    const DbObject *r = run.ByHandle(ref);
    ASSERT_TRUE(r) << "the reference lost its handle";
    EXPECT_EQ(UpperAscii(run.db->RecordName(r->block)), "*PAPER_SPACE0");
    EXPECT_TRUE(run.ByHandle(title));

    bool available = false;
    std::string seen = tollex_test::EzdxfQuery(run.host.output_dxf, kLayoutQuery, &available);
    if (!available) GTEST_SKIP() << "python3 with ezdxf is not available";
    std::string order = seen.substr(0, seen.find('\n'));
    EXPECT_NE(order.find("LINE:"), std::string::npos) << seen;
    EXPECT_LT(order.find("LINE:"), order.find("INSERT:" + ref)) << seen;
    EXPECT_LT(order.find("INSERT:" + ref), order.rfind("LINE:")) << seen;
    std::string attribs = merge ? "attribs TITLE:" + title + ":ANNO NO:" : "attribs TITLE:" + title + ":ANNO\n";
    EXPECT_NE(seen.find(attribs), std::string::npos) << seen;
    if (merge) {
        EXPECT_NE(seen.find(":ANNO\n", seen.find("NO:")), std::string::npos) << seen;
    }
    EXPECT_NE(seen.find("group " + ref + "\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("model inserts 0"), std::string::npos) << seen;
    bool checked = false;
    EXPECT_EQ(run.Audit(&checked), "");
}

INSTANTIATE_TEST_SUITE_P(LayerCommands, RemadeReference, ::testing::Values("laydel", "laymrg"));

// Two dimensions whose blocks show their texts: one overridden with "door
// dim", one with "<> door" (the measurement, 12.5, then "door").
std::string DimensionDrawing() {
    using block_test::Ent;
    auto dimension = [](const char *handle, const char *block, const char *text, double y) {
        Ent d("DIMENSION");
        d.S(5, handle).S(8, "0").S(2, block).P(10, 12.5, y + 5).P(11, 6.25, y + 5).I(70, 33).S(1, text).P(13, 0, y)
            .P(14, 12.5, y).R(42, 12.5).S(3, "Standard");
        return d.Dxf();
    };
    auto block = [](const char *name, const char *shown, double y) {
        Ent line("LINE"), text("MTEXT");
        line.S(8, "0").P(10, 0, y + 5).P(11, 12.5, y + 5);
        text.S(8, "0").P(10, 6.25, y + 6).R(40, 2.5).I(71, 5).S(1, shown);
        return std::string("0\nBLOCK\n8\n0\n2\n") + name + "\n70\n1\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n" +
               line.Dxf() + text.Dxf() + "0\nENDBLK\n8\n0\n";
    };
    return "0\nSECTION\n2\nHEADER\n9\n$DIMDEC\n70\n2\n9\n$DIMZIN\n70\n8\n0\nENDSEC\n"
           "0\nSECTION\n2\nBLOCKS\n" +
           block("*D1", "door dim", 0) + block("*D2", "\\A1;12.5 door", 20) +
           "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + dimension("D1A", "*D1", "door dim", 0) +
           dimension("D2A", "*D2", "<> door", 20) + "0\nENDSEC\n0\nEOF\n";
}

TEST(DimensionText, FindAndReplaceRedrawsTheDimensionsBlock) {
#ifdef _WIN32
    GTEST_SKIP() << "find shows its real dialog on Windows, which a script cannot answer";
#endif
    Result run = block_test::RunScript(DimensionDrawing(), "find\nset 4000 door\nset 4001 gate\nclick 4007\ncancel\n");
    ASSERT_RAN(run);
    ASSERT_EQ(run.Value("D1A"), "gate dim") << run.transcript();
    ASSERT_EQ(run.Value("D2A"), "<> gate");
    for (auto [block, shown] : {std::pair<const char *, const char *>{"*D1", "gate dim"}, {"*D2", "\\A1;12.5 gate"}}) {
        std::vector<const DbObject *> texts = run.BlockMembers(block, "MTEXT");
        ASSERT_EQ(texts.size(), 1u) << block;
        EXPECT_EQ(GroupString(texts[0]->groups, 1), shown) << block;
    }
    bool available = false;
    std::string seen = tollex_test::EzdxfQuery(run.host.output_dxf,
                                               "for d in doc.modelspace().query('DIMENSION'):\n"
                                               "    b = doc.blocks[d.dxf.geometry]\n"
                                               "    print(d.dxf.text, '|', b.query('MTEXT')[0].text)\n",
                                               &available);
    if (!available) GTEST_SKIP() << "python3 with ezdxf is not available";
    EXPECT_EQ(seen, "gate dim | gate dim\n<> gate | \\A1;12.5 gate\n");
}

}  // namespace
