// The Gallery's library index without the dialog: category keys and their
// matching, the control file, the folder scan, the insert command text and
// the settings store read back by the next run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "gallery/disk_lib_source.h"
#include "gallery/gallery_library.h"
#include "platform/ostsds/registry.h"

using gallerylib::kBig5Folder;

// SplitCategoryKey splits a key as minor\middle\major. The first two backslash-separated parts
// become minor and middle, and the rest stays whole as the major, so "A\B" survives. A key ending
// in its second separator leaves the major empty.
TEST(GalleryKeys, SplitAndMatchStepOverDoubleByteCharacters) {
    std::string minor, middle, major;
    SplitCategoryKey("Single\\Wood\\A\\B", &minor, &middle, &major);
    EXPECT_EQ(minor, "Single");
    EXPECT_EQ(middle, "Wood");
    EXPECT_EQ(major, "A\\B");
    // a second byte 0x5C is no level separator
    SplitCategoryKey(kBig5Folder + "\\" + kBig5Folder + "\\", &minor, &middle, &major);
    EXPECT_EQ(minor, kBig5Folder);
    EXPECT_EQ(middle, kBig5Folder);
    EXPECT_EQ(major, "");

    // An empty part of a filter matches anything, so "\\" with both parts empty matches every key.
    // MatchCategory compares without regard to case, while MatchCategoryExactly needs the same
    // case, so "doors" against "Doors" matches only loosely.
    struct Case {
        const char *key, *filter;
        bool match, exact;
    } cases[] = {
        {"Single\\Wood\\Doors", "", true, true},
        {"Single\\Wood\\Doors", "\\\\", true, true},
        {"Single\\Wood\\Doors", "Single\\\\", true, true},
        {"single\\Wood\\Doors", "Single\\\\", true, false},  // any case matches; loading is exact
        {"Double\\Wood\\Doors", "Single\\\\", false, false},
        {"Single\\Wood\\Doors", "\\\\doors", true, false},
        {"Single\\Wood\\Doors", "Single\\Steel\\", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MatchCategory(c.key, c.filter), c.match) << c.key << " / " << c.filter;
        EXPECT_EQ(MatchCategoryExactly(c.key, c.filter), c.exact) << c.key << " / " << c.filter;
    }
}

// Leading blanks and lines that are empty or start with // are skipped. The first other line comes
// back without its leading blanks or trailing "\r", but text after the path is kept. With no such
// line, the result is empty, and a last line without a newline still counts.
TEST(GalleryControlFile, TheFirstLineThatIsNoCommentIsTheRoot) {
    EXPECT_EQ(ControlFileRoot("   // a comment\n\nD:\\Lib\\Doors\n"), "D:\\Lib\\Doors");
    EXPECT_EQ(ControlFileRoot("\t//x\r\n  D:\\Lib  // trailing text\r\nE:\\Other\n"), "D:\\Lib  // trailing text");
    EXPECT_EQ(ControlFileRoot("// only comments\n   \n"), "");
    EXPECT_EQ(ControlFileRoot(""), "");
    EXPECT_EQ(ControlFileRoot("/lib"), "/lib");
}

// The deepest folder becomes the minor and the one above it the middle; the rest, from the root
// down, stays as the major. So A/B/C/D gives "D\C\A\B". A drawing directly in the root gets three
// empty parts, "\\". Both separators work, and so does a root with a trailing separator.
TEST(GalleryScan, KeysComeFromTheFoldersBelowTheRoot) {
    EXPECT_EQ(DrawingCategoryKey("D:\\Lib", "D:\\Lib\\Doors\\Wood\\Single\\d1.dwg"), "Single\\Wood\\Doors");
    EXPECT_EQ(DrawingCategoryKey("D:\\Lib", "D:\\Lib\\d2.dwg"), "\\\\");
    EXPECT_EQ(DrawingCategoryKey("D:\\Lib", "D:\\Lib\\A\\B\\C\\D\\e.dwg"), "D\\C\\A\\B");
    EXPECT_EQ(DrawingCategoryKey("/lib", "/lib/A/B/C/D/e.dxf"), "D\\C\\A\\B");
    EXPECT_EQ(DrawingCategoryKey("/lib/", "/lib/" + kBig5Folder + "/b1.dxf"), kBig5Folder + "\\\\");
    // Only a final extension of .dwg or .dxf counts, in any case, so "x.dwg.bak" and a bare "dwg"
    // are rejected.
    EXPECT_TRUE(IsLibraryDrawing("D:\\Lib\\x.DWG"));
    EXPECT_TRUE(IsLibraryDrawing("x.Dxf"));
    EXPECT_FALSE(IsLibraryDrawing("D:\\Lib\\x.dwg.bak"));
    EXPECT_FALSE(IsLibraryDrawing("dwg"));

#ifdef _WIN32
    // On Windows the folder with the Big5 name is made only under code page 950, and the expected
    // list gains b1.dxf only when it is made.
    const bool big5 = GetACP() == 950;
#else
    const bool big5 = true;
#endif
    gallerylib::Library lib;
    lib.MakeNested(big5);
    std::vector<std::string> found;
    // The whole list is compared, so both the order of the scan and its recursion into every level
    // below the root matter.
    ScanDrawings(lib.Root(), &found);
    std::vector<std::string> expected = {
        lib.Path("Archive/Doors/Wood/Single/old.dxf"), lib.Path("Doors/Steel/Double/d3.dxf"),
        lib.Path("Doors/Wood/Single/d1.dxf"),          lib.Path("Doors/Wood/Single/D2.DWG"),
        lib.Path("top.dxf"),
    };
    if (big5) expected.push_back(lib.Path(kBig5Folder + "/b1.dxf"));
    // the scan writes the root's own separator: compare with slashes
    auto slashed = [](std::vector<std::string> paths) {
        for (std::string &p : paths)
            for (char &c : p)
                if (c == '\\') c = '/';
        return paths;
    };
    EXPECT_EQ(slashed(found), slashed(expected));
    found.clear();
    // A root that does not exist gives an empty list instead of an error.
    ScanDrawings(lib.Path("missing"), &found);
    EXPECT_TRUE(found.empty());
    // previews are found whatever the case of their names
#ifndef _WIN32
    EXPECT_EQ(FindFileAnyCase(lib.Path("Doors/Wood/Single/D2.SLD")), lib.Path("Doors/Wood/Single/d2.sld"));
#else
    EXPECT_NE(FindFileAnyCase(lib.Path("Doors/Wood/Single/D2.SLD")), "");  // the file system ignores case
#endif
    // Only d2.sld exists among the previews, so the search for d3.sld finds nothing.
    EXPECT_EQ(FindFileAnyCase(lib.Path("Doors/Steel/Double/d3.sld")), "");
}

// The command starts with "^C^C-INSERT;" and turns backslashes into slashes. A path holding a
// space is quoted. Any path with ";", a quote, a newline or a tab, or an empty path, gives "" so
// that nothing reaches the host.
TEST(GalleryInsert, CommandTextTurnsBackslashesAndKeepsTheHostLineSafe) {
    EXPECT_EQ(InsertCommandText("D:\\Lib\\Doors\\d1.dwg"), "^C^C-INSERT;D:/Lib/Doors/d1.dwg");
    EXPECT_EQ(InsertCommandText("D:\\Lib\\" + kBig5Folder + "\\b1.dwg"), "^C^C-INSERT;D:/Lib/" + kBig5Folder + "/b1.dwg");
    EXPECT_EQ(InsertCommandText("/lib/with space.dxf"), "^C^C-INSERT;\"/lib/with space.dxf\"");
    // a separator after a lead byte still ends the host's answer
    for (const char *bad : {"/lib/a;LINE 0,0 9,9;.dxf", "/lib/a\".dxf", "/lib/a\nLINE.dxf", "/lib/\xB3;LINE.dxf", "/\xB3\t", ""})
        EXPECT_EQ(InsertCommandText(bad), "") << bad;
    // A path of 511 bytes is accepted, and 512 is rejected.
    EXPECT_NE(InsertCommandText("/" + std::string(510, 'a')), "");
    EXPECT_EQ(InsertCommandText("/" + std::string(511, 'a')), "") << "longer than the command's buffer";
}

#ifndef _WIN32
namespace {
// The settings store of this test only.
class SettingsHome {
public:
    // Remembers whether XDG_CONFIG_HOME was set and what it held, so that the destructor can
    // restore it or unset it. setenv with 1 replaces any value already there.
    SettingsHome() {
        const char *old = std::getenv("XDG_CONFIG_HOME");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
    }
    ~SettingsHome() {
        if (had_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

private:
    // Members are built before the constructor body runs, so the scratch folder exists when setenv
    // points at it, and it outlives the destructor's restore.
    galleryfiles::ScratchDir dir_;
    bool had_ = false;
    std::string old_;
};
}  // namespace

// The store is written directly first: an invalid row count of 0, a group holding a newline, and a
// colour. GallerySource then reads them back. The 0 rows are reset to 3, a missing column count
// gives 2, and the group text is kept exactly, newline included.
TEST(GallerySettingsStore, ValuesAreReadBackAndBadOnesReset) {
    SettingsHome home;
    {
        CRegistry registry;
        registry.Open(kHiveCurrentUser, "Software\\Ostrevan\\Gallery\\DiskLib");
        EXPECT_TRUE(registry.Write("RowNumber", 0));
        EXPECT_TRUE(registry.Write("CurrentGroup", ("Single\\" + kBig5Folder + "\\\nx").c_str()));
        EXPECT_TRUE(registry.Write("BackGroundColor", 0xFFFFFF));
    }
    {
        GallerySource source("DiskLib");
        source.Settings(false);
        EXPECT_EQ(source.settings.rows, 3) << "a stored 0 is reset";
        EXPECT_EQ(source.settings.columns, 2);
        EXPECT_EQ(source.settings.useBackground, 1);
        EXPECT_EQ(source.settings.background, 0xFFFFFFu);
        EXPECT_EQ(source.settings.currentGroup, "Single\\" + kBig5Folder + "\\\nx");
        // These changes reach the store only when source is destroyed at the closing brace.
        source.settings.columns = 4;
        source.settings.currentIndex = 7;
    }  // saved when the source goes
    CRegistry registry;
    registry.Open(kHiveCurrentUser, "Software\\Ostrevan\\Gallery\\DiskLib");
    int rows = 0, columns = 0, index = 0;
    EXPECT_TRUE(registry.Read("RowNumber", rows));
    EXPECT_TRUE(registry.Read("ColumnNumber", columns));
    EXPECT_TRUE(registry.Read("CurrentIndex", index));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 4);
    EXPECT_EQ(index, 7);
    std::string text;
    // The store keeps each value's type, so an integer value cannot be read as text.
    EXPECT_FALSE(registry.Read("RowNumber", text)) << "an integer is no text";
    CRegistry other;
    other.Open(kHiveCurrentUser, "Software\\Ostrevan\\Gallery\\Other");
    // A different key path holds its own values, so RowNumber is absent there.
    EXPECT_FALSE(other.Read("RowNumber", rows)) << "keys keep their values apart";
}
#endif
