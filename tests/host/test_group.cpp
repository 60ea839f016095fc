// A group keeps a short text inside itself and a long one outside: both must
// survive every way a group list copies, moves and rewrites its groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/group.h"

using torvel::Group;
using torvel::GroupList;
using torvel::ValueKind;

namespace {

std::string Sample(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += char(i % 7 == 3 ? '\0' : 'a' + i % 26);   // NULs inside too
    return s;
}

}  // namespace

TEST(Group, TextsOfEveryLengthSurviveCopiesMovesAndGrowth) {
    for (size_t n : {0u, 1u, 23u, 24u, 25u, 1000u}) {
        SCOPED_TRACE(n);
        const std::string text = Sample(n);
        GroupList list;
        for (int i = 0; i < 40; ++i) list.push_back(i % 2 ? Group::Str(1, text) : Group::Real(40, i));   // regrows
        for (int i = 1; i < 40; i += 2) EXPECT_EQ(list[size_t(i)].Text(), text);

        Group copy = list[1];
        Group moved = std::move(copy);
        EXPECT_EQ(moved.Text(), text);
        EXPECT_TRUE(copy.Text().empty());

        Group assigned = Group::Str(1, Sample(300));
        assigned = moved;
        EXPECT_EQ(assigned, moved);
        assigned = assigned;   // self-assignment keeps the text
        EXPECT_EQ(assigned.Text(), text);

        // a text set from a part of itself
        Group self = Group::Str(1, text);
        self.SetText(self.Text().substr(n / 2));
        EXPECT_EQ(self.Text(), text.substr(n / 2));

        list.erase(list.begin(), list.begin() + 3);
        EXPECT_EQ(list[0].Text(), text);
        EXPECT_DOUBLE_EQ(list[1].real, 4);
    }
}

TEST(Group, TextAndNumbersDoNotReadAsEachOther) {
    GroupList list = {Group::Str(40, "2.5"), Group::Str(70, std::string(40, '7')), Group::Real(41, 1.5),
                      Group::Int(71, 9)};
    // a text where a number was expected reads as 0, never as its bytes
    EXPECT_EQ(torvel::GroupReal(list, 40, -1), 0);
    EXPECT_EQ(torvel::GroupInt(list, 70, -1), 0);
    EXPECT_EQ(torvel::GroupReal(list, 41), 1.5);
    EXPECT_EQ(torvel::GroupInt(list, 71), 9);
    EXPECT_EQ(torvel::GroupString(list, 41, "none"), "");   // a number has no text
    EXPECT_EQ(torvel::GroupString(list, 99, "none"), "none");

    Group g = Group::Real(1, 3.25);
    g.SetText("now a text");
    g.kind = ValueKind::String;
    EXPECT_EQ(g.Text(), "now a text");
    EXPECT_NE(g, Group::Real(1, 3.25));
    EXPECT_EQ(g, Group::Str(1, "now a text"));
}
