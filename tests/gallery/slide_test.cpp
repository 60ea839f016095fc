/*
 * Tests the slide reader, slide name parsing, library lookup, vector loading, fitting and
 * painting. RecordingSink turns each reader callback into a line of text, so a whole slide
 * compares as one vector of strings. ReadBytes passes an in-memory buffer through ByteInput to
 * ReadSlide in place of a file. SlideWriter builds nearly every input, so each test fixes the
 * exact bytes the reader meets. RecordingCanvas logs painter calls as text in the same way for
 * PaintSlideFile and PaintSlideVectors.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gallery/slide.h"
#include "gallery/slide_paint.h"
#include "gallery_files.h"
#include "tools/gallery/slide_writer.h"

using slidewriter::SlideWriter;

namespace {

// Everything a slide draws, as text, e.g. "v 1,2 3,4 c7" or "p 3 c1".
class RecordingSink : public SlideSink {
public:
    bool OnHeader(const SlideHeader &h) override {
        header = h;
        return true;
    }
    bool OnVector(const SlidePoint &a, const SlidePoint &b, int colour) override {
        std::ostringstream s;
        s << "v " << a.x << "," << a.y << " " << b.x << "," << b.y << " c" << colour;
        out.push_back(s.str());
        return true;
    }
    bool OnPolygon(const SlidePoint *v, int count, int colour) override {
        std::ostringstream s;
        s << "p";
        for (int i = 0; i < count; ++i)
            s << " " << v[i].x << "," << v[i].y;
        s << " c" << colour;
        out.push_back(s.str());
        return true;
    }
    SlideHeader header;
    std::vector<std::string> out;
};

// Reads one slide, or with library set the member named member, from the buffer; the sink sees the
// header first and then each record in file order.
SlideStatus ReadBytes(const std::string &bytes, RecordingSink &sink, bool library = false,
                      const std::string &member = "") {
    ByteInput in(bytes.data(), bytes.size());
    return ReadSlide(in, library, member, sink);
}

// One slide using every record kind, in the given byte order.
std::string EveryRecord(bool little) {
    // The writer's third argument picks the byte order; both orders must decode to the same four
    // records.
    SlideWriter w(400, 200, little);
    w.Colour(0xF0);
    w.Vector(10, 20, 30, 40);
    w.OffsetVector(-5, 3, 7, -2);
    w.CommonEndpoint(4, -6);
    w.Colour(1);
    w.Polygon({{1, 2}, {300, 2}, {300, 150}});
    w.End();
    return w.Bytes();
}

// Worked numbers: the offset vector (-5,3,7,-2) from (10,20) gives 10-5=5, 20+3=23 and 10+7=17,
// 20-2=18; the common endpoint (4,-6) from the new last point (5,23) gives (9,17).
const std::vector<std::string> kEveryRecord = {
    "v 10,20 30,40 c240",       // colour byte 0xF0 is 240, not -16
    "v 5,23 17,18 c240",        // offsets from the last point (10,20); from becomes last
    "v 5,23 9,17 c240",         // common endpoint from the last point; to becomes last
    "p 1,2 300,2 300,150 c1",
};

TEST(SlideRecords, EveryKindInBothByteOrders) {
    for (bool little : {true, false}) {
        RecordingSink sink;
        EXPECT_EQ(ReadBytes(EveryRecord(little), sink), SlideStatus::kEnd);
        EXPECT_EQ(sink.out, kEveryRecord) << (little ? "little" : "big") << "-endian";
        EXPECT_EQ(sink.header.xmax, 400);
        EXPECT_EQ(sink.header.ymax, 200);
        // The header reports the byte order the reader detected, not one it was told.
        EXPECT_EQ(sink.header.littleEndian, little);
    }
}

// The bytes come from a committed file rather than from SlideWriter, so the reader is checked
// against fixed big-endian data as well as against the writer.
TEST(SlideRecords, CommittedBigEndianFixture) {
    std::string bytes = galleryfiles::ReadFile(std::string(TOLLEX_SOURCE_DIR) + "/tests/gallery/fixtures/every_record_be.sld");
    ASSERT_FALSE(bytes.empty());
    RecordingSink sink;
    EXPECT_EQ(ReadBytes(bytes, sink), SlideStatus::kEnd);
    EXPECT_FALSE(sink.header.littleEndian);
    EXPECT_EQ(sink.out, kEveryRecord);
}

TEST(SlideHeader, IdentificationLevelAndLength) {
    // The header is written without End() and is followed by two raw bytes; the reader returns
    // kEnd on this input.
    std::string good = SlideWriter(10, 10).Bytes() + std::string("\x00\xFC", 2);
    RecordingSink sink;
    EXPECT_EQ(ReadBytes(good, sink), SlideStatus::kEnd);

    std::string lower = good;
    // Only the first 13 bytes are lowercased, and the reader must still accept them.
    for (int i = 0; i < 13; ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    EXPECT_EQ(ReadBytes(lower, sink), SlideStatus::kEnd) << "identification ignores case";

    std::string wrongId = good;
    // Changing byte 8 to another letter makes the identification fail, so it is compared without
    // case but otherwise exactly.
    wrongId[8] = 'X';
    EXPECT_EQ(ReadBytes(wrongId, sink), SlideStatus::kBadHeader);
    for (int level : {0, 3}) {
        // The writer's fourth argument sets the level; levels 0 and 3 are both rejected.
        std::string bad = SlideWriter(10, 10, true, level).Bytes();
        EXPECT_EQ(ReadBytes(bad, sink), SlideStatus::kBadHeader) << "level " << level;
    }
    // Thirty bytes are too few for a header, and this is reported as kBadHeader, not kShort.
    EXPECT_EQ(ReadBytes(good.substr(0, 30), sink), SlideStatus::kBadHeader);
}

TEST(SlideRecords, InvalidTypeAndShortDataStop) {
    SlideWriter w(10, 10);
    w.Vector(1, 1, 2, 2);
    // Record type 0x80 is not valid: reading stops with kBadRecord after the first vector has
    // reached the sink, and the vector written after it is never read.
    w.Record(0x80, 0);
    w.Vector(3, 3, 4, 4);
    RecordingSink sink;
    EXPECT_EQ(ReadBytes(w.Bytes(), sink), SlideStatus::kBadRecord);
    EXPECT_EQ(sink.out.size(), 1u);

    SlideWriter s(10, 10);
    s.Vector(1, 1, 2, 2);
    RecordingSink cut;
    // Dropping the last byte cuts the only vector short: the result is kShort and no partial
    // vector reaches the sink.
    EXPECT_EQ(ReadBytes(s.Bytes().substr(0, s.Bytes().size() - 1), cut), SlideStatus::kShort);
    EXPECT_TRUE(cut.out.empty());
}

// Fill start records with too many or too few vertices, or with a y that is not negative, are
// skipped without error, and reading goes on to the vector.
TEST(SlideFill, StartRecordsOutOfRangeAreSkipped) {
    SlideWriter w(10, 10);
    w.Fill(11, -1);  // too many vertices
    w.Fill(3, 5);    // non-negative y
    w.Fill(1, -1);   // too few
    w.Vector(1, 1, 2, 2);
    w.End();
    RecordingSink sink;
    EXPECT_EQ(ReadBytes(w.Bytes(), sink), SlideStatus::kEnd);
    EXPECT_EQ(sink.out, std::vector<std::string>{"v 1,1 2,2 c7"});
}

// Fill(4,-1) announces four vertices, but after three vertex records the closing Fill(0,-1) ends
// the polygon, so the sink receives a polygon of three vertices.
TEST(SlideFill, NegativeYAsLastRecordEndsWithOneVertexLess) {
    SlideWriter w(10, 10);
    w.Fill(4, -1);
    w.Fill(1, 1);
    w.Fill(2, 1);
    w.Fill(2, 2);
    w.Fill(0, -1);
    w.Vector(5, 5, 6, 6);
    w.End();
    RecordingSink sink;
    EXPECT_EQ(ReadBytes(w.Bytes(), sink), SlideStatus::kEnd);
    EXPECT_EQ(sink.out, (std::vector<std::string>{"p 1,1 2,1 2,2 c7", "v 5,5 6,6 c7"}));
}

// A negative-y record arriving early, or any non-fill record inside a polygon, aborts the read
// with kBadFill, and the unfinished polygon is never delivered.
TEST(SlideFill, MalformedPolygonsStopReading) {
    SlideWriter early(10, 10);  // negative y before the last vertex
    early.Fill(3, -1);
    early.Fill(1, 1);
    early.Fill(0, -1);
    early.Fill(2, 2);
    early.End();
    RecordingSink a;
    EXPECT_EQ(ReadBytes(early.Bytes(), a), SlideStatus::kBadFill);
    EXPECT_TRUE(a.out.empty());

    SlideWriter other(10, 10);  // a vector where a vertex should be
    other.Fill(2, -1);
    other.Fill(1, 1);
    other.Vector(1, 1, 2, 2);
    other.End();
    RecordingSink b;
    EXPECT_EQ(ReadBytes(other.Bytes(), b), SlideStatus::kBadFill);
    EXPECT_TRUE(b.out.empty());
}

TEST(SlideSpecTest, NamesAndLibraries) {
    struct Case {
        const char *name;
        bool inLibrary;
        const char *path, *member;
    };
    // A name ending in "(member)" selects a library and gets .slb added to the part before the
    // bracket, even when that part already ends in .slb. An unbalanced or reversed bracket leaves
    // a plain file name. .sld is added unless the name already has it after its last folder
    // separator, in any case.
    const Case cases[] = {
        {"symbols(door)", true, "symbols.slb", "door"},
        {"symbols.slb(door)", true, "symbols.slb.slb", "door"},
        {"rev_norm", false, "rev_norm.sld", ""},
        {"plan.SLD", false, "plan.SLD", ""},
        {"sym(door", false, "sym(door.sld", ""},
        {"a)b(c", false, "a)b(c.sld", ""},
        {"c:\\x.sld\\plan", false, "c:\\x.sld\\plan.sld", ""},
    };
    for (const Case &c : cases) {
        SlideSpec spec;
        ASSERT_TRUE(ParseSlideSpec(c.name, false, &spec)) << c.name;
        EXPECT_EQ(spec.inLibrary, c.inLibrary) << c.name;
        EXPECT_EQ(spec.path, c.path) << c.name;
        EXPECT_EQ(spec.member, c.member) << c.name;
    }
    SlideSpec spec;
    // With the flag true, blanks inside the extension are ignored and nothing is added; with
    // false, the same name gets .sld appended.
    ASSERT_TRUE(ParseSlideSpec("plan.sl d", true, &spec));
    EXPECT_EQ(spec.path, "plan.sl d") << "the vector loader ignores blanks in the extension";
    ASSERT_TRUE(ParseSlideSpec("plan.sl d", false, &spec));
    EXPECT_EQ(spec.path, "plan.sl d.sld");
    // names whose path would not fit the host's 512-byte buffers
    EXPECT_FALSE(ParseSlideSpec((std::string(600, 'a') + "(x)").c_str(), false, &spec));
    // Worked numbers: 507 characters plus ".sld" is 511, which leaves room for a terminator in 512
    // bytes, while 508 would need 513.
    EXPECT_FALSE(ParseSlideSpec(std::string(508, 'a').c_str(), false, &spec));
    EXPECT_TRUE(ParseSlideSpec(std::string(507, 'a').c_str(), false, &spec));
}

// The member is matched without case on both sides: the library stores "DOOR" and "window" and is
// searched for "Window". A member that is not there gives kNotFound.
TEST(SlideLibrary, FindsMembersIgnoringCase) {
    SlideWriter door(10, 10), win(20, 20);
    door.Vector(1, 1, 2, 2);
    door.End();
    win.Vector(7, 7, 8, 8);
    win.End();
    std::string lib = slidewriter::SlideLibrary({{"DOOR", door.Bytes()}, {"window", win.Bytes()}});
    RecordingSink sink;
    EXPECT_EQ(ReadBytes(lib, sink, true, "Window"), SlideStatus::kEnd);
    EXPECT_EQ(sink.out, std::vector<std::string>{"v 7,7 8,8 c7"});
    RecordingSink miss;
    EXPECT_EQ(ReadBytes(lib, miss, true, "roof"), SlideStatus::kNotFound);
}

// An entry name counts only when it ends inside its 32-byte field, so a 32-character entry cannot
// be found even by its exact name, while a 31-character one matches in another case.
TEST(SlideLibrary, ThirtyTwoCharacterNamesNeverMatch) {
    const std::string longName(32, 'A');
    SlideWriter s(10, 10);
    s.Vector(1, 1, 2, 2);
    s.End();
    // the entry's name fills all 32 bytes: no terminator
    std::string lib = slidewriter::SlideLibrary({{longName, s.Bytes()}, {std::string(31, 'B'), s.Bytes()}});
    RecordingSink sink;
    EXPECT_EQ(ReadBytes(lib, sink, true, longName), SlideStatus::kNotFound);
    EXPECT_EQ(ReadBytes(lib, sink, true, std::string(31, 'b')), SlideStatus::kEnd);
}

TEST(SlideLibrary, ShortEntryAndOffsetPastTheEnd) {
    // After 32 leading zero bytes, an entry cut off at 20 bytes ends the search with kNotFound
    // rather than an error.
    std::string lib(32, '\0');
    lib += "DOOR";
    lib.resize(32 + 20, '\0');  // the entry stops half way
    RecordingSink sink;
    EXPECT_EQ(ReadBytes(lib, sink, true, "door"), SlideStatus::kNotFound);

    // Here the entry is complete and its name matches, but its last four bytes give an offset far
    // past the buffer, so the result is kBadHeader, not kNotFound.
    std::string far = std::string(32, '\0') + "DOOR" + std::string(28, '\0') + std::string("\xFF\xFF\xFF\x7F", 4);
    EXPECT_EQ(ReadBytes(far, sink, true, "door"), SlideStatus::kBadHeader);
}

TEST(SlideVectorListTest, CursorAccessAndClear) {
    SlideVectorList list;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(list.Append(new SlideSegment{float(i), 0, 0, 0, i}));
    EXPECT_EQ(list.Count(), 10);
    // The indices jump forwards, back and forwards again, so At must work from any position of the
    // list's cursor.
    for (int i : {0, 1, 2, 9, 8, 3, 5, 4})
        EXPECT_EQ(list.At(i)->colour, i);
    EXPECT_EQ(list.At(10), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.At(0), nullptr);
}

TEST(LoadSlideVectorsTest, SegmentsPolygonsAndFailures) {
    galleryfiles::ScratchDir dir;
    SlideWriter w(100, 100);
    w.Colour(3);
    w.Vector(0, 0, 10, 0);
    w.Polygon({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
    w.End();
    galleryfiles::WriteFile(dir.File("shape.sld"), w.Bytes());

    SlideVectorList list;
    // The name has no extension, so .sld is added before the file is opened.
    LoadSlideVectors(list, dir.File("shape").c_str());
    ASSERT_EQ(list.Count(), 4);  // one vector, a polygon of 4 vertices as 3 segments, no closing one
    // The polygon (0,0),(5,0),(5,5),(0,5) gives its segments in vertex order, so the last one runs
    // (5,5) to (0,5), with colour 3 taken from the slide's colour record.
    SlideSegment *last = list.At(3);
    EXPECT_EQ(last->x1, 5.0f);
    EXPECT_EQ(last->y1, 5.0f);
    EXPECT_EQ(last->x2, 0.0f);
    EXPECT_EQ(last->y2, 5.0f);
    EXPECT_EQ(last->colour, 3);

    // a bad header leaves the list as it was
    galleryfiles::WriteFile(dir.File("bad.sld"), "not a slide at all, not at all....");
    // A file that fails before a valid header, or is missing, leaves the four segments from the
    // earlier load untouched.
    LoadSlideVectors(list, dir.File("bad.sld").c_str());
    EXPECT_EQ(list.Count(), 4);
    LoadSlideVectors(list, dir.File("missing").c_str());
    EXPECT_EQ(list.Count(), 4);

    // an accepted header clears it; a later failure keeps what was read
    SlideWriter broken(100, 100);
    broken.Vector(1, 2, 3, 4);
    // Record 0x90 follows one vector: the good header cleared the list, so only that vector
    // remains, and y2 of 4 shows it is the one read.
    broken.Record(0x90, 0);
    galleryfiles::WriteFile(dir.File("broken.sld"), broken.Bytes());
    LoadSlideVectors(list, dir.File("broken.sld").c_str());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->y2, 4.0f);

    // a library member, found by name in (brackets)
    galleryfiles::WriteFile(dir.File("lib.slb"), slidewriter::SlideLibrary({{"SHAPE", w.Bytes()}}));
    // Loading the member replaces the single segment from the broken file with the member's four.
    LoadSlideVectors(list, (dir.File("lib") + "(shape)").c_str());
    EXPECT_EQ(list.Count(), 4);
}

TEST(SlideFitTest, WideSlideInSquareIsCentredVertically) {
    // The 400 by 200 slide is scaled by 0.25 to 100 by 50 and centred with 25 rows above and
    // below. Slide y runs upwards, so (0,0) maps to (0,75) and (400,200) to (100,25).
    SlideFit fit = FitSlideToRect(400, 200, SlideRect{0, 0, 100, 100});
    ASSERT_TRUE(fit.valid);
    int x, y;
    MapSlidePoint(fit, 0, 0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 75);
    MapSlidePoint(fit, 400, 200, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 25);
}

TEST(SlideFitTest, TallSlideInWideRectIsCentredHorizontally) {
    // The height limits the scale to 100/200 = 0.5, so the width becomes 50 and is centred in the
    // 200-wide rect: left = 10 + (200 - 50) / 2 = 85, right = 135.
    SlideFit fit = FitSlideToRect(100, 200, SlideRect{10, 0, 210, 100});
    ASSERT_TRUE(fit.valid);
    EXPECT_EQ(fit.box.left, 85);
    EXPECT_EQ(fit.box.right, 135);
    int x, y;
    MapSlidePoint(fit, 100, 0, &x, &y);
    EXPECT_EQ(x, 135);
    EXPECT_EQ(y, 100);
}

// A zero or negative slide size, or an empty rect, gives an invalid fit.
TEST(SlideFitTest, DegenerateSizesAndFarPoints) {
    EXPECT_FALSE(FitSlideToRect(0, 200, SlideRect{0, 0, 100, 100}).valid);
    EXPECT_FALSE(FitSlideToRect(100, -5, SlideRect{0, 0, 100, 100}).valid);
    EXPECT_FALSE(FitSlideToRect(100, 100, SlideRect{0, 0, 0, 100}).valid);
    SlideFit fit = FitSlideToRect(1, 1, SlideRect{0, 0, 100, 100});
    int x, y;
    // Far points are clamped to 32767; the huge negative slide y is flipped into a huge positive
    // device y, so it hits the same limit as x.
    MapSlidePoint(fit, int64_t(1) << 40, -(int64_t(1) << 40), &x, &y);
    EXPECT_EQ(x, 32767);
    EXPECT_EQ(y, 32767);
}

TEST(PreviewFitTest, HorizontalLineIsFittedByWidthAndPointIsCentred) {
    SlideVectorList list;
    list.Append(new SlideSegment{0, 5, 100, 5, 7});
    // The line is 100 wide and 0 high, so the width sets the scale to 1.0; x maps 0 to 6 and 100
    // to 106, and the line sits at y 29, which is 4 + 50/2.
    PreviewFit fit = FitVectorsToCell(MeasureSlideVectors(list), SlideRect{4, 4, 104, 54});
    ASSERT_TRUE(fit.valid);
    EXPECT_EQ(fit.scale, 1.0);
    int x, y;
    MapPreviewPoint(fit, 0, 5, &x, &y);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 29);
    MapPreviewPoint(fit, 100, 5, &x, &y);
    EXPECT_EQ(x, 106);

    SlideVectorList dot;
    dot.Append(new SlideSegment{3, 3, 3, 3, 7});
    // A zero-size extent still gives a valid fit, and the point lands at (56, 29); an empty list
    // has no extent, so its fit is invalid.
    PreviewFit centre = FitVectorsToCell(MeasureSlideVectors(dot), SlideRect{4, 4, 104, 54});
    ASSERT_TRUE(centre.valid);
    MapPreviewPoint(centre, 3, 3, &x, &y);
    EXPECT_EQ(x, 56);
    EXPECT_EQ(y, 29);

    SlideVectorList empty;
    EXPECT_FALSE(FitVectorsToCell(MeasureSlideVectors(empty), SlideRect{4, 4, 104, 54}).valid);
}

// Records the drawing calls of a painter.
class RecordingCanvas : public SlideCanvas {
public:
    void FillRect(const SlideRect &r, unsigned long c) override { Log("fill", r.left, r.top, r.right, r.bottom, c); }
    void SelectColour(unsigned long c) override { Log("colour", c); }
    void MoveTo(int x, int y) override { Log("move", x, y); }
    void LineTo(int x, int y) override { Log("line", x, y); }
    void Polygon(const int *xy, int n) override {
        std::ostringstream s;
        s << "polygon";
        for (int i = 0; i < 2 * n; ++i)
            s << " " << xy[i];
        calls.push_back(s.str());
    }
    template <typename... T> void Log(const char *what, T... v) {
        std::ostringstream s;
        s << what;
        ((s << " " << v), ...);
        calls.push_back(s.str());
    }
    std::vector<std::string> calls;
};

TEST(PaintSlideTest, FitsSetsEndPixelsAndCachesColours) {
    galleryfiles::ScratchDir dir;
    SlideWriter w(400, 200);
    w.Colour(7);
    w.Vector(0, 0, 400, 200);
    w.Vector(0, 200, 400, 0);
    w.Colour(1);
    w.Polygon({{0, 0}, {400, 0}, {400, 200}});
    w.End();
    galleryfiles::WriteFile(dir.File("x.sld"), w.Bytes());
    SlideSpec spec;
    ASSERT_TRUE(ParseSlideSpec(dir.File("x").c_str(), false, &spec));
    RecordingCanvas canvas;
    // The diagonals map as in the fit test: (0,0) to (0,75) and (400,200) to (100,25). After each
    // LineTo, a second one a pixel lower sets the end pixel. The colour is selected once for both
    // vectors, and PaintSlideFile makes no FillRect call.
    PaintSlideFile(spec, canvas, 0xFFFFFF, SlideRect{0, 0, 100, 100});
    const std::vector<std::string> expected = {
        "colour 0",  // colour 7 on white is drawn black
        "move 0 75", "line 100 25", "line 100 26",
        "move 0 25", "line 100 75", "line 100 76",
        "colour 16776960",  // red on white is drawn cyan
        "polygon 0 75 100 75 100 25",
    };
    EXPECT_EQ(canvas.calls, expected);
}

TEST(PaintSlideTest, PreviewVectorsKeepOnePen) {
    SlideVectorList list;
    list.Append(new SlideSegment{0, 0, 10, 0, 1});
    list.Append(new SlideSegment{0, 0, 0, 10, 1});
    list.Append(new SlideSegment{0, 10, 10, 10, 7});
    RecordingCanvas canvas;
    int pen = -1;
    // On black, colour 1 is drawn as 255 and colour 7 as white. The two colour-1 segments share
    // one selection, so there are two colour calls plus a move and a line for each of the three
    // segments. pen ends as the last colour selected.
    PaintSlideVectors(list, canvas, 0, SlideRect{4, 4, 104, 104}, 4, &pen);
    EXPECT_EQ(pen, 7);
    std::vector<std::string> colours;
    for (const std::string &c : canvas.calls)
        if (c.rfind("colour", 0) == 0)
            colours.push_back(c);
    EXPECT_EQ(colours, (std::vector<std::string>{"colour 255", "colour 16777215"}));
    EXPECT_EQ(canvas.calls.size(), 2u + 6u);
}

}  // namespace
