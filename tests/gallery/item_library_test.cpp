/*
 * Tests ItemLibrary, which reads a library file made of a 32-byte header, a directory of 36-byte
 * entries (a 32-byte name field and a data offset) ended by an entry with an empty name, and the
 * item data those offsets point at. Test libraries are built with itemwriter, or copied from
 * committed fixtures into a scratch folder because Open works on the file read-write. The header,
 * not the kind passed to Open, decides how names are matched and whether items are compressed. An
 * item's length runs from its offset to the nearest larger offset that lies inside the file, or to
 * the end of the file.
 */
#include <gtest/gtest.h>

#include <string>

#include "gallery/item_library.h"
#include "gallery_files.h"
#include "platform/fs_temp.h"
#include "tools/gallery/item_library_writer.h"

namespace {

using galleryfiles::ReadFile;
using galleryfiles::ScratchDir;
using galleryfiles::WriteFile;

// TOLLEX_SOURCE_DIR makes the fixtures load from the source tree whatever the working folder of
// the test run.
const std::string kFixtures = std::string(TOLLEX_SOURCE_DIR) + "/tests/gallery/fixtures/";

// Opening a missing path creates it: the 28-byte header text, padded with zeros to 32 bytes, then
// one 36-byte terminator entry, so 28 + 4 + 36 = 68 bytes, which is the 40 zero bytes checked
// below.
TEST(ItemLibraryTest, MissingFileIsCreatedEmpty) {
    ScratchDir dir;
    std::string path = dir.File("new.bmb");
    ItemLibrary lib;
    EXPECT_EQ(lib.Open(path.c_str(), kLibraryCompressed), kLibraryOk);
    EXPECT_EQ(lib.Kind(), kLibraryCompressed);
    ASSERT_EQ(lib.Directory().size(), 1u);
    // The only directory entry is the terminator, whose name is empty, so the empty name matches
    // it at index 0.
    EXPECT_EQ(lib.FindItem(""), 0) << "an empty name finds the terminator";
    lib.Close();
    EXPECT_FALSE(lib.IsOpen());
    std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes.size(), 68u);
    EXPECT_EQ(bytes.substr(0, 28), std::string("BE Compressed Library 1.0\r\n\x1A"));
    EXPECT_EQ(bytes.substr(28), std::string(40, '\0'));

    // The file cannot be created when its folder is missing, so Open reports kLibraryCannotWrite
    // instead of creating anything.
    EXPECT_EQ(lib.Open(dir.File("no/such/folder/x.bmb").c_str(), 1), kLibraryCannotWrite);
}

// A header that is not recognised makes Open fail and leave the library closed with no path, and
// the file's bytes stay exactly as they were.
TEST(ItemLibraryTest, UnknownHeaderIsReportedAndKept) {
    ScratchDir dir;
    std::string path = dir.File("odd.bmb");
    const std::string odd = "Some other file entirely, thirty-two bytes or more.";
    WriteFile(path, odd);
    ItemLibrary lib;
    EXPECT_EQ(lib.Open(path.c_str(), kLibraryCompressed), kLibraryBadHeader);
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_TRUE(lib.Path().empty());
    EXPECT_EQ(ReadFile(path), odd);
}

// Open is asked for kLibraryItems, but Kind reports kLibraryPlain, because the lower-case header
// in the file decides the kind.
TEST(ItemLibraryTest, CommittedLowerCaseHeaderIsKindOne) {
    ItemLibrary lib;
    // opened read-write: work on a copy of the fixture
    ScratchDir dir;
    WriteFile(dir.File("lower.bmb"), ReadFile(kFixtures + "lower_case_header.bmb"));
    ASSERT_EQ(lib.Open(dir.File("lower.bmb").c_str(), kLibraryItems), kLibraryOk);
    EXPECT_EQ(lib.Kind(), kLibraryPlain);
    int door = lib.FindItem("door");
    ASSERT_GE(door, 0);
    ASSERT_TRUE(lib.ExtractItem(door, dir.File("door.out").c_str()));
    EXPECT_EQ(ReadFile(dir.File("door.out")), "door item data\n");
}

// Kinds 1 and 2 match a name without its extension and in any case, and a name given with the
// extension is not found. Kind 0 needs the full name with its extension, in any case. Each lookup
// also sets LastError, to kLibraryNotFound on a miss and kLibraryOk on a hit.
TEST(ItemLibraryTest, NamesWithAndWithoutExtension) {
    ScratchDir dir;
    const std::vector<itemwriter::Item> items = {{"DOOR.BMP", "d"}, {"WINDOW.SLD", "w"}};
    struct Case {
        int kind;
        const char *name;
        int index;
    };
    const Case cases[] = {
        {1, "door", 0}, {1, "DOOR", 0}, {1, "door.bmp", -1}, {2, "Window", 1},
        {0, "door.bmp", 0}, {0, "Door.BMP", 0}, {0, "door", -1},
    };
    for (const Case &c : cases) {
        std::string path = dir.File("k" + std::to_string(c.kind) + ".lib");
        WriteFile(path, itemwriter::Library(c.kind, items));
        ItemLibrary lib;
        ASSERT_EQ(lib.Open(path.c_str(), 0), kLibraryOk);
        EXPECT_EQ(lib.FindItem(c.name), c.index) << "kind " << c.kind << " " << c.name;
        EXPECT_EQ(lib.LastError(), c.index < 0 ? kLibraryNotFound : kLibraryOk);
    }
}

// The data lie in the reverse order of the directory, with offsets 3 > 2 > 1. So a length cannot
// be taken from the next entry's offset: first (10 bytes) ends at second's data, and third (3
// bytes) runs to the end of the file. Index 3 is the terminator, and 99 and -1 are out of range,
// so all of them give 0.
TEST(ItemLibraryTest, CommittedOutOfOrderLibraryLengths) {
    ScratchDir dir;
    WriteFile(dir.File("o.bmb"), ReadFile(kFixtures + "out_of_order.bmb"));
    ItemLibrary lib;
    ASSERT_EQ(lib.Open(dir.File("o.bmb").c_str(), 0), kLibraryOk);
    // three items whose data lie in the reverse order of the directory
    const char *names[] = {"first", "second", "third"};
    const char *data[] = {"1111111111", "22222", "333"};
    for (int i = 0; i < 3; ++i) {
        int index = lib.FindItem(names[i]);
        ASSERT_EQ(index, i);
        EXPECT_EQ(lib.ItemLength(index), std::string(data[i]).size()) << names[i];
        std::string out = dir.File(names[i]);
        ASSERT_EQ(lib.ExtractByName(names[i], out.c_str()), 1);
        EXPECT_EQ(ReadFile(out), data[i]);
    }
    EXPECT_GT(lib.ItemOffset(0), lib.ItemOffset(2));
    EXPECT_EQ(lib.ItemOffset(3), 0u);
    EXPECT_EQ(lib.ItemOffset(99), 0u);
    EXPECT_EQ(lib.ItemLength(-1), 0u);
}

// Worked: the data start at 32 + 5 * 36 = 212, and the file is 218 bytes long. C's 5000 and D's
// 99999999 both lie past the end, so neither ends A, and A's length is 218 - 212 = 6. B, C, D and
// the terminator at index 4 have length 0, and extracting them fails with kLibraryNotFound.
TEST(ItemLibraryTest, OffsetsThatPointNowhere) {
    ScratchDir dir;
    // A: a normal item; B: offset 0; C: offset beyond the end of the file;
    // D: offset 99999999, ignored when looking for A's end.
    std::string bytes = itemwriter::KindHeader(0);
    bytes.resize(32, '\0');
    const uint32_t dataAt = 32 + 36 * 5;
    bytes += itemwriter::Entry("A", dataAt);
    bytes += itemwriter::Entry("B", 0);
    bytes += itemwriter::Entry("C", 5000);
    bytes += itemwriter::Entry("D", 99999999);
    bytes += itemwriter::Entry("", 0);
    bytes += "abcdef";
    WriteFile(dir.File("l.lib"), bytes);
    ItemLibrary lib;
    ASSERT_EQ(lib.Open(dir.File("l.lib").c_str(), 0), kLibraryOk);
    EXPECT_EQ(lib.ItemLength(0), 6u) << "C's offset lies beyond the file: A runs to the end";
    EXPECT_EQ(lib.ItemLength(1), 0u);
    EXPECT_EQ(lib.ItemLength(2), 0u);
    EXPECT_EQ(lib.ItemLength(3), 0u);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(lib.ExtractItem(i, dir.File("out").c_str()), 0) << i;
        EXPECT_EQ(lib.LastError(), kLibraryNotFound) << i;
    }
    // A valid item that cannot be written to its output reports kLibraryCannotWrite instead of
    // kLibraryNotFound.
    EXPECT_EQ(lib.ExtractItem(0, dir.File("no/folder/out").c_str()), 0);
    EXPECT_EQ(lib.LastError(), kLibraryCannotWrite);
}

// The reader still adds a terminator entry, so the directory holds 3 entries. A name that fills
// all 32 bytes without a NUL is read as exactly 32 characters.
TEST(ItemLibraryTest, DirectoryEdges) {
    ScratchDir dir;
    // a 32-character name fills its field without a terminator; the file
    // ends before the directory's empty entry
    itemwriter::Layout layout;
    layout.header = itemwriter::KindHeader(0);
    layout.noTerminator = true;
    const std::string longName(32, 'L');
    WriteFile(dir.File("t.lib"), itemwriter::Library({{longName, "long"}, {"S", "short"}}, layout));
    ItemLibrary lib;
    ASSERT_EQ(lib.Open(dir.File("t.lib").c_str(), 0), kLibraryOk);
    ASSERT_EQ(lib.Directory().size(), 3u);
    EXPECT_TRUE(lib.Directory()[2].name.empty());
    EXPECT_EQ(lib.FindItem(longName.c_str()), 0);
    ASSERT_EQ(lib.ExtractItem(0, dir.File("o").c_str()), 1);
    EXPECT_EQ(ReadFile(dir.File("o")), "long");
    // Kind 0 compares names without regard to case, so "s" finds the item named "S".
    ASSERT_EQ(lib.ExtractByName("s", dir.File("o").c_str()), 1);
    EXPECT_EQ(ReadFile(dir.File("o")), "short");
}

// Kind-2 items are LZW-compressed, and extraction decompresses them into the output path. The
// 40000 random bytes must come back byte for byte. No ".tmp" file or other leftover may stay
// beside the output: the folder holds only the library and the output.
TEST(ItemLibraryTest, CompressedItemsAreDecompressedInPlace) {
    ScratchDir dir;
    const std::string image = galleryfiles::RandomBytes(40000, 9, 7);
    std::string bytes = itemwriter::Library(2, {{"DOOR.BMP", image}, {"ROOF.BMP", "roof"}});
    WriteFile(dir.File("c.bmb"), bytes);
    ItemLibrary lib;
    ASSERT_EQ(lib.Open(dir.File("c.bmb").c_str(), 2), kLibraryOk);
    std::string out = dir.File("door.bmp");
    ASSERT_EQ(lib.ExtractByName("door", out.c_str()), 1);
    EXPECT_TRUE(ReadFile(out) == image);
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
    size_t files = 0;
    for (auto &entry : std::filesystem::directory_iterator(dir.Path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2u) << "nothing but the library and the output";
}

// The item declares 1000 bytes but decodes to far fewer. Extraction still reports success and the
// output holds only the decoded bytes. Its offset 32 + 72 is the header plus two 36-byte entries.
TEST(ItemLibraryTest, ShortCompressedItemStillReplacesTheOutput) {
    ScratchDir dir;
    std::string item = lzwencoder::CompressedFileDeclaring("roof and more roof", 1000);
    std::string bytes = itemwriter::KindHeader(2);
    bytes.resize(32, '\0');
    bytes += itemwriter::Entry("ROOF.BMP", 32 + 72) + itemwriter::Entry("", 0) + item;
    WriteFile(dir.File("c.bmb"), bytes);
    ItemLibrary lib;
    ASSERT_EQ(lib.Open(dir.File("c.bmb").c_str(), 2), kLibraryOk);
    ASSERT_EQ(lib.ExtractByName("roof", dir.File("roof.bmp").c_str()), 1);
    EXPECT_EQ(ReadFile(dir.File("roof.bmp")), "roof and more roof");
}

// The spec names the library without its .BMB extension and the item in parentheses. Items whose
// names hold ".." or slashes are still written directly into TempFolder, under a name with no
// separator that ends in ".BMP". A missing item makes the call return false.
TEST(ItemLibraryTest, PreviewExtractionStaysInTheTemporaryFolder) {
    ScratchDir dir;
    std::string data = "BM picture bytes";
    WriteFile(dir.File("sym.BMB"),
              itemwriter::Library(2, {{"..\\..\\EVIL.BMP", "x"}, {"/ETC/PASSWD.BMP", "y"}, {"CHAIR.BMP", data}}));
    const std::string temp = TempFolder();
    struct Case {
        const char *item;
        std::string content;
    };
    const Case cases[] = {{"chair", data}, {"..\\..\\evil", "x"}, {"/etc/passwd", "y"}};
    for (const Case &c : cases) {
        std::string path;
        std::string spec = dir.File("sym") + "(" + c.item + ")";
        ASSERT_TRUE(ExtractLibraryItemToTemp(spec.c_str(), &path)) << c.item;
        // The returned path must start with the temporary folder's path, character for character.
        EXPECT_EQ(path.compare(0, temp.size(), temp), 0) << path;
        std::string name = path.substr(temp.size());
        EXPECT_EQ(name.find_first_of("/\\"), std::string::npos) << path;
        EXPECT_EQ(name.substr(name.size() - 4), ".BMP");
        EXPECT_EQ(ReadFile(path), c.content);
        std::filesystem::remove(path);
    }
    std::string path;
    EXPECT_FALSE(ExtractLibraryItemToTemp((dir.File("sym") + "(table)").c_str(), &path));
}

// The library is the text before the first "(", and the item runs to the next ")" or to the end.
// Further parentheses are ignored, and a name without "(" gives an empty item.
TEST(ItemSpecTest, LibraryAndItemParts) {
    struct Case {
        const char *name, *library, *item;
    };
    const Case cases[] = {{"lib(door)", "lib", "door"}, {"lib(door", "lib", "door"}, {"lib", "lib", ""},
                          {"a(b)(c)", "a", "b"}, {"(x)", "", "x"}};
    for (const Case &c : cases) {
        ItemSpec spec = ParseItemSpec(c.name);
        EXPECT_EQ(spec.library, c.library) << c.name;
        EXPECT_EQ(spec.item, c.item) << c.name;
    }
}

// Each call makes a file with a distinct name. Only the letters and digits of the extension are
// kept, so "b/../mp" becomes "bmp". On POSIX the file carries no group or other permissions.
TEST(PrivateTempFile, UniqueAndPrivate) {
    std::string a, b;
    ASSERT_TRUE(CreatePrivateTempFile("tst", "b/../mp", &a));
    ASSERT_TRUE(CreatePrivateTempFile("tst", "bmp", &b));
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(a.size() - 4), ".bmp") << "only letters and digits of the extension are kept";
#ifndef _WIN32
    auto perms = std::filesystem::status(a).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
#endif
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

}  // namespace
