// The rubber-band preview of exf, excp and exwp, and the set they leave, on
// the host linked into the test: the vectors the commands draw with
// sds_grdraw are what the host recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api/host.h"
#include "frame/frame_fixture.h"
#include "frame/sds.h"
#include "select/select_commands.h"

namespace {

using Point = std::array<double, 2>;
using Segment = std::pair<Point, Point>;

// Seg puts the two ends in a fixed order, so a segment compares equal whichever way it was drawn.
// std::array compares element by element, so Seg({20,-5},{0,-5}) and Seg({0,-5},{20,-5}) both give
// ({0,-5},{20,-5}).
Segment Seg(Point a, Point b) { return a < b ? Segment{a, b} : Segment{b, a}; }

class Preview : public ::testing::Test {
protected:
    // Every test starts from an empty drawing with the recording command line swapped in, so Drive
    // can feed it answers. The starting badFrees count is kept so TearDown checks only this test's
    // frees. The four lines run from x 0 to 10 at y 0, 10, 20 and 30.
    void SetUp() override {
        torvel::Host &host = torvel::Host::Get();
        host.SetDrawing(torvel::Database::CreateEmpty());
        saved_ = host.io;
        host.io = &line_;
        bad_frees_ = host.badFrees;
        host.tempVectors.clear();
        host.pickFirst.clear();
        host.gripped.clear();
        for (int row = 0; row < 4; ++row) {
            sds_point a = {0, 10.0 * row, 0}, b = {10, 10.0 * row, 0};
            sds_resbuf *list = sds_buildlist(RTDXF0, "LINE", 8, "0", 10, a, 11, b, 0);
            // The list is released only after entmake has used it; a failed entmake stops setup
            // here.
            ASSERT_EQ(sds_entmake(list), RTNORM);
            sds_relrb(list);
            sds_name last;
            // sds_entlast gives the entity just made, so rows_[i] is the line at y = 10 * i, in
            // row order.
            sds_entlast(last);
            rows_.push_back(host.IdOf(last));
        }
    }
    void TearDown() override {
        torvel::Host &host = torvel::Host::Get();
        EXPECT_EQ(bad_frees_, host.badFrees) << "a block was freed twice or with the wrong function";
        // The host's own command line comes back because line_ dies with the fixture, and a later
        // test must not read from it.
        host.io = saved_;
    }

    // Answers are consumed in order by the command's prompts. An answer left over means the
    // command stopped early, for example at a prompt the test did not expect.
    void Drive(void (*command)(), std::vector<std::string> input) {
        line_.input.assign(input.begin(), input.end());
        command();
        EXPECT_TRUE(line_.input.empty()) << "the command ended before reading all its input";
    }

    // What the preview shows: a vector drawn in colour 7 appears, drawn
    // again in colour -1 (the complement) it disappears.
    static std::map<Segment, int> Visible() {
        // Each drawing counts +1 and each complement drawing counts -1 per segment. The colours
        // {7,7,7,-1,-1} of three drawings and two erasures therefore leave one segment at 1 and
        // two at 0.
        std::map<Segment, int> shown;
        for (const torvel::TempVector &v : torvel::Host::Get().tempVectors) {
            Segment s = Seg({v.from[0], v.from[1]}, {v.to[0], v.to[1]});
            shown[s] += v.color == -1 ? -1 : 1;
        }
        // erase returns the following iterator, so std::next advances only past entries that are
        // kept; segments at zero are not shown.
        for (auto it = shown.begin(); it != shown.end();) it = it->second == 0 ? shown.erase(it) : std::next(it);
        return shown;
    }
    static std::vector<int> Colours() {
        std::vector<int> c;
        for (const torvel::TempVector &v : torvel::Host::Get().tempVectors) c.push_back(v.color);
        return c;
    }
    static bool AllHighlighted(int flag) {
        const auto &v = torvel::Host::Get().tempVectors;
        // all_of is true on an empty list, so a run that drew nothing also passes.
        return std::all_of(v.begin(), v.end(), [flag](const torvel::TempVector &t) { return t.highlight == flag; });
    }

    frame_test::RecordingCommandLine line_;
    std::vector<torvel::ObjectId> rows_;

private:
    torvel::CommandLine *saved_ = nullptr;
    long bad_frees_ = 0;
};

// The corners of a 20 by 30 rectangle in drawing order, P0 to P1 to P2 to P3.
const Point P0{0, -5}, P1{20, -5}, P2{20, 25}, P3{0, 25};

}  // namespace

TEST_F(Preview, PolygonUndoAfterThreePointsLeavesTheFirstSegment) {
    // Three points draw P0-P1, P1-P2 and the closing P2-P0, in colour 7. The "u" answer draws
    // P1-P2 and P2-P0 again in complement, so only P0-P1 is left.
    Drive(ExcpCommand, {"0,-5", "20,-5", "20,25", "u", "^C"});
    std::map<Segment, int> expected{{Seg(P0, P1), 1}};
    EXPECT_EQ(Visible(), expected);
    EXPECT_EQ(Colours(), (std::vector<int>{7, 7, 7, -1, -1}));
    EXPECT_TRUE(AllHighlighted(0));
    EXPECT_TRUE(torvel::Host::Get().pickFirst.empty()) << "a cancel selects nothing";
}

TEST_F(Preview, PolygonUndoAfterFourPointsClosesToTheThirdPoint) {
    Drive(ExwpCommand, {"0,-5", "20,-5", "20,25", "0,25", "^C"});
    std::map<Segment, int> four{{Seg(P0, P1), 1}, {Seg(P1, P2), 1}, {Seg(P2, P3), 1}, {Seg(P0, P3), 1}};
    EXPECT_EQ(Visible(), four) << "the chain and one closing line";

    // The first run's vectors are dropped, so Visible counts the second run alone.
    torvel::Host::Get().tempVectors.clear();
    Drive(ExwpCommand, {"0,-5", "20,-5", "20,25", "0,25", "U", "^C"});
    // After the undo, P2 is the last point, so the closing line runs from P2 back to P0 instead of
    // from P3.
    std::map<Segment, int> three{{Seg(P0, P1), 1}, {Seg(P1, P2), 1}, {Seg(P0, P2), 1}};
    EXPECT_EQ(Visible(), three);
    EXPECT_TRUE(AllHighlighted(0));
}

TEST_F(Preview, PolygonUndoOfTheFirstPointStartsAgain) {
    // The point at 50,50 drew nothing. Undoing it restarts the polygon, so the two later points
    // give one segment.
    Drive(ExcpCommand, {"50,50", "u", "0,-5", "20,-5", "^C"});
    std::map<Segment, int> expected{{Seg(P0, P1), 1}};
    EXPECT_EQ(Visible(), expected);
}

TEST_F(Preview, PolygonEndClearsThePreviewAndSelectsTheRest) {
    // a polygon around the two upper lines: the lower two stay selected
    Drive(ExwpCommand, {"-1,15", "11,15", "11,35", "-1,35", ""});
    torvel::Host &host = torvel::Host::Get();
    EXPECT_TRUE(host.tempVectors.empty()) << "the preview is cleared";
    EXPECT_EQ(host.pickFirst, (std::vector<torvel::ObjectId>{rows_[0], rows_[1]}));
    // The set left behind is gripped as well as kept as pick-first.
    EXPECT_EQ(host.gripped, host.pickFirst);
}

TEST_F(Preview, FenceIsDrawnHighlightedAndUndoErasesTheLastSegment) {
    // A fence has no closing line: two segments in colour 7, then one complement from the undo,
    // three vectors in all. It is drawn with the highlight flag 1, where the polygon tests expect
    // 0.
    Drive(ExfCommand, {"5,-5", "5,15", "15,15", "u", "^C"});
    std::map<Segment, int> expected{{Seg({5, -5}, {5, 15}), 1}};
    EXPECT_EQ(Visible(), expected);
    EXPECT_EQ(Colours(), (std::vector<int>{7, 7, -1}));
    EXPECT_TRUE(AllHighlighted(1));
}

TEST_F(Preview, FenceOfOnePointSelectsEverything) {
    // With only one point there is no fence segment, and all four rows are selected in row order.
    Drive(ExfCommand, {"5,5", ""});
    torvel::Host &host = torvel::Host::Get();
    EXPECT_TRUE(host.tempVectors.empty());
    EXPECT_EQ(host.pickFirst, rows_);
}
