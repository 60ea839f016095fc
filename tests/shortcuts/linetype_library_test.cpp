// The host's linetype library: the shipped file's definitions and the .lin
// reader's handling of text it cannot use.
#include <gtest/gtest.h>

#include "commands/linetype_library.h"

using torvel::FindLibraryLinetype;
using torvel::LibraryLinetype;
using torvel::ParseLinetypes;

TEST(LinetypeLibrary, HoldsTheLinetypesTheStandardLayersUse) {
    // The lookup ignores case: "center" finds the entry stored as "CENTER".
    const LibraryLinetype *center = FindLibraryLinetype("center");
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(center->name, "CENTER");
    EXPECT_EQ(center->dashes, (std::vector<double>{31.75, -6.35, 6.35, -6.35}));
    const LibraryLinetype *hidden = FindLibraryLinetype("HIDDEN");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->dashes, (std::vector<double>{6.35, -3.175}));
    for (const char *name : {"DASHED", "PHANTOM", "DASHDOT", "DOT", "BORDER", "DIVIDE"})
        EXPECT_NE(FindLibraryLinetype(name), nullptr) << name;
    EXPECT_EQ(FindLibraryLinetype("NOSUCH"), nullptr);
    // Unknown and empty names both give no entry.
    EXPECT_EQ(FindLibraryLinetype(""), nullptr);
}

TEST(LinetypeLibrary, TheReaderSkipsCommentsAndDefinitionsItCannotRead) {
    // GOOD uses CRLF endings. NOPATTERN has no pattern line, BADNUMBER a non-number, EMPTY no
    // numbers, and the unnamed header is dropped with its lines. The stray "A,2,-2" belongs to
    // nothing. LAST has no comma and spaces around its numbers. HUGE holds 1e300; it is dropped
    // too.
    std::vector<LibraryLinetype> l = ParseLinetypes(
        ";; comment\r\n*GOOD,Good one\r\nA,1,-0.5\r\n"
        "*NOPATTERN,header only\n*BADNUMBER,x\nA,1,abc\n*EMPTY,y\nA,\n*,no name\nA,1\n"
        "A,2,-2\n*LAST\n  A, 3 , -1.5 \n*HUGE,z\nA,1e300\n");
    // Only GOOD and LAST survive.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].name, "GOOD");
    EXPECT_EQ(l[0].description, "Good one");
    EXPECT_EQ(l[0].dashes, (std::vector<double>{1, -0.5}));
    EXPECT_EQ(l[1].name, "LAST");
    // A header without a comma gives an empty description.
    EXPECT_EQ(l[1].description, "");
    EXPECT_EQ(l[1].dashes, (std::vector<double>{3, -1.5}));
}
