// The shortcuts' GBK texts as the host's own code page shows them: on a
// Big5 host (torvel's default) in traditional forms, on a GBK host as they
// are stored. The transcript keeps the bytes the plug-in sent; the terminal
// shows them converted to UTF-8.
#include "platform/traditional_probe.h"
#include "shortcuts/shortcut_test_support.h"

using namespace shortcut_test;

namespace {

// \n選擇要進行線型比例修改的實體: and \n請輸入線段數<%d>: as a Big5 host is given them
const char kCccSelectPromptBig5[] =
    "\n\xBF\xEF\xBE\xDC\xAD\x6E\xB6\x69\xA6\xE6\xBD\x75\xAB\xAC\xA4\xF1\xA8\xD2\xAD\xD7\xA7\xEF\xAA\xBA\xB9\xEA\xC5\xE9:";
const char kCountPromptBig5[] = "\n\xBD\xD0\xBF\xE9\xA4\x4A\xBD\x75\xAC\x71\xBC\xC6<%d>:";
// \n选择要进行线型比例修改的实体: as it is stored (GBK)
const char kCccSelectPromptGbk[] =
    "\n\xD1\xA1\xD4\xF1\xD2\xAA\xBD\xF8\xD0\xD0\xCF\xDF\xD0\xCD\xB1\xC8\xC0\xFD\xD0\xDE\xB8\xC4\xB5\xC4\xCA\xB5\xCC\xE5:";
// \n请输入线段数<%d>: as it is stored
const char kCountPromptGbk[] = "\n\xC7\xEB\xCA\xE4\xC8\xEB\xCF\xDF\xB6\xCE\xCA\xFD<%d>:";

tollex_test::HostRun RunCcc(const std::vector<std::string> &args) {
    tollex_test::HostOptions options;
    options.drawing_dxf = Drawing().Layer("CENTER").Line("100", "CENTER", 0, 0, 133.1, 0).Dxf();
    options.script = "ccc\nALL\n\n^C\n";
    options.args = args;
    return tollex_test::RunHost(options);
}

}  // namespace

TEST(ShortcutTexts, ABig5HostShowsThemInTraditionalForms) {
    if (!SystemConvertsToTraditional()) GTEST_SKIP() << "no simplified to traditional mapping on this system";
    tollex_test::HostRun run = RunCcc({});
    ASSERT_TRUE(run.ok()) << run.Describe();
    EXPECT_TRUE(Has(run.out, "選擇要進行線型比例修改的實體:")) << run.out;
    EXPECT_TRUE(Has(run.out, "請輸入線段數<3>:")) << run.out;
    EXPECT_TRUE(Has(run.transcript, kCccSelectPromptBig5)) << run.transcript;
    EXPECT_TRUE(Has(run.transcript, Msg(kCountPromptBig5, 3))) << run.transcript;
    EXPECT_FALSE(Has(run.transcript, kCccSelectPromptGbk));
}

TEST(ShortcutTexts, AGbkHostGetsThemAsTheyAreStored) {
    tollex_test::HostRun run = RunCcc({"--codepage", "936"});
    ASSERT_TRUE(run.ok()) << run.Describe();
    EXPECT_TRUE(Has(run.out, "选择要进行线型比例修改的实体:")) << run.out;
    EXPECT_TRUE(Has(run.transcript, kCccSelectPromptGbk)) << run.transcript;
    EXPECT_TRUE(Has(run.transcript, Msg(kCountPromptGbk, 3))) << run.transcript;
}
