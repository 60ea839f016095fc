// xdata and xdlist through the console host: values of every type through
// their prompts, refused layers, handles and negative integers, replacing one
// application's group among others, the room check, listing, and the saved
// drawing read by another program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "database/database.h"
#include "dxf/dxf_reader.h"
#include "support/script_run.h"
#include "support/test_paths.h"
#include "xdata/ezdxf_query.h"

using tollex_test::Count;
using tollex_test::Has;
using tollex_test::Msg;

namespace {

// ---- the plug-in's texts (Big5; the test sources are not converted) --------
// \n輸入應用程序名稱: 
const char kApplicationPrompt[] = "\n\xBF\xE9\xA4J\xC0\xB3\xA5\xCE\xB5{\xA7\xC7\xA6W\xBA\xD9: ";
// \n%s 個新應用程序。\n
const char kNewApplication[] = "\n%s \xAD\xD3\xB7s\xC0\xB3\xA5\xCE\xB5{\xA7\xC7\xA1" "C\n";
// \n應用程序 %s 已經注冊。\n
const char kApplicationRegistered[] = "\n\xC0\xB3\xA5\xCE\xB5{\xA7\xC7 %s \xA4w\xB8g\xAA`\xA5U\xA1" "C\n";
// \n無效應用程序名稱。
const char kInvalidApplication[] = "\n\xB5L\xAE\xC4\xC0\xB3\xA5\xCE\xB5{\xA7\xC7\xA6W\xBA\xD9\xA1" "C";
// \n對象有 %d 字節外部數據 - 新的外部數據將被附加。\n
const char kExistingXData[] = "\n\xB9\xEF\xB6H\xA6\xB3 %d \xA6r\xB8`\xA5~\xB3\xA1\xBC\xC6\xBE\xDA - \xB7s\xAA\xBA\xA5~\xB3\xA1\xBC\xC6\xBE\xDA\xB1N\xB3Q\xAA\xFE\xA5[\xA1" "C\n";
// \n輸入一個選項 [3Real/方向(DIR)/位移(DISP)/距離(DIST)/句柄(H)/整數(I)/圖層(LA)/長整數(LO)/位置(P)/實數(R)/比例(SC)/字符串(ST)/退出(X)] <退出>:
const char kValuePrompt[] = "\n\xBF\xE9\xA4J\xA4@\xAD\xD3\xBF\xEF\xB6\xB5 [3Real/\xA4\xE8\xA6V(DIR)/\xA6\xEC\xB2\xBE(DISP)/\xB6Z\xC2\xF7(DIST)/\xA5y\xAC`(H)/\xBE\xE3\xBC\xC6(I)/\xB9\xCF\xBCh(LA)/\xAA\xF8\xBE\xE3\xBC\xC6(LO)/\xA6\xEC\xB8m(P)/\xB9\xEA\xBC\xC6(R)/\xA4\xF1\xA8\xD2(SC)/\xA6r\xB2\xC5\xA6\xEA(ST)/\xB0h\xA5X(X)] <\xB0h\xA5X>:";
// \n無效句柄 - 句柄必須存在或為 0。
const char kInvalidHandle[] = "\n\xB5L\xAE\xC4\xA5y\xAC` - \xA5y\xAC`\xA5\xB2\xB6\xB7\xA6s\xA6" "b\xA9\xCE\xAC\xB0 0\xA1" "C";
// \n無效圖層名 - 圖層必須存在。
const char kInvalidLayer[] = "\n\xB5L\xAE\xC4\xB9\xCF\xBCh\xA6W - \xB9\xCF\xBCh\xA5\xB2\xB6\xB7\xA6s\xA6" "b\xA1" "C";
// \n對象無足夠的外部數據空間可用 - 沒有新的外部數據被附加。
const char kNoRoom[] = "\n\xB9\xEF\xB6H\xB5L\xA8\xAC\xB0\xF7\xAA\xBA\xA5~\xB3\xA1\xBC\xC6\xBE\xDA\xAA\xC5\xB6\xA1\xA5i\xA5\xCE - \xA8S\xA6\xB3\xB7s\xAA\xBA\xA5~\xB3\xA1\xBC\xC6\xBE\xDA\xB3Q\xAA\xFE\xA5[\xA1" "C";
// \n新外部數據被附加。
const char kAttached[] = "\n\xB7s\xA5~\xB3\xA1\xBC\xC6\xBE\xDA\xB3Q\xAA\xFE\xA5[\xA1" "C";
// \n輸入 16 位整數: 
const char kIntegerPrompt[] = "\n\xBF\xE9\xA4J 16 \xA6\xEC\xBE\xE3\xBC\xC6: ";
// \n輸入應用程序名稱 <*>: 
const char kListPrompt[] = "\n\xBF\xE9\xA4J\xC0\xB3\xA5\xCE\xB5{\xA7\xC7\xA6W\xBA\xD9 <*>: ";
// \n無外部數據與應用程序名關聯。
const char kNoXData[] = "\n\xB5L\xA5~\xB3\xA1\xBC\xC6\xBE\xDA\xBBP\xC0\xB3\xA5\xCE\xB5{\xA7\xC7\xA6W\xC3\xF6\xC1p\xA1" "C";
// \n\n對象有 %d 字節外部數據空間可用。
const char kRoom[] = "\n\n\xB9\xEF\xB6H\xA6\xB3 %d \xA6r\xB8`\xA5~\xB3\xA1\xBC\xC6\xBE\xDA\xAA\xC5\xB6\xA1\xA5i\xA5\xCE\xA1" "C";
// \n\n* 已注冊外部應用程序名: %s
const char kListApplication[] = "\n\n* \xA4w\xAA`\xA5U\xA5~\xB3\xA1\xC0\xB3\xA5\xCE\xB5{\xA7\xC7\xA6W: %s";
// \n* 組碼 1000，ASCII 字符串: %s
const char kListString[] = "\n* \xB2\xD5\xBDX 1000\xA1" "AASCII \xA6r\xB2\xC5\xA6\xEA: %s";
// \n* 組碼 1002，起始或終止括號: %s
const char kListBrace[] = "\n* \xB2\xD5\xBDX 1002\xA1" "A\xB0_\xA9l\xA9\xCE\xB2\xD7\xA4\xEE\xAC" "A\xB8\xB9: %s";
// \n* 組碼 1003，圖層名稱: %s
const char kListLayer[] = "\n* \xB2\xD5\xBDX 1003\xA1" "A\xB9\xCF\xBCh\xA6W\xBA\xD9: %s";
// \n* 組碼 1005，數據庫句柄: %s
const char kListHandle[] = "\n* \xB2\xD5\xBDX 1005\xA1" "A\xBC\xC6\xBE\xDA\xAEw\xA5y\xAC`: %s";
// \n* 組碼 1010，三個實數數字: (%s %s %s)
const char kList3Real[] = "\n* \xB2\xD5\xBDX 1010\xA1" "A\xA4T\xAD\xD3\xB9\xEA\xBC\xC6\xBC\xC6\xA6r: (%s %s %s)";
// \n* 組碼 1011，三維世界空間位置: (%s %s %s)
const char kListPosition[] = "\n* \xB2\xD5\xBDX 1011\xA1" "A\xA4T\xBA\xFB\xA5@\xAC\xC9\xAA\xC5\xB6\xA1\xA6\xEC\xB8m: (%s %s %s)";
// \n* 組碼 1012，三維世界空間位移: (%s %s %s)
const char kListDisplacement[] = "\n* \xB2\xD5\xBDX 1012\xA1" "A\xA4T\xBA\xFB\xA5@\xAC\xC9\xAA\xC5\xB6\xA1\xA6\xEC\xB2\xBE: (%s %s %s)";
// \n* 組碼 1013，三維世界空間方向: (%s %s %s)
const char kListDirection[] = "\n* \xB2\xD5\xBDX 1013\xA1" "A\xA4T\xBA\xFB\xA5@\xAC\xC9\xAA\xC5\xB6\xA1\xA4\xE8\xA6V: (%s %s %s)";
// \n* 組碼 1040，實數數字: %s
const char kListReal[] = "\n* \xB2\xD5\xBDX 1040\xA1" "A\xB9\xEA\xBC\xC6\xBC\xC6\xA6r: %s";
// \n* 組碼 1041，距離: %s
const char kListDistance[] = "\n* \xB2\xD5\xBDX 1041\xA1" "A\xB6Z\xC2\xF7: %s";
// \n* 組碼 1042，比例因子: %s
const char kListScale[] = "\n* \xB2\xD5\xBDX 1042\xA1" "A\xA4\xF1\xA8\xD2\xA6]\xA4l: %s";
// \n* 組碼 1070，16 位整數: %d
const char kListInteger[] = "\n* \xB2\xD5\xBDX 1070\xA1" "A16 \xA6\xEC\xBE\xE3\xBC\xC6: %d";
// \n* 組碼 1071，32 位帶符號長整數: %s
const char kListLong[] = "\n* \xB2\xD5\xBDX 1071\xA1" "A32 \xA6\xEC\xB1" "a\xB2\xC5\xB8\xB9\xAA\xF8\xBE\xE3\xBC\xC6: %s";
// \n* 組碼 1004，二進制數據未打印。
const char kListBinary[] = "\n* \xB2\xD5\xBDX 1004\xA1" "A\xA4G\xB6i\xA8\xEE\xBC\xC6\xBE\xDA\xA5\xBC\xA5\xB4\xA6L\xA1" "C";
// \n* 未知外部數據組碼: %d *
const char kListUnknown[] = "\n* \xA5\xBC\xAA\xBE\xA5~\xB3\xA1\xBC\xC6\xBE\xDA\xB2\xD5\xBDX: %d *";

// ---- drawings --------------------------------------------------------------

// Lines at y = 0, 10 and 20 (handles 100, 101, 102), picked at 5,0 5,10 and
// 5,20. Line 100 carries groups of MYAPP and OTHER; line 101 has no extended
// data; line 102 carries `bigData` (an application BIG) when given.
std::string Plan(const std::string &bigData = "") {
    return "0\nSECTION\n2\nHEADER\n9\n$CLAYER\n8\n0\n0\nENDSEC\n"
           "0\nSECTION\n2\nTABLES\n"
           "0\nTABLE\n2\nLAYER\n"
           "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
           "0\nLAYER\n2\nWALLS\n70\n0\n62\n1\n6\nCONTINUOUS\n0\nENDTAB\n"
           "0\nTABLE\n2\nAPPID\n"
           "0\nAPPID\n2\nACAD\n70\n0\n0\nAPPID\n2\nMYAPP\n70\n0\n0\nAPPID\n2\nOTHER\n70\n0\n"
           "0\nAPPID\n2\nBIG\n70\n0\n0\nENDTAB\n"
           "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n5\n100\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
           "1001\nMYAPP\n1002\n{\n1000\nold\n1002\n}\n1001\nOTHER\n1070\n7\n"
           "0\nLINE\n5\n101\n8\n0\n10\n0\n20\n10\n30\n0\n11\n10\n21\n10\n31\n0\n"
           "0\nLINE\n5\n102\n8\n0\n10\n0\n20\n20\n30\n0\n11\n10\n21\n20\n31\n0\n" +
           bigData + "0\nENDSEC\n0\nEOF\n";
}

// Extended data of the application BIG with `strings` strings of 250 bytes:
// 2 + 4 (the name) + strings * (2 + 251) bytes as the host counts them.
std::string BigData(int strings) {
    std::string data = "1001\nBIG\n";
    for (int i = 0; i < strings; ++i) data += "1000\n" + std::string(250, char('a' + i % 26)) + "\n";
    return data;
}

const char kLine100[] = "5,0\n";
const char kLine101[] = "5,10\n";
const char kLine102[] = "5,20\n";

// The extended data of the object with this handle, one "code value" per
// line (reals and points with %g).
std::string XData(const torvel::Database &db, const std::string &handle) {
    uint64_t h = 0;
    if (!torvel::HexToHandle(handle, &h)) return "<bad handle>";
    const torvel::DbObject *o = db.Get(db.ByHandle(h));
    if (!o) return "<missing>";
    std::string out;
    char buffer[128];
    for (const torvel::Group &g : o->xdata) {
        out += std::to_string(g.code) + " ";
        switch (g.kind) {
        case torvel::ValueKind::Real: std::snprintf(buffer, sizeof buffer, "%g", g.real); out += buffer; break;
        case torvel::ValueKind::Point:
            std::snprintf(buffer, sizeof buffer, "%g,%g,%g", g.point[0], g.point[1], g.point[2]);
            out += buffer;
            break;
        case torvel::ValueKind::Int16:
        case torvel::ValueKind::Int32:
        case torvel::ValueKind::Int64: out += std::to_string(g.integer); break;
        default: out += g.TextString(); break;
        }
        out += "\n";
    }
    return out;
}

struct XdataRun : tollex_test::ScriptRun {
    std::string XData(const std::string &handle) const { return ::XData(*db, handle); }
};

XdataRun RunScript(const std::string &drawing, const std::string &script) {
    XdataRun run;
    tollex_test::RunPluginScript(drawing, script, &run);
    if (std::getenv("XDATA_TEST_DUMP")) std::fprintf(stderr, "----\n%s\n", run.host.transcript.c_str());
    return run;
}

// Every value type, by its short keyword, in the order the group keeps them.
const char kEveryValue[] =
    "ST\nhello world\nLA\nWALLS\n3R\n1,2,3\nP\n4,5,6\nDISP\n7,8,9\nDIR\n0,0,1\nH\n100\nH\n0\n"
    "R\n1.5\nDIST\n2.5\nSC\n3\nI\n42\nLO\n-7\nX\n";
const char kEveryValueSaved[] =
    "1001 MYAPP\n1002 {\n1000 hello world\n1003 WALLS\n1010 1,2,3\n1011 4,5,6\n1012 7,8,9\n1013 0,0,1\n"
    "1005 100\n1005 0\n1040 1.5\n1041 2.5\n1042 3\n1070 42\n1071 -7\n1002 }\n";

}  // namespace

TEST(Xdata, EveryValueTypeThroughItsPromptIsAttachedInOrder) {
    XdataRun run = RunScript(Plan(), std::string("xdata\n") + kLine101 + "MYAPP\n" + kEveryValue);
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, kApplicationPrompt)) << t;
    EXPECT_TRUE(Has(t, Msg(kApplicationRegistered, "MYAPP"))) << t;
    EXPECT_FALSE(Has(t, "\n\xB9\xEF\xB6H\xA6\xB3 ")) << "line 101 had no extended data\n" << t;
    EXPECT_EQ(Count(t, kValuePrompt), 14) << t;
    EXPECT_TRUE(Has(t, kAttached)) << t;
    EXPECT_EQ(run.XData("101"), kEveryValueSaved);
}

TEST(Xdata, ANewApplicationIsRegisteredAndAnEmptyGroupAttached) {
    // Enter at the first value prompt ends the loop; the name is asked again
    // after an empty or an impossible answer
    XdataRun run = RunScript(Plan(), std::string("xdata\n") + kLine101 + "\n*\nNEWAPP\n\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, kApplicationPrompt), 3) << t;
    EXPECT_EQ(Count(t, kInvalidApplication), 1) << t;
    EXPECT_TRUE(Has(t, Msg(kNewApplication, "NEWAPP"))) << t;
    EXPECT_EQ(run.XData("101"), "1001 NEWAPP\n1002 {\n1002 }\n");
    EXPECT_NE(run.db->FindRecord("APPID", "NEWAPP"), 0u);
}

TEST(Xdata, RefusesAMissingLayerABadHandleAndNegativeIntegers) {
    XdataRun run = RunScript(Plan(), std::string("xdata\n") + kLine101 +
                                    "MYAPP\nLA\nNOSUCH\nLA\n\nH\nFFFF\nH\n\nH\n102\nI\n-5\n9\nLO\n-32768\nX\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_EQ(Count(t, kInvalidLayer), 1) << t;
    EXPECT_EQ(Count(t, kInvalidHandle), 1) << t;
    EXPECT_EQ(Count(t, kIntegerPrompt), 2) << "the negative integer is asked again\n" << t;
    EXPECT_EQ(run.XData("101"), "1001 MYAPP\n1002 {\n1005 102\n1070 9\n1071 -32768\n1002 }\n");
}

TEST(Xdata, ReplacesOneApplicationsGroupAndKeepsTheOthersInPlace) {
    // the name is matched without regard to case and the group names the
    // application as registered; it keeps its place before OTHER's
    XdataRun run = RunScript(Plan(), std::string("xdata\n") + kLine100 + "myapp\nST\nnew text\nX\n" + "xdata\n" +
                                    kLine100 + "OTHER\nR\n2.5\nX\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kApplicationRegistered, "myapp"))) << t;
    // MYAPP 8, "{" 4, "old" 6, "}" 4, OTHER 8, 1070 4
    EXPECT_TRUE(Has(t, Msg(kExistingXData, 34))) << t;
    EXPECT_EQ(Count(t, kAttached), 2) << t;
    EXPECT_EQ(run.XData("100"),
              "1001 MYAPP\n1002 {\n1000 new text\n1002 }\n1001 OTHER\n1002 {\n1040 2.5\n1002 }\n");
}

TEST(Xdata, AnObjectNearTheLimitIsLeftUnchangedWithTheRoomMessage) {
    // 64 strings: 2 + 4 + 64 * 253 = 16198 bytes, 185 left; the new group
    // (1001 MYAPP, two braces and a 200-byte string) needs 219
    const std::string bytes(200, 'Z');
    XdataRun run = RunScript(Plan(BigData(64)), std::string("xdata\n") + kLine102 + "MYAPP\nST\n" + bytes + "\nX\n" +
                                               "xdata\n" + kLine102 + "MYAPP\nST\nshort\nX\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, Msg(kExistingXData, 16198))) << t;
    EXPECT_EQ(Count(t, kNoRoom), 1) << t;
    EXPECT_EQ(Count(t, kAttached), 1) << "the short group fits\n" << t;
    std::string saved = run.XData("102");
    EXPECT_EQ(Count(saved, "1000 "), 65);
    EXPECT_FALSE(Has(saved, bytes));
    EXPECT_TRUE(Has(saved, "1001 MYAPP\n1002 {\n1000 short\n1002 }\n"));
}

TEST(Xdlist, ListsEveryValueOfOneApplicationOrOfAll) {
    XdataRun run = RunScript(Plan(), std::string("xdata\n") + kLine101 + "MYAPP\n" + kEveryValue + "xdlist\n" + kLine101 +
                                    "\n" + "xdlist\n" + kLine100 + "other\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    size_t start = t.find(kListPrompt);
    ASSERT_NE(start, std::string::npos) << t;
    const std::string all = t.substr(start, t.find(kListPrompt, start + 1) - start);
    const std::string expected = Msg(kListApplication, "MYAPP") + Msg(kListBrace, "{") +
                                 Msg(kListString, "hello world") + Msg(kListLayer, "WALLS") +
                                 Msg(kList3Real, "1.0000", "2.0000", "3.0000") +
                                 Msg(kListPosition, "4.0000", "5.0000", "6.0000") +
                                 Msg(kListDisplacement, "7.0000", "8.0000", "9.0000") +
                                 Msg(kListDirection, "0.0000", "0.0000", "1.0000") + Msg(kListHandle, "100") +
                                 Msg(kListHandle, "0") + Msg(kListReal, "1.5000") + Msg(kListDistance, "2.5000") +
                                 Msg(kListScale, "3.0000") + Msg(kListInteger, 42) + Msg(kListLong, "-7") +
                                 Msg(kListBrace, "}");
    EXPECT_TRUE(Has(all, expected)) << all;
    // 16383 less the group: the name 8, two braces of 4, the string 14, the
    // layer 8, four points of 26, two handles of 10, three reals of 10, the
    // integer 4 and the long 6 (each a 2-byte code and its value)
    EXPECT_TRUE(Has(all, Msg(kRoom, 16383 - (8 + 8 + 14 + 8 + 4 * 26 + 2 * 10 + 3 * 10 + 4 + 6)))) << all;

    const std::string one = t.substr(t.rfind(kListPrompt));
    EXPECT_TRUE(Has(one, Msg(kListApplication, "OTHER") + Msg(kListInteger, 7))) << one;
    EXPECT_FALSE(Has(one, "MYAPP")) << one;
}

TEST(Xdlist, AnObjectWithoutExtendedDataShowsTheMessageAndTheWholeRoom) {
    XdataRun run = RunScript(Plan(), std::string("xdlist\n") + kLine101 + "\n" + "xdlist\n" + kLine100 + "NOSUCH\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    EXPECT_TRUE(Has(t, std::string(kNoXData) + Msg(kRoom, 16383))) << t;
    EXPECT_EQ(Count(t, kNoXData), 2) << "an application the object has no data of\n" << t;
}

TEST(Xdata, CancelAtThePickOrTheNameChangesNothing) {
    for (const std::string &script : {std::string("xdata\n^C\n"), std::string("xdata\n50,50\n\n") + kLine101 + "^C\n",
                                     std::string("xdlist\n") + kLine100 + "^C\n"}) {
        XdataRun run = RunScript(Plan(), script);
        ASSERT_RAN(run) << script;
        EXPECT_EQ(run.XData("101"), "") << script;
        EXPECT_FALSE(Has(run.transcript(), kAttached)) << script;
        EXPECT_FALSE(Has(run.transcript(), "\n\n* ")) << script;
    }
}

TEST(Xdata, TheSavedDrawingKeepsTheValuesForOtherProgramsAndAcrossSaves) {
    XdataRun run = RunScript(Plan(), std::string("xdata\n") + kLine101 + "MYAPP\n" + kEveryValue);
    ASSERT_RAN(run);
    const std::string first = run.host.ReadOutput();

    // loaded and saved once more: the same bytes
    tollex_test::HostOptions again;
    again.drawing_dxf = first;
    again.script = "";
    tollex_test::HostRun second = tollex_test::RunHost(again);
    ASSERT_TRUE(second.ok()) << second.Describe();
    EXPECT_EQ(second.ReadOutput(), first);

    bool available = false;
    std::string values = tollex_test::EzdxfQuery(run.host.output_dxf,
                                                 "e = doc.entitydb['101']\n"
                                                 "for tag in e.get_xdata('MYAPP'):\n"
                                                 "    print(tag.code, tag.value)\n",
                                                 &available);
    if (!available) GTEST_SKIP() << "python3 with ezdxf is not installed";
    EXPECT_EQ(values,
              "1002 {\n1000 hello world\n1003 WALLS\n1010 (1.0, 2.0, 3.0)\n1011 (4.0, 5.0, 6.0)\n"
              "1012 (7.0, 8.0, 9.0)\n1013 (0.0, 0.0, 1.0)\n1005 100\n1005 0\n1040 1.5\n1041 2.5\n1042 3.0\n"
              "1070 42\n1071 -7\n1002 }\n");
}

TEST(Xdata, AnotherApplicationsBinaryDataKeepsItsBytes) {
    // OTHER's chunk holds a zero byte and a byte above 127; attaching MYAPP's
    // group rewrites the object through the API
    std::string drawing = Plan();
    const std::string other = "1001\nOTHER\n1070\n7\n";
    drawing.replace(drawing.find(other), other.size(), "1001\nOTHER\n1004\n0102FF0010\n1070\n7\n");
    XdataRun run = RunScript(drawing, std::string("xdata\n") + kLine100 + "MYAPP\nST\nnew\nX\n" + "xdlist\n" + kLine100 +
                                          "OTHER\n");
    ASSERT_RAN(run);
    const std::string &t = run.transcript();
    // MYAPP's old group 22, OTHER 8, the chunk 2 + 1 + 5, 1070 4
    EXPECT_TRUE(Has(t, Msg(kExistingXData, 42))) << t;
    EXPECT_TRUE(Has(t, kAttached)) << t;
    EXPECT_TRUE(Has(t, Msg(kListApplication, "OTHER") + kListBinary + Msg(kListInteger, 7))) << t;
    EXPECT_EQ(run.XData("100"), "1001 MYAPP\n1002 {\n1000 new\n1002 }\n1001 OTHER\n1004 " +
                                    std::string("\x01\x02\xFF\x00\x10", 5) + "\n1070 7\n");
    const std::string saved = run.host.ReadOutput();
    EXPECT_TRUE(Has(saved, "\n1004\n0102FF0010\n")) << saved;
}
