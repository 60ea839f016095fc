// ac, init, ccc and cd through the console host; the dimension overrides are
// read back from the saved drawing, by the host's reader and by ezdxf.
#include <cmath>
#include <map>

#include "shortcuts/shortcut_test_support.h"
#include "xdata/ezdxf_query.h"

using namespace shortcut_test;

namespace {

// Two dimensions (handles 200, 201) and a line that no dimension command
// may touch.
Drawing Dimensions() { return Drawing().Dimension("200", 0).Dimension("201", 50).Line("100", "0", 0, 20, 10, 20); }

// The overrides kept on a dimension: dimension-style group code -> value
// (%g for reals and integers).
std::map<int, std::string> Overrides(const Result &run, const std::string &handle) {
    // The xdata is walked as pairs: a 1070 group holds the dimension-style code and the next group
    // its value. A 1070 below index 3, or one followed by a 1002, is skipped. For example, 1070
    // 144 then 1040 2.0 gives {144, "2"}, and ++i steps past the value.
    std::map<int, std::string> out;
    const torvel::DbObject *o = run.Entity(handle);
    // An unknown handle gives an empty map.
    if (!o) return out;
    const torvel::GroupList &x = o->xdata;
    for (size_t i = 0; i + 1 < x.size(); ++i) {
        if (x[i].code != 1070 || i < 3 || x[i + 1].code == 1002) continue;
        const torvel::Group &v = x[i + 1];
        char text[64];
        if (v.kind == torvel::ValueKind::Real) std::snprintf(text, sizeof text, "%g", v.real);
        else std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v.integer));
        out[int(x[i].integer)] = text;
        ++i;
    }
    return out;
}

// DIMTP 47, DIMTM 48, DIMTOL 71, DIMAZIN 79, DIMTFAC 146, DIMTDEC 272.
std::map<int, std::string> Tolerance(const char *upper, const char *lower, const char *factor, const char *decimals) {
    // DIMTOL 1 and DIMAZIN 0 are the same in every case; the deviations, factor and decimals vary.
    return {{47, upper}, {48, lower}, {71, "1"}, {79, "0"}, {146, factor}, {272, decimals}};
}

}  // namespace

TEST(Ac, SetsTheLinearScaleOfTheChosenDimensionsOnly) {
    Result run = RunScript(Dimensions().Dxf(), "ac\n2\nALL\n\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), Msg(kFactorPrompt, 1.0))) << run.transcript();
    EXPECT_EQ(Overrides(run, "200"), (std::map<int, std::string>{{144, "2"}}));
    EXPECT_EQ(Overrides(run, "201"), (std::map<int, std::string>{{144, "2"}}));
    EXPECT_TRUE(run.Entity("100")->xdata.empty());
}

TEST(Ac, AFactorOfZeroIsRefusedAndAskedAgain) {
    // The 0 is refused with a message and the 3 that follows is taken.
    Result run = RunScript(Dimensions().Dxf(), "ac\n0\n3\nALL\n\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), "\nValue must be nonzero.")) << run.transcript();
    // the selection counts what its filter takes: two dimensions, not the line
    EXPECT_TRUE(Has(run.transcript(), "\n2 found, 1 filtered out")) << run.transcript();
    EXPECT_EQ(Overrides(run, "200"), (std::map<int, std::string>{{144, "3"}}));
}

TEST(Ac, EnterAtTheFactorOrCancelChangesNothing) {
    // The scripts give Enter at the factor, a cancel at the factor, and a cancel at the selection
    // after a factor.
    for (const char *script : {"ac\n\n", "ac\n^C\n", "ac\n3\n^C\n"}) {
        Result run = RunScript(Dimensions().Dxf(), script);
        ASSERT_RAN(run) << script;
        EXPECT_TRUE(Overrides(run, "200").empty()) << script;
    }
}

TEST(Init, CreatesTheStandardLayersWithLibraryLinetypesAndLeavesDimCurrent) {
    // an imperial drawing without the linetypes: init makes it metric first
    Result run = RunScript(Drawing().Measurement(0).Dxf(), "init\n");
    ASSERT_RAN(run);
    EXPECT_TRUE(Has(run.transcript(), kInitialising)) << run.transcript();
    // A value of 1 is metric, so the imperial drawing was switched.
    EXPECT_EQ(run.Header("$MEASUREMENT"), "1");
    EXPECT_NE(run.Layer("2"), nullptr);
    EXPECT_EQ(run.LayerColor("CENTER"), 1);
    EXPECT_EQ(torvel::UpperAscii(run.LayerLinetype("CENTER")), "CENTER");
    EXPECT_EQ(run.LayerColor("CON"), 2);
    EXPECT_EQ(torvel::UpperAscii(run.LayerLinetype("CON")), "HIDDEN");
    EXPECT_EQ(run.LayerColor("DIM"), 3);
    EXPECT_EQ(run.Header("$CLAYER"), "DIM");
    // the linetypes came in with millimetre dashes: one CENTER repeat is 50.8
    const torvel::DbObject *center = run.db->Get(run.db->FindRecord("LTYPE", "CENTER"));
    ASSERT_NE(center, nullptr);
    EXPECT_NEAR(torvel::GroupReal(center->groups, 40), 50.8, 1e-9);
    const torvel::DbObject *hidden = run.db->Get(run.db->FindRecord("LTYPE", "HIDDEN"));
    ASSERT_NE(hidden, nullptr);
    // 9.525 is 0.375 times 25.4, the same inch-to-millimetre factor that turns 2 into 50.8.
    EXPECT_NEAR(torvel::GroupReal(hidden->groups, 40), 9.525, 1e-9);
}

TEST(Ccc, ScalesCentreAndHiddenLinesToTheDashCount) {
    Drawing d = Drawing()
                    .Layer("CENTER", 1)
                    .Layer("CON", 2)
                    .Line("100", "CENTER", 0, 0, 133.1, 0)
                    .Line("101", "CON", 0, 10, 25.4, 10)
                    .Line("102", "0", 0, 20, 25.4, 20)
                    .Line("103", "center", 0, 30, 0, 163.1);
    Result run = RunScript(d.Dxf(), "ccc\nALL\n\n3\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, kCccSelectPrompt)) << t;
    EXPECT_TRUE(Has(t, Msg(kCountPrompt, 3))) << t;
    // GroupReal falls back to -1 when group 48 is absent, so an unscaled line fails this check.
    EXPECT_NEAR(torvel::GroupReal(run.Entity("100")->groups, 48, -1), 1.0, 1e-9);
    EXPECT_NEAR(torvel::GroupReal(run.Entity("101")->groups, 48, -1), 1.0, 1e-9);
    EXPECT_EQ(torvel::FindGroup(run.Entity("102")->groups, 48), nullptr) << "not on CENTER or CON";
    EXPECT_NEAR(torvel::GroupReal(run.Entity("103")->groups, 48, -1), 1.0, 1e-9) << "layer names ignore case";
}

TEST(Ccc, ACountOfOneChangesNothingButBecomesTheNextDefault) {
    Drawing d = Drawing().Layer("CENTER").Line("100", "CENTER", 0, 0, 133.1, 0);
    // There are four runs. The first answers 1; the second and third show <1>, the second taking
    // it by Enter and the third answering 5; the fourth shows <5>. So <1> is counted twice and <5>
    // once, and the line ends scaled for five dashes.
    Result run = RunScript(d.Dxf(), "ccc\nALL\n\n1\nccc\nALL\n\n\nccc\nALL\n\n5\nccc\nALL\n\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, Msg(kCountPrompt, 1)), 2) << t;
    EXPECT_EQ(Count(t, Msg(kCountPrompt, 5)), 1) << t;
    // five dashes: 4 * 50.8 + 31.5 = 234.7 for 133.1
    EXPECT_NEAR(torvel::GroupReal(run.Entity("100")->groups, 48, -1), 133.1 / 234.7, 1e-9);

    // A fresh drawing with count 1 alone writes no linetype scale at all.
    run = RunScript(d.Dxf(), "ccc\nALL\n\n1\n");
    ASSERT_RAN(run);
    EXPECT_EQ(torvel::FindGroup(run.Entity("100")->groups, 48), nullptr);
}

TEST(Cd, AppliesEachPresetAndTheTypedDeviations) {
    struct Case {
        const char *answers;
        std::map<int, std::string> expected;
    } cases[] = {
        {"\n\n", Tolerance("0.01", "0", "0.6", "5")},
        {"0.02\n-0.02\n", Tolerance("0.02", "-0.02", "1", "5")},
        {"0.03\n0.01\n", Tolerance("0.03", "0.01", "0.6", "5")},
        {"A\n", Tolerance("0.01", "0.005", "0.6", "3")},
        {"b\n", Tolerance("-0.005", "-0.01", "0.6", "3")},
        {"C\n", Tolerance("0.01", "0", "0.6", "3")},
    };
    for (const Case &c : cases) {
        Result run = RunScript(Dimensions().Dxf(), std::string("cd\n") + c.answers + "ALL\n\n");
        ASSERT_RAN(run) << c.answers;
        const std::string &t = run.transcript();
        EXPECT_TRUE(Has(t, std::string(kToleranceTypes) + kUpperPrompt)) << t;
        EXPECT_TRUE(Has(t, kSelectDimensions)) << t;
        EXPECT_EQ(Overrides(run, "200"), c.expected) << c.answers;
        EXPECT_EQ(Overrides(run, "201"), c.expected) << c.answers;
    }
}

TEST(Cd, CancelAtAnyPromptChangesNothing) {
    // The scripts cancel at the upper deviation, at the lower one after 0.1, and at the selection
    // after preset A.
    for (const char *script : {"cd\n^C\n", "cd\n0.1\n^C\n", "cd\nA\n^C\n"}) {
        Result run = RunScript(Dimensions().Dxf(), script);
        ASSERT_RAN(run) << script;
        EXPECT_TRUE(Overrides(run, "200").empty()) << script;
    }
}

TEST(Cd, OverridesReadBackByAnotherProgram) {
    Result run = RunScript(Dimensions().Dxf(), "cd\n0.02\n-0.02\nALL\n\nac\n2.5\nALL\n\n");
    ASSERT_RAN(run);
    bool available = false;
    // Only dimension 200 is read back; both cd and ac wrote to it.
    std::string values = tollex_test::EzdxfQuery(run.host.output_dxf,
                                                 "d = doc.entitydb['200']\n"
                                                 "o = d.override()\n"
                                                 "for k in ('dimtp', 'dimtm', 'dimtol', 'dimtfac', 'dimtdec', "
                                                 "'dimazin', 'dimlfac'):\n"
                                                 "    print(k, o.get(k))\n",
                                                 &available);
    // The query reports through the flag whether python3 and ezdxf could run; without them the
    // test is skipped, not failed.
    if (!available) GTEST_SKIP() << "python3 with ezdxf is not installed";
    // dimtfac comes back as the real 1.0, while dimtol, dimtdec and dimazin come back as integers.
    EXPECT_EQ(values, "dimtp 0.02\ndimtm -0.02\ndimtol 1\ndimtfac 1.0\ndimtdec 5\ndimazin 0\ndimlfac 2.5\n");
}
