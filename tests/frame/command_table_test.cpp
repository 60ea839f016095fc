// The command table is an interface with the host: the row index is the
// function code the host hands back, so names and order are fixed.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "frame/command_table.h"

// The names are listed in table order. The row index is the function code the host hands back, so
// inserting or moving a row would send existing codes to the wrong handler.
TEST(CommandTable, NamesAndFunctionCodesAreFixed) {
    static const char *const expected[] = {
        "C:lman",   "C:-lman",  "C:laymch", "C:laycur",  "C:layiso",   "C:layoff",  "C:layfrz",    "C:laylck",
        "C:layulk", "C:laymrg", "C:laydel", "C:layon",   "C:laythw",   "C:xlist",   "C:-xlist",    "C:ncopy",
        "C:btrim",  "C:bextend", "C:gatte", "C:burst",   "C:textfit",  "C:txtexp",  "C:getsel",    "C:exp",
        "C:exc",    "C:exw",    "C:exf",    "C:excp",    "C:exwp",     "C:revcloud", "C:xdata",    "C:xdlist",
        "C:find",   "C:Gallery", "C:test",  "C:chent",   "C:chents",   "C:vb",      "C:bv",        "C:closelayer",
        "C:ac",     "C:init",   "C:ccc",    "C:cd",      "C:onlayer",  "C:dc",      "C:ddc",
    };
    // Tying the list length to CommandCount at compile time means that adding a row without
    // extending this list stops the build.
    static_assert(sizeof(expected) / sizeof(expected[0]) == CommandCount, "47 commands");
    std::set<std::string> seen;
    for (int code = 0; code < CommandCount; ++code) {
        EXPECT_STREQ(expected[code], CommandTable[code].name) << "function code " << code;
        EXPECT_NE(nullptr, CommandTable[code].handler) << CommandTable[code].name;
        // set::insert reports false for a name it already holds, which catches a duplicate row.
        EXPECT_TRUE(seen.insert(CommandTable[code].name).second) << "twice: " << CommandTable[code].name;
    }
}

// InitArgs is a null-terminated array whose only entry is AppName, and AppName has a 512-byte
// buffer.
TEST(CommandTable, InitArgsHandTheApplicationNameToInit) {
    EXPECT_EQ(AppName, InitArgs[0]);
    EXPECT_EQ(nullptr, InitArgs[1]);
    EXPECT_EQ(512, AppNameSize);
}
