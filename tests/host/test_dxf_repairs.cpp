// Drawings other programs write that the reader must take as they are or
// mend: data groups 5 and 102, binary files, 64-bit handles, duplicate and
// empty handles, layouts without their block record; and what the writer
// may never put in a file the reader would refuse.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

#include "dxf/dxf_limits.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "host/test_dxf_util.h"
#include "support/host_runner.h"
#include "support/test_paths.h"

using namespace torvel;
using dxf_test::CompareDrawings;
using dxf_test::ReadText;
using dxf_test::WriteText;

namespace {

// A header naming the file version. It adds a $HANDSEED entry only when seed is given, written as
// hex text like a handle.
std::string Header(const char *version, const char *seed = nullptr) {
    std::string h = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + std::string(version) + "\n";
    if (seed) h += "9\n$HANDSEED\n5\n" + std::string(seed) + "\n";
    return h + "0\nENDSEC\n";
}

std::string SectionText(const std::string &name, const std::string &body) {
    return "0\nSECTION\n2\n" + name + "\n" + body + "0\nENDSEC\n";
}

// Looks an object up by its hex handle. Text that is not a valid hex handle gives nullptr without
// touching the database.
const DbObject *ByHandle(const Database &db, const std::string &hex) {
    uint64_t h = 0;
    return HexToHandle(hex, &h) ? db.Get(db.ByHandle(h)) : nullptr;
}

// The groups of an object as "code=value" text, for comparing lists.
std::string Codes(const GroupList &groups) {
    std::string s;
    // Every group, including the last, is followed by a space, so the expected strings end in a
    // space.
    for (const Group &g : groups) s += std::to_string(g.code) + "=" + g.TextString() + " ";
    return s;
}

// Reads, writes and reads again; the second load must equal the first.
std::unique_ptr<Database> RoundTrip(const Database &db) {
    std::string error;
    auto back = ReadText(WriteText(db), &error);
    EXPECT_TRUE(back) << error;
    if (back) {
        EXPECT_EQ(CompareDrawings(db, *back), "");
    }
    return back;
}

}  // namespace

// Group 5 can be data rather than a handle. A DIMSTYLE record takes its handle from group 105 and
// uses 5 for a block name. In a SORTENTSTABLE, later 5 groups follow entity pointers. Only the
// object's handle group is taken as the handle; the other 5 groups stay in place as ordinary
// groups.
TEST(DxfRepairs, OnlyTheObjectsOwnHandleIsTheHandle) {
    const std::string text =
        Header("AC1014") +
        SectionText("TABLES",
                "0\nTABLE\n2\nDIMSTYLE\n5\nA\n100\nAcDbSymbolTable\n70\n1\n"
                "0\nDIMSTYLE\n105\n1D\n100\nAcDbSymbolTableRecord\n100\nAcDbDimStyleTableRecord\n2\nARCH\n70\n0\n"
                "3\n\n4\n\n5\n_ARCHTICK\n6\n\n7\n\n40\n1.0\n0\nENDTAB\n") +
        SectionText("ENTITIES", "0\nLINE\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n") +
        SectionText("OBJECTS",
                "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nACAD_SORTENTS\n350\n40\n"
                "0\nSORTENTSTABLE\n5\n40\n330\nC\n100\nAcDbSortentsTable\n330\n1F\n331\n30\n5\n2A\n");
    std::string error;
    auto db = ReadText(text, &error);
    ASSERT_TRUE(db) << error;
    const DbObject *sort = ByHandle(*db, "40");
    ASSERT_TRUE(sort);
    // The trailing 5=2A stays after 331=30, which keeps each entity paired with its sort handle.
    EXPECT_EQ(Codes(sort->groups), "5=40 330=C 100=AcDbSortentsTable 330=1F 331=30 5=2A ");
    const DbObject *style = db->Get(db->FindRecord("DIMSTYLE", "ARCH"));
    ASSERT_TRUE(style);
    // 0x1D is the value of group 105 read as hex.
    EXPECT_EQ(style->handle, 0x1Du);
    EXPECT_EQ(GroupString(style->groups, 5), "_ARCHTICK");
    auto back = RoundTrip(*db);
    ASSERT_TRUE(back);
    EXPECT_EQ(Codes(ByHandle(*back, "40")->groups), Codes(sort->groups));
    // in the file: the sort handle right after its entity
    EXPECT_NE(WriteText(*db).find("331\n30\n  5\n2A\n"), std::string::npos);
}

// In an XRECORD, 102 groups after the AcDbXrecord marker are plain data and need not pair, like
// the lone LONE} here. Before the marker they are structure, as the ACAD_REACTORS pair shows.
TEST(DxfRepairs, GroupOneOhTwoIsPlainDataInsideAnXrecord) {
    const std::string xrecord = "0\nXRECORD\n5\n41\n102\n{ACAD_REACTORS\n330\nC\n102\n}\n330\nC\n100\nAcDbXrecord\n"
                                "280\n1\n102\n{ATTRRECORD\n1\nvalue\n102\nATTRRECORD}\n102\nLONE}\n";
    std::string error;
    auto db = ReadText(Header("AC1015") + SectionText("OBJECTS", xrecord), &error);
    ASSERT_TRUE(db) << error;
    const DbObject *x = ByHandle(*db, "41");
    ASSERT_TRUE(x);
    EXPECT_EQ(Codes(x->groups),
              "5=41 102={ACAD_REACTORS 330=C 102=} 330=C 100=AcDbXrecord 280= 102={ATTRRECORD 1=value 102=ATTRRECORD} 102=LONE} ");
    RoundTrip(*db);
    // before the data, and in any other object, the brackets still must pair
    for (std::string bad : {"0\nXRECORD\n5\n41\n102\n{NAME\n102\nNAME}\n100\nAcDbXrecord\n",
                            "0\nDICTIONARY\n5\n41\n100\nAcDbDictionary\n102\n{NAME\n102\nNAME}\n"}) {
        // Where 102 brackets are structure, NAME} does not close {NAME. Each of these is refused
        // with a message about a misplaced 102.
        EXPECT_FALSE(ReadText(Header("AC1015") + SectionText("OBJECTS", bad), &error)) << bad;
        EXPECT_NE(error.find("misplaced 102"), std::string::npos) << error;
    }
}

namespace {

// A binary file written by hand: the sentinel, then each pair with a one-byte
// (R12) or two-byte code and its value in binary.
class BinaryDxf {
public:
    // The start marker is 22 bytes and ends in a NUL, so its length is passed explicitly; without
    // it the string would stop at the NUL.
    explicit BinaryDxf(bool wideCodes) : wide_(wideCodes) { bytes_.assign("AutoCAD Binary DXF\r\n\x1a\0", 22); }
    // Codes are written low byte first. In the one-byte form, codes below 255 take one byte and
    // larger ones take 255 followed by two bytes, so 1001 becomes FF E9 03.
    BinaryDxf &Code(int code) {
        if (wide_) {
            Raw(code, 2);
        } else if (code < 255) {
            bytes_ += char(code);
        } else {
            bytes_ += char(255);
            Raw(code, 2);
        }
        return *this;
    }
    BinaryDxf &Str(int code, const std::string &s) { Code(code); bytes_ += s; bytes_ += '\0'; return *this; }
    // Copies the double's bit pattern into an integer and writes it as eight bytes, low byte
    // first.
    BinaryDxf &Real(int code, double v) {
        Code(code);
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        Raw(bits, 8);
        return *this;
    }
    // Writes the low size bytes of v, so -70000 in four bytes is its two's complement and -2 in
    // two bytes is FE FF.
    BinaryDxf &Int(int code, int64_t v, int size) { Code(code); Raw(uint64_t(v), size); return *this; }
    // A chunk is one length byte followed by the raw bytes, so chunks built here must stay under
    // 256 bytes.
    BinaryDxf &Chunk(int code, const std::string &b) { Code(code); bytes_ += char(b.size()); bytes_ += b; return *this; }
    const std::string &bytes() const { return bytes_; }

private:
    void Raw(uint64_t v, int size) {
        for (int i = 0; i < size; ++i) bytes_ += char((v >> (8 * i)) & 0xFF);
    }
    bool wide_;
    std::string bytes_;
};

// The version follows the code width: AC1015 with two-byte codes, AC1009 with one-byte codes.
BinaryDxf SampleBinary(bool wide) {
    BinaryDxf b(wide);
    b.Str(0, "SECTION").Str(2, "HEADER").Str(9, "$ACADVER").Str(1, wide ? "AC1015" : "AC1009").Str(0, "ENDSEC");
    b.Str(0, "SECTION").Str(2, "ENTITIES");
    b.Str(0, "LINE").Str(5, "2A").Str(8, "WALLS").Int(62, 3, 2);
    b.Real(10, 1.5).Real(20, -2.25).Real(30, 0).Real(11, 1e20).Real(21, 0.1).Real(31, 0);
    // The extended data holds a UTF-8 string, a 32-bit and a 16-bit integer, and a chunk
    // containing a zero byte, so binary values must not be cut at zeros.
    b.Str(1001, "APP").Str(1000, "caf\xc3\xa9").Int(1071, -70000, 4).Int(1070, -2, 2).Chunk(1004, std::string("\x01\xff\0", 3));
    b.Str(0, "ENDSEC").Str(0, "EOF");
    return b;
}

}  // namespace

// The ASCII text is the reference. Each binary form must give the same second point and the same
// extended data as the same codes. In text, 1004 carries the three chunk bytes as the hex 01FF00.
TEST(DxfRepairs, BinaryFilesReadLikeTheirAsciiForm) {
    const std::string ascii = Header("AC1015") +
                              SectionText("ENTITIES",
                                      "0\nLINE\n5\n2A\n8\nWALLS\n62\n3\n10\n1.5\n20\n-2.25\n30\n0\n11\n1e20\n21\n0.1\n31\n0\n"
                                      "1001\nAPP\n1000\ncaf\xc3\xa9\n1071\n-70000\n1070\n-2\n1004\n01FF00\n");
    std::string error;
    auto expected = ReadText(ascii, &error);
    ASSERT_TRUE(expected) << error;
    for (bool wide : {true, false}) {
        auto db = ReadText(SampleBinary(wide).bytes(), &error);
        ASSERT_TRUE(db) << (wide ? "two-byte codes: " : "one-byte codes: ") << error;
        const DbObject *line = ByHandle(*db, "2A");
        ASSERT_TRUE(line);
        const DbObject *want = ByHandle(*expected, "2A");
        EXPECT_EQ(GroupString(line->groups, 8), "WALLS");
        EXPECT_EQ(FindGroup(line->groups, 11)->point, FindGroup(want->groups, 11)->point);
        EXPECT_EQ(Codes(line->xdata), Codes(want->xdata));
        ASSERT_EQ(line->xdata.size(), 5u);
        EXPECT_EQ(line->xdata[2].integer, -70000);
        EXPECT_EQ(line->xdata[4].TextString(), std::string("\x01\xff\0", 3));
        // saved as text, which reads back the same
        EXPECT_EQ(WriteText(*db).compare(0, 3, "  0"), 0);
        RoundTrip(*db);
    }
    // cut short anywhere: refused, naming the byte
    const std::string whole = SampleBinary(true).bytes();
    // Starting just past the 22-byte marker and stepping by 7, each truncated binary file must be
    // refused. The message must begin with "byte", since binary input has no lines to name.
    for (size_t cut = 23; cut < whole.size(); cut += 7) {
        EXPECT_FALSE(ReadText(whole.substr(0, cut), &error)) << cut;
        EXPECT_EQ(error.rfind("byte ", 0), 0u) << error;
    }
}

// D9B071D01A0ACD22 has its top bit set. The next handle must go above it, new objects must get
// handles above it, and the next handle must survive a save.
TEST(DxfRepairs, HandlesAreSixtyFourBitsWide) {
    std::string error;
    auto db = ReadText(Header("AC1015") + SectionText("ENTITIES", "0\nLINE\n5\nD9B071D01A0ACD22\n8\n0\n"), &error);
    ASSERT_TRUE(db) << error;
    EXPECT_GT(db->NextHandle(), 0xD9B071D01A0ACD22u);
    ObjectId added = db->AddEntity("POINT", {Group::Str(8, "0"), Group::Pt(10, 1, 2)}, 0);
    EXPECT_GT(db->Get(added)->handle, 0xD9B071D01A0ACD22u);
    auto back = RoundTrip(*db);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->NextHandle(), db->NextHandle());

    // the highest handle there is: new objects take handles nobody uses,
    // and the saved file opens again
    db = ReadText(Header("AC1015", "20") + SectionText("ENTITIES", "0\nLINE\n5\nFFFFFFFFFFFFFFFF\n8\n0\n0\nLINE\n5\n1\n8\n0\n"),
                  &error);
    ASSERT_TRUE(db) << error;
    // With FFFFFFFFFFFFFFFF taken, the next handle stays at UINT64_MAX although the seed 20 is
    // lower. New objects then get distinct handles that are not in use, so never 1.
    EXPECT_EQ(db->NextHandle(), UINT64_MAX);
    ObjectId a = db->AddEntity("POINT", {Group::Str(8, "0"), Group::Pt(10, 1, 2)}, 0);
    ObjectId b = db->AddEntity("POINT", {Group::Str(8, "0"), Group::Pt(10, 3, 4)}, 0);
    EXPECT_NE(db->Get(a)->handle, db->Get(b)->handle);
    EXPECT_NE(db->Get(a)->handle, 1u);
    back = RoundTrip(*db);
    ASSERT_TRUE(back);
    ObjectId c = back->AddEntity("POINT", {Group::Str(8, "0")}, 0);
    EXPECT_EQ(back->ByHandle(back->Get(c)->handle), c);

    // more than 64 bits is refused with its line
    EXPECT_FALSE(ReadText(Header("AC1015") + SectionText("ENTITIES", "0\nLINE\n5\n1FFFFFFFFFFFFFFFF\n8\n0\n"), &error));
    EXPECT_NE(error.find("line 15: LINE has an invalid handle"), std::string::npos) << error;
}

// A drawing holding handle FFFFFFFFFFFF (or a seed past 48 bits) gets a line
// drawn by the host; the saved file opens again.
TEST(DxfRepairs, HostSavesWhatItReadsBackWithWideHandles) {
    // The seed 20 is below the file's handle FFFFFFFFFFFF, and 1000000000000 is exactly 2^48, just
    // above it. In both cases the saved file must load with the read line plus the one the script
    // draws. Its highest handle must pass FFFFFFFFFFFF, which only the new line can do.
    for (const char *seed : {"20", "1000000000000"}) {
        tollex_test::HostOptions options;
        options.drawing_dxf = Header("AC1015", seed) + SectionText("ENTITIES", "0\nLINE\n5\nFFFFFFFFFFFF\n8\n0\n");
        options.load_plugin = false;
        options.args = {"--plugin", "none"};
        // Runs the LINE command from 0,0 to 5,5; the empty line ends the command.
        options.script = "LINE\n0,0\n5,5\n\n";
        tollex_test::HostRun run = tollex_test::RunHost(options);
        ASSERT_TRUE(run.ok()) << run.Describe();
        std::string error;
        auto out = LoadDxfFile(run.output_dxf, &error);
        ASSERT_TRUE(out) << error;
        size_t lines = 0;
        uint64_t highest = 0;
        out->ForEachSpaceEntity([&](const DbObject &o) {
            lines += o.type == "LINE";
            highest = std::max(highest, o.handle);
        });
        EXPECT_EQ(lines, 2u) << seed;
        EXPECT_GT(highest, 0xFFFFFFFFFFFFu) << seed;
    }
}

TEST(DxfRepairs, DuplicateHandlesGetNewOnesAndReferencesFollow) {
    // the dictionary shares handle 40 with the line before it, the second
    // record handle 41 with the circle: both get new handles. Pointers that
    // the object pointed at answers (an owner and what it lists) follow it;
    // one that cannot be told apart stays with the first object.
    const std::string text =
        Header("AC1015", "50") +
        SectionText("ENTITIES", "0\nLINE\n5\n40\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n"
                            "1001\nACAD\n1005\n41\n"
                            "0\nCIRCLE\n5\n41\n100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n0\n20\n0\n30\n0\n40\n1\n") +
        SectionText("OBJECTS", "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nMINE\n350\n40\n"
                           "0\nDICTIONARY\n5\n40\n330\nC\n100\nAcDbDictionary\n3\nDATA\n350\n42\n"
                           "0\nXRECORD\n5\n42\n330\n40\n100\nAcDbXrecord\n1\nkept\n"
                           "0\nXRECORD\n5\n41\n330\nC\n100\nAcDbXrecord\n1\nalso\n");
    std::string error;
    std::vector<std::string> warnings;
    std::istringstream in(text);
    Database db;
    // Repairs do not fail the read. The two duplicates are reported together as one warning
    // sentence.
    ASSERT_TRUE(ReadDxf(in, db, &error, &warnings)) << error;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "2 objects had the handle of an earlier object and got a new one");
    const DbObject *line = ByHandle(db, "40");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->type, "LINE");
    EXPECT_EQ(ByHandle(db, "41")->type, "CIRCLE");
    const DbObject *record = ByHandle(db, "42");
    ASSERT_TRUE(record);
    const DbObject *dict = ByHandle(db, GroupString(record->groups, 330));
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->type, "DICTIONARY");
    EXPECT_EQ(GroupString(dict->groups, 3), "DATA");
    // The moved dictionary's new handle comes from the seed 0x50 or above.
    EXPECT_GE(dict->handle, 0x50u);
    // Dictionary C lists the moved dictionary, so its 350 pointer now carries the new handle.
    EXPECT_EQ(GroupString(ByHandle(db, "C")->groups, 350), HandleToHex(dict->handle));
    EXPECT_EQ(line->xdata.back().TextString(), "41");
    std::set<uint64_t> handles;
    for (ObjectId id = 1; id <= db.ObjectCount(); ++id) EXPECT_TRUE(handles.insert(db.Get(id)->handle).second);
    RoundTrip(db);
}

TEST(DxfRepairs, ASharedHandleIsFoundInAnyOrderOfHandles) {
    // 600 lines whose handles fall (each its own run), and 600 in a few
    // rising runs; the line on layer LATER repeats the handle of the line
    // on EARLIER, which comes first in the file and keeps it
    auto line = [](unsigned handle, const std::string &layer) {
        char hex[16];
        // %X prints the handle as uppercase hex without leading zeros, the form group 5 takes in
        // the file.
        std::snprintf(hex, sizeof hex, "%X", handle);
        return std::string("0\nLINE\n5\n") + hex + "\n100\nAcDbEntity\n8\n" + layer +
               "\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";
    };
    struct Case {
        const char *name;
        unsigned (*handle)(unsigned i);
    } cases[] = {
        {"falling", [](unsigned i) { return 0x2000 - i; }},
        {"runs", [](unsigned i) { return 0x100 + (i % 200) * 3 + i / 200; }},
    };
    // "falling" runs from 0x2000 down to 0x1DA9. "runs" makes three interleaved rising runs: i =
    // 0, 200 and 400 give 0x100, 0x101 and 0x102, and all 600 values are distinct. The only repeat
    // is therefore the LATER line, giving one warning and 601 distinct handles.
    for (const Case &c : cases) {
        std::string body;
        for (unsigned i = 0; i < 600; ++i) {
            std::string layer = i == 100 ? "EARLIER" : "0";
            body += line(c.handle(i), layer);
        }
        body += line(c.handle(100), "LATER");
        std::string error;
        std::vector<std::string> warnings;
        std::istringstream in(Header("AC1015") + SectionText("ENTITIES", body));
        Database db;
        ASSERT_TRUE(ReadDxf(in, db, &error, &warnings)) << c.name << ": " << error;
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        EXPECT_EQ(warnings[0], "1 object had the handle of an earlier object and got a new one") << c.name;
        const DbObject *kept = db.Get(db.ByHandle(c.handle(100)));
        ASSERT_TRUE(kept) << c.name;
        EXPECT_EQ(GroupString(kept->groups, 8), "EARLIER") << c.name;
        std::set<uint64_t> handles;
        db.ForEachSpaceEntity([&](const DbObject &o) { EXPECT_TRUE(handles.insert(o.handle).second) << c.name; });
        EXPECT_EQ(handles.size(), 601u) << c.name;
    }
}

TEST(DxfRepairs, EmptyHandlesGetNewOnes) {
    std::string error;
    std::vector<std::string> warnings;
    std::istringstream in(Header("AC1015") + SectionText("ENTITIES", "0\nLINE\n5\n\n8\n0\n0\nLINE\n5\n\n8\nB\n"));
    Database db;
    ASSERT_TRUE(ReadDxf(in, db, &error, &warnings)) << error;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "2 objects had an empty handle and got a new one");
    std::vector<uint64_t> handles;
    db.ForEachSpaceEntity([&](const DbObject &o) { handles.push_back(o.handle); });
    ASSERT_EQ(handles.size(), 2u);
    // Each empty handle gets its own new handle, so the two lines end up distinct.
    EXPECT_NE(handles[0], handles[1]);
    RoundTrip(db);
}

// Model names record 1B and Layout1 names 1F, and both are relinked to the drawing's model and
// paper space. Layout2, naming 23, is not relinked. It is left erased and does not appear in the
// saved text.
TEST(DxfRepairs, LayoutsWithoutTheirBlockRecordAreRelinkedOrDropped) {
    // an R12 file with later layout objects naming block records it lacks
    auto layout = [](const char *handle, const char *name, int tab, const char *record) {
        return std::string("0\nLAYOUT\n5\n") + handle + "\n330\n1A\n100\nAcDbPlotSettings\n1\n\n100\nAcDbLayout\n1\n" +
               name + "\n71\n" + std::to_string(tab) + "\n330\n" + record + "\n";
    };
    const std::string text = Header("AC1009") + SectionText("ENTITIES", "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n") +
                             SectionText("OBJECTS", "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nACAD_LAYOUT\n350\n1A\n"
                                                "0\nDICTIONARY\n5\n1A\n330\nC\n100\nAcDbDictionary\n3\nModel\n350\n1E\n"
                                                "3\nLayout1\n350\n22\n3\nLayout2\n350\n26\n" +
                                                    layout("1E", "Model", 0, "1B") + layout("22", "Layout1", 1, "1F") +
                                                    layout("26", "Layout2", 2, "23"));
    std::string error;
    std::vector<std::string> warnings;
    std::istringstream in(text);
    Database db;
    ASSERT_TRUE(ReadDxf(in, db, &error, &warnings)) << error;
    std::string all;
    for (const std::string &w : warnings) all += w + "\n";
    EXPECT_NE(all.find("2 layouts were linked again to their block records"), std::string::npos) << all;
    EXPECT_NE(all.find("1 layout without a block record dropped"), std::string::npos) << all;
    for (auto [layoutHex, space] : {std::pair<const char *, ObjectId>{"1E", db.ModelSpace()}, {"22", db.PaperSpace()}}) {
        const DbObject *l = ByHandle(db, layoutHex);
        ASSERT_TRUE(l);
        // The layout's last group, its record pointer, must name the space's block record, and
        // that record's 340 must point back at the layout.
        EXPECT_EQ(l->groups.back().TextString(), HandleToHex(db.Get(space)->handle)) << layoutHex;
        EXPECT_EQ(GroupString(db.Get(space)->groups, 340), layoutHex);
    }
    EXPECT_TRUE(ByHandle(db, "26")->erased);
    std::string saved = WriteText(db);
    EXPECT_EQ(saved.find("Layout2"), std::string::npos);
    RoundTrip(db);
}

// An unknown entity's coordinates are written back in their own order, as they came. No 31 is
// added for the second point that lacked one, and the values come out in the writer's real form,
// such as 1.0.
TEST(DxfRepairs, UnknownTypesKeepTheirPointsAsTheyCame) {
    const std::string text = Header("AC1015") +
                             SectionText("ENTITIES", "0\nGADGET\n5\n2A\n100\nAcDbEntity\n8\n0\n10\n1\n20\n2\n30\n0\n11\n3\n21\n4\n");
    std::string error;
    auto db = ReadText(text, &error);
    ASSERT_TRUE(db) << error;
    std::string saved = WriteText(*db);
    EXPECT_NE(saved.find(" 10\n1.0\n 20\n2.0\n 30\n0.0\n 11\n3.0\n 21\n4.0\n  0\n"), std::string::npos) << saved;
}

TEST(DxfRepairs, WhatTheWriterWritesTheReaderTakes) {
    // a two-megabyte attribute value goes out and comes back
    auto db = Database::CreateEmpty();
    // 2 << 20 is 2,097,152 characters of x in a group 1 value.
    ObjectId text = db->AddEntity("TEXT", {Group::Str(100, "AcDbEntity"), Group::Str(8, "0"), Group::Str(100, "AcDbText"),
                                           Group::Pt(10, 0, 0), Group::Real(40, 1), Group::Str(1, std::string(2 << 20, 'x'))},
                                  0);
    auto back = RoundTrip(*db);
    ASSERT_TRUE(back);
    EXPECT_EQ(GroupString(back->Get(back->ByHandle(db->Get(text)->handle))->groups, 1).size(), size_t(2) << 20);

    // past the reader's limit the save fails and the old file stays
    db->Get(text)->groups.back().SetText(std::string(kMaxDxfLine + 1, 'y'));
    std::string dir = tollex_test::MakeTempDir("toolong");
    std::string path = tollex_test::JoinPath(dir, "plan.dxf");
    ASSERT_TRUE(tollex_test::WriteFileBytes(path, "old"));
    std::string error;
    // A value one character longer than kMaxDxfLine makes the save fail with a line-length
    // message, and the file still holds old.
    EXPECT_FALSE(SaveDxfFile(*db, path, &error));
    EXPECT_NE(error.find("longer than a drawing file line may be"), std::string::npos) << error;
    EXPECT_EQ(tollex_test::ReadFileBytes(path), "old");
}

TEST(DxfRepairs, HostNamesTheFileOnceAndWarnsOnRepairs) {
    tollex_test::HostOptions options;
    options.load_plugin = false;
    options.args = {"--plugin", "none"};
    options.save_output = false;
    options.drawing_dxf = Header("AC1015") + SectionText("ENTITIES", "0\nLINE\n5\n2A\n8\n0\n0\nLINE\n5\nXYZ\n8\n0\n");
    tollex_test::HostRun run = tollex_test::RunHost(options);
    EXPECT_FALSE(run.ok());
    EXPECT_FALSE(run.crashed);
    size_t first = run.err.find(".dxf");
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(".dxf", first + 1), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(": line 21: LINE has an invalid handle \"XYZ\""), std::string::npos) << run.err;

    options.save_output = true;
    options.drawing_dxf = Header("AC1015") + SectionText("ENTITIES", "0\nLINE\n5\n2A\n8\n0\n0\nLINE\n5\n2A\n8\n0\n");
    run = tollex_test::RunHost(options);
    ASSERT_TRUE(run.ok()) << run.Describe();
    EXPECT_NE(run.err.find("1 object had the handle of an earlier object and got a new one"), std::string::npos)
        << run.err;
    std::string error;
    EXPECT_TRUE(LoadDxfFile(run.output_dxf, &error)) << error;
}
