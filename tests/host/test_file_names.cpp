// sds_findfile between the plug-in's code page and the file system: the name
// asked for in Big5 finds the UTF-8 file beside the drawing, and the name
// handed back is Big5 again, with the escape of a character Big5 lacks, so
// that the plug-in can hand it on and the host still opens the file.
#include "test_cmd_support.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "database/file_names.h"
#include "database/text_codec.h"
#include "support/test_paths.h"

using namespace cmd_test;

namespace {

class FileNames : public CommandTest {
protected:
    void TearDown() override {
        Host::Get().drawingPath.clear();
        CommandTest::TearDown();
    }
};

}  // namespace

TEST_F(FileNames, FindfileTakesAndGivesNamesInTheCodePage) {
    ASSERT_EQ(torvel::DatabaseCodepage(), 950);
    std::string dir = tollex_test::MakeTempDir("findfile");
    std::ofstream(std::filesystem::u8path(dir + "/門窗.dxf")) << "0\nEOF\n";
    std::ofstream(std::filesystem::u8path(dir + "/丂.dxf")) << "0\nEOF\n";
    Host::Get().drawingPath = dir + "/plan.dxf";

    struct Case {
        const char *asked;      // Big5, as the plug-in asks
        const char *expected;   // Big5 after the drawing's folder
    } cases[] = {
        {"\xAA\xF9\xB5\xA1.dxf", "\xAA\xF9\xB5\xA1.dxf"},   // 門窗
        {"\\U+4E02.dxf", "\\U+4E02.dxf"},                   // 丂: not in Big5
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        char found[SDS_MAX_STRING] = {};
        ASSERT_EQ(sds_findfile(c.asked, found), RTNORM);
        EXPECT_EQ(std::string(found), dir + "/" + c.expected);
        // the name handed back opens the same file
        EXPECT_TRUE(torvel::FileReadable(torvel::FileNameFromText(found)));
        char again[SDS_MAX_STRING] = {};
        EXPECT_EQ(sds_findfile(found, again), RTNORM);
    }
    char none[SDS_MAX_STRING] = {};
    EXPECT_EQ(sds_findfile("\xAA\xF9.dxf", none), RTERROR);
}
