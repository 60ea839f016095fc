// The shared command utilities, run against the host's real API in-process.
// The host counts frees of foreign or already freed blocks,
// and the fixture fails a test that caused one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/command_table.h"
#include "frame/sds.h"
#include "frame/utilities.h"
#include "frame_fixture.h"
#include "platform/ui/module_state.h"

namespace {

using frame_test::HostFixture;

// The string is taken from sds_malloc so that sds_relrb or sds_free can release it along with its
// node. The fixture fails a test whose frees the host counts as foreign.
char *HostString(const char *text) {
    char *s = static_cast<char *>(sds_malloc(std::strlen(text) + 1));
    std::strcpy(s, text);
    return s;
}

// Each node comes from sds_newrb, so sds_relrb on the chain's head releases it together with its
// string.
sds_resbuf *StringNode(int code, const char *text) {
    sds_resbuf *node = sds_newrb(code);
    node->resval.rstring = HostString(text);
    return node;
}

sds_resbuf *ShortNode(int code, short value) {
    sds_resbuf *node = sds_newrb(code);
    node->resval.rint = value;
    return node;
}

// Links the nodes into one list and returns its head.
sds_resbuf *Chain(std::vector<sds_resbuf *> nodes) {
    // Each node is linked to the next one in vector order. An empty vector gives nullptr.
    for (size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i]->rbnext = nodes[i + 1];
    return nodes.empty() ? nullptr : nodes.front();
}

// "code:value" for every node, strings and shorts only; the rest as "code".
std::string Describe(const sds_resbuf *list) {
    // String codes print their text and short codes their number. RTDXF0 prints as 5020, as in
    // "5020:LINE", and any other code prints bare, such as -3.
    std::string text;
    for (const sds_resbuf *node = list; node; node = node->rbnext) {
        if (!text.empty()) text += ' ';
        text += std::to_string(node->restype);
        if (node->restype == 1001 || node->restype == 1000 || node->restype == 8 || node->restype == 2 ||
            node->restype == RTDXF0 || node->restype == 0)
            text += std::string(":") + (node->resval.rstring ? node->resval.rstring : "(null)");
        else if (node->restype == 1070 || node->restype == 70 || node->restype == 62)
            text += ":" + std::to_string(node->resval.rint);
    }
    return text;
}

// The LINE runs from 0,y to 10,y. An xdata chain is appended to the list, so sds_relrb releases it
// with the rest. Callers wrap this in ASSERT_NO_FATAL_FAILURE because an ASSERT here only returns
// from the helper.
void MakeLine(const char *layer, double y, sds_resbuf *xdata = nullptr) {
    sds_point from = {0, y, 0}, to = {10, y, 0};
    sds_resbuf *list = sds_buildlist(RTDXF0, "LINE", 8, layer, 10, from, 11, to, 0);
    ASSERT_NE(nullptr, list);
    if (xdata) ListAppend(&list, xdata);
    ASSERT_EQ(RTNORM, sds_entmake(list));
    sds_relrb(list);
}

// The last entity's list with the extended data of every application.
sds_resbuf *LastEntityWithXData() {
    // The application list "*" asks for the extended data of every registered application. The
    // result is nullptr when the drawing has no entity.
    sds_name ent;
    if (sds_entlast(ent) != RTNORM) return nullptr;
    sds_resbuf *apps = sds_buildlist(RTSTR, "*", 0);
    sds_resbuf *list = sds_entgetx(ent, apps);
    sds_relrb(apps);
    return list;
}

class Utilities : public HostFixture {};

TEST_F(Utilities, LocateAndFindGroupCode) {
    sds_resbuf *list = Chain({StringNode(RTDXF0, "LINE"), StringNode(8, "WALLS"), ShortNode(62, 1),
                              StringNode(8, "SECOND")});
    // LocateGroupCode returns 0 and stores the first matching node in LastGroupNode. On a miss it
    // returns -1 and leaves the previous find in place.
    LastGroupNode = nullptr;
    EXPECT_EQ(0, LocateGroupCode(list, 8));
    ASSERT_NE(nullptr, LastGroupNode);
    EXPECT_STREQ("WALLS", LastGroupNode->resval.rstring);  // the first of two
    sds_resbuf *found = LastGroupNode;

    // Misses leave the last find in place.
    EXPECT_EQ(-1, LocateGroupCode(nullptr, 8));
    EXPECT_EQ(found, LastGroupNode);
    EXPECT_EQ(-1, LocateGroupCode(list, 70));
    EXPECT_EQ(found, LastGroupNode);

    // The colour node is the third in the chain, which is why the result is compared with two
    // rbnext steps from the head.
    EXPECT_EQ(list->rbnext->rbnext, FindGroupCode(list, 62));
    EXPECT_EQ(nullptr, FindGroupCode(list, 70));
    EXPECT_EQ(nullptr, FindGroupCode(static_cast<sds_resbuf *>(nullptr), 8));
    sds_relrb(list);
    // The global is cleared because it still points into the list that was just released.
    LastGroupNode = nullptr;
}

TEST_F(Utilities, PlainListsOfPointNodes) {
    sds_resbuf *head = nullptr;
    EXPECT_EQ(0, ListCount(head));
    EXPECT_EQ(nullptr, ListNodeAt(head, 0));
    for (int i = 0; i < 4; ++i) {
        sds_resbuf *node = sds_newrb(RTPOINT);
        node->resval.rpoint[0] = i;
        ListAppend(&head, node);
    }
    ASSERT_EQ(4, ListCount(head));
    auto xs = [&] {
        std::string s;
        for (sds_resbuf *n = head; n; n = n->rbnext) s += std::to_string(static_cast<int>(n->resval.rpoint[0]));
        return s;
    };
    EXPECT_EQ("0123", xs());
    EXPECT_EQ(3.0, ListNodeAt(head, 3)->resval.rpoint[0]);
    EXPECT_EQ(nullptr, ListNodeAt(head, 4));
    EXPECT_EQ(nullptr, ListNodeAt(head, -1));

    // Indexes below 0 or at or beyond the count change nothing. Removing index 0 moves the head to
    // the next node, and removing from an empty list keeps it null.
    ListRemoveAt(&head, 4);  // index == count: nothing
    ListRemoveAt(&head, -1);
    EXPECT_EQ("0123", xs());
    ListRemoveAt(&head, 3);  // the last
    EXPECT_EQ("012", xs());
    ListRemoveAt(&head, 1);  // a middle node
    EXPECT_EQ("02", xs());
    ListRemoveAt(&head, 0);  // the head moves on
    EXPECT_EQ("2", xs());
    ListRemoveAt(&head, 0);  // one node, index 0: empty list
    EXPECT_EQ(nullptr, head);
    ListRemoveAt(&head, 0);
    EXPECT_EQ(nullptr, head);
}

// The size includes the terminator: 1 gives "", 4 gives "WAL", and 12 keeps "WALLS" and zero-fills
// bytes 5 to 11. A null input yields an empty string, and each result goes back through sds_free.
TEST_F(Utilities, ResizeStringCutsAndPads) {
    struct Case {
        size_t size;
        std::string expected;
    } cases[] = {{1, ""}, {2, "W"}, {4, "WAL"}, {6, "WALLS"}, {12, "WALLS"}};
    for (const Case &c : cases) {
        char *s = ResizeString(HostString("WALLS"), c.size);
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(c.expected, std::string(s)) << "size " << c.size;
        for (size_t i = c.expected.size(); i < c.size; ++i) EXPECT_EQ('\0', s[i]) << "size " << c.size << " byte " << i;
        sds_free(s);
    }
    char *fromNull = ResizeString(nullptr, 3);
    ASSERT_NE(nullptr, fromNull);
    EXPECT_STREQ("", fromNull);
    sds_free(fromNull);
}

TEST_F(Utilities, ResizeStringRenamesTheLayerOfAnEntity) {
    ASSERT_NO_FATAL_FAILURE(MakeLine("0", 0));
    sds_name ent;
    ASSERT_EQ(RTNORM, sds_entlast(ent));
    sds_resbuf *list = sds_entget(ent);
    ASSERT_EQ(0, LocateGroupCode(list, 8));
    const char target[] = "A-DOOR-FRAMES";
    // sizeof target is 14, which is the 13 letters plus the terminator, so the strcpy that follows
    // fits. The entity is read again afterwards to show that sds_entmod kept the new layer.
    LastGroupNode->resval.rstring = ResizeString(LastGroupNode->resval.rstring, sizeof target);
    std::strcpy(LastGroupNode->resval.rstring, target);
    EXPECT_EQ(RTNORM, sds_entmod(list));
    sds_relrb(list);

    list = sds_entget(ent);
    ASSERT_EQ(0, LocateGroupCode(list, 8));
    EXPECT_STREQ(target, LastGroupNode->resval.rstring);
    sds_relrb(list);
}

TEST_F(Utilities, CopySelectionSet) {
    sds_name empty, copy;
    // Adding nothing to nothing gives an empty set, and copying it returns a count of 0.
    ASSERT_EQ(RTNORM, sds_ssadd(nullptr, nullptr, empty));
    EXPECT_EQ(0, CopySelectionSet(copy, empty));
    long length = -1;
    EXPECT_EQ(RTNORM, sds_sslength(copy, &length));
    EXPECT_EQ(0, length);
    sds_ssfree(copy);
    sds_ssfree(empty);

    for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(MakeLine("0", i));
    sds_name all;
    ASSERT_EQ(RTNORM, sds_ssget("X", nullptr, nullptr, nullptr, all));
    // CopySelectionSet returns the member count. The copy holds the same entities in the same
    // order but is a separate set, so each set is freed on its own.
    EXPECT_EQ(3, CopySelectionSet(copy, all));
    ASSERT_EQ(RTNORM, sds_sslength(copy, &length));
    ASSERT_EQ(3, length);
    for (long i = 0; i < 3; ++i) {
        sds_name a, b;
        ASSERT_EQ(RTNORM, sds_ssname(all, i, a));
        ASSERT_EQ(RTNORM, sds_ssname(copy, i, b));
        EXPECT_TRUE(a[0] == b[0] && a[1] == b[1]) << "member " << i;
    }
    // The copy is a set of its own.
    EXPECT_NE(all[0], copy[0]);
    sds_ssfree(copy);
    sds_ssfree(all);
}

// The application name must follow a -3 marker and matches without regard to case. A prefix such
// as "TOLLEX" does not match, and a null name or list gives 0.
TEST_F(Utilities, HasXDataAppIgnoresCaseAndNeedsTheMarker) {
    ASSERT_EQ(RTNORM, sds_regapp("TOLLEX_TEST"));
    ASSERT_NO_FATAL_FAILURE(MakeLine("0", 0, Chain({ShortNode(-3, 0), StringNode(1001, "TOLLEX_TEST"),
                                                     StringNode(1000, "payload")})));
    sds_resbuf *list = LastEntityWithXData();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(1, HasXDataApp(list, "tollex_test"));
    EXPECT_EQ(1, HasXDataApp(list, "TOLLEX_TEST"));
    EXPECT_EQ(0, HasXDataApp(list, "TOLLEX"));
    EXPECT_EQ(0, HasXDataApp(list, nullptr));
    sds_relrb(list);

    // A 1001 node without the marker is not extended data.
    list = Chain({StringNode(RTDXF0, "LINE"), StringNode(1001, "TOLLEX_TEST")});
    EXPECT_EQ(0, HasXDataApp(list, "TOLLEX_TEST"));
    sds_relrb(list);
    EXPECT_EQ(0, HasXDataApp(nullptr, "TOLLEX_TEST"));
}

TEST_F(Utilities, RemoveXDataAppKeepsTheFollowingApplication) {
    ASSERT_EQ(RTNORM, sds_regapp("FIRSTAPP"));
    ASSERT_EQ(RTNORM, sds_regapp("SECONDAPP"));
    ASSERT_NO_FATAL_FAILURE(MakeLine(
        "0", 0,
        Chain({ShortNode(-3, 0), StringNode(1001, "FIRSTAPP"), StringNode(1000, "old one"), ShortNode(1070, 5),
               StringNode(1001, "SECONDAPP"), StringNode(1000, "kept")})));
    sds_resbuf *list = LastEntityWithXData();
    ASSERT_NE(nullptr, list);

    sds_resbuf *group = Chain({StringNode(1001, "firstapp"), StringNode(1000, "new one")});
    // The group of the application named by the chain's leading 1001 node is swapped for the
    // chain, and the chain's spelling "firstapp" replaces the stored name. SECONDAPP's group stays
    // in place. On success the list owns the chain, so it is not released here.
    EXPECT_EQ(1, RemoveXDataApp(&list, group));
    const sds_resbuf *marker = FindGroupCode(static_cast<const sds_resbuf *>(list), -3);
    ASSERT_NE(nullptr, marker);
    EXPECT_EQ("-3 1001:firstapp 1000:new one 1001:SECONDAPP 1000:kept", Describe(marker));

    // The host takes the spliced list back.
    EXPECT_EQ(RTNORM, sds_entmod(list));
    sds_relrb(list);
    list = LastEntityWithXData();
    ASSERT_NE(nullptr, list);
    marker = FindGroupCode(static_cast<const sds_resbuf *>(list), -3);
    ASSERT_NE(nullptr, marker);
    std::string after = Describe(marker);
    EXPECT_NE(std::string::npos, after.find("1000:new one 1001:SECONDAPP 1000:kept")) << after;
    EXPECT_EQ(std::string::npos, after.find("old one")) << after;
    sds_relrb(list);
}

TEST_F(Utilities, RemoveXDataAppOfTheLastGroupAppendsTheNewChain) {
    sds_resbuf *list = Chain({StringNode(RTDXF0, "LINE"), ShortNode(-3, 0), StringNode(1001, "ALPHA"),
                              StringNode(1000, "a"), StringNode(1001, "BETA"), StringNode(1000, "b1"),
                              StringNode(1000, "b2")});
    sds_resbuf *group = Chain({StringNode(1001, "Beta"), ShortNode(1070, 9), StringNode(1000, "b3")});
    // BETA is the last group, so both of its 1000 nodes go and the new chain ends the list.
    EXPECT_EQ(1, RemoveXDataApp(&list, group));
    EXPECT_EQ("5020:LINE -3 1001:ALPHA 1000:a 1001:Beta 1070:9 1000:b3", Describe(list));

    // The first group of the list, with another one behind it.
    group = Chain({StringNode(1001, "ALPHA")});
    // A chain holding only the name replaces ALPHA's whole group, which drops 1000:a.
    EXPECT_EQ(1, RemoveXDataApp(&list, group));
    EXPECT_EQ("5020:LINE -3 1001:ALPHA 1001:Beta 1070:9 1000:b3", Describe(list));

    // No group of that application: nothing changes, the chain stays ours.
    group = Chain({StringNode(1001, "GAMMA"), StringNode(1000, "g")});
    // When no group matches, the result is 0 and the caller still owns the chain and must release
    // it.
    EXPECT_EQ(0, RemoveXDataApp(&list, group));
    EXPECT_EQ("5020:LINE -3 1001:ALPHA 1001:Beta 1070:9 1000:b3", Describe(list));
    sds_relrb(group);

    // A chain that does not start with an application name is refused.
    group = StringNode(1000, "ALPHA");
    EXPECT_EQ(0, RemoveXDataApp(&list, group));
    sds_relrb(group);
    EXPECT_EQ(0, RemoveXDataApp(&list, nullptr));
    sds_relrb(list);
}

// Flag value 4 marks a layer as locked. Flags 1 alone gives 0 and flags 5 gives 1.
TEST_F(Utilities, IsLayerLocked) {
    struct Layer {
        const char *name;
        int flags;
        int locked;
    } layers[] = {{"LOCKED", 4, 1}, {"PLAIN", 0, 0}, {"FROZEN", 1, 0}, {"FROZEN-LOCKED", 5, 1}};
    for (const Layer &l : layers) {
        sds_resbuf *record = sds_buildlist(RTDXF0, "LAYER", 2, l.name, 70, l.flags, 62, 7, 6, "CONTINUOUS", 0);
        ASSERT_EQ(RTNORM, sds_entmake(record)) << l.name;
        sds_relrb(record);
    }
    for (const Layer &l : layers) EXPECT_EQ(l.locked, IsLayerLocked(l.name)) << l.name;
    // The layer name matches without regard to case. An unknown layer or a null name gives 0.
    EXPECT_EQ(1, IsLayerLocked("locked"));
    EXPECT_EQ(0, IsLayerLocked("NO-SUCH-LAYER"));
    EXPECT_EQ(0, IsLayerLocked(nullptr));
}

TEST_F(Utilities, IntegerAndRealVariables) {
    int saved = 0;
    // Each changed variable is set back afterwards so that later tests in the same host see the
    // old value.
    GetIntVar("osmode", &saved);
    SetIntVar("osmode", 37);
    int value = 0;
    GetIntVar("OSMODE", &value);
    EXPECT_EQ(37, value);
    SetIntVar("osmode", saved);

    double ltscale = 0, real = 0;
    GetRealVar("ltscale", &ltscale);
    SetRealVar("ltscale", 2.5);
    GetRealVar("ltscale", &real);
    EXPECT_EQ(2.5, real);
    SetRealVar("ltscale", ltscale);

    // Unknown names leave the target alone.
    value = 1234;
    GetIntVar("NO_SUCH_VARIABLE", &value);
    EXPECT_EQ(1234, value);
    real = 9.5;
    GetRealVar("NO_SUCH_VARIABLE", &real);
    EXPECT_EQ(9.5, real);
    SetIntVar("NO_SUCH_VARIABLE", 1);
    // A string variable read as an integer keeps the target too.
    value = 77;
    // clayer holds a string, so reading it as an integer leaves the target unchanged, as an
    // unknown name does.
    GetIntVar("clayer", &value);
    EXPECT_EQ(77, value);
}

TEST_F(Utilities, SavedVariablesRestoreEveryValueOnTheWayOut) {
    auto text = [](const char *name) {
        // sds_getvar hands back a string that the caller must free, which this lambda does after
        // copying it.
        sds_resbuf rb{};
        EXPECT_EQ(RTNORM, sds_getvar(name, &rb));
        std::string s = rb.restype == RTSTR && rb.resval.rstring ? rb.resval.rstring : "";
        if (rb.restype == RTSTR) sds_free(rb.resval.rstring);
        return s;
    };
    int cmdecho = 0, ucsicon = 0;
    double plinewid = 0;
    GetIntVar("cmdecho", &cmdecho);
    GetIntVar("ucsicon", &ucsicon);
    GetRealVar("plinewid", &plinewid);
    std::string cecolor = text("cecolor");
    {
        // SavedVariables records each variable's value the first time it is set or kept, and
        // restores all of them when it leaves scope. That is why the later direct change to
        // ucsicon is undone as well.
        SavedVariables saved;
        EXPECT_TRUE(saved.Set("cmdecho", cmdecho == 0 ? 1 : 0));
        EXPECT_TRUE(saved.Set("cecolor", "1"));
        EXPECT_TRUE(saved.Set("plinewid", plinewid + 1.5));
        EXPECT_TRUE(saved.Keep("ucsicon"));
        // An unknown variable makes Set return false, and nothing is kept for it.
        EXPECT_FALSE(saved.Set("NO_SUCH_VARIABLE", 1));
        EXPECT_EQ(nullptr, saved.Kept("NO_SUCH_VARIABLE"));

        // Setting again keeps the first value.
        EXPECT_TRUE(saved.Set("CMDECHO", 0));
        ASSERT_NE(nullptr, saved.Kept("cmdecho"));
        EXPECT_EQ(cmdecho, saved.Kept("cmdecho")->resval.rint);

        SetIntVar("ucsicon", ucsicon == 0 ? 1 : 0);
        EXPECT_EQ("1", text("cecolor"));
    }
    int value = -1;
    double real = -1;
    GetIntVar("cmdecho", &value);
    EXPECT_EQ(cmdecho, value);
    GetIntVar("ucsicon", &value);
    EXPECT_EQ(ucsicon, value);
    GetRealVar("plinewid", &real);
    EXPECT_EQ(plinewid, real);
    EXPECT_EQ(cecolor, text("cecolor"));
}

// The guard saves the current resource module and switches to DialogResourceModule, then puts back
// what it saved when it leaves scope. Trace: outer, then dialogs; the test sets plugin; the inner
// guard saves plugin and sets dialogs; leaving it gives plugin, and leaving the outer guard gives
// outer.
TEST_F(Utilities, ResourceModuleGuardSwapsAndRestores) {
    int plugin = 0, dialogs = 0, outer = 0;
    ui::SetCurrentResourceModule(&outer);
    sds_hinstance savedDialogs = DialogResourceModule;
    DialogResourceModule = &dialogs;
    {
        ResourceModuleGuard guard;
        EXPECT_EQ(&dialogs, ui::CurrentResourceModule());
        ui::SetCurrentResourceModule(&plugin);  // a dialog may switch on its own
        {
            ResourceModuleGuard inner;
            EXPECT_EQ(&dialogs, ui::CurrentResourceModule());
        }
        EXPECT_EQ(&plugin, ui::CurrentResourceModule());
    }
    EXPECT_EQ(&outer, ui::CurrentResourceModule());
    DialogResourceModule = savedDialogs;
    ui::SetCurrentResourceModule(nullptr);
}

TEST_F(Utilities, HostMainWindowComesFromTheHost) {
    // Both the stored HostMainWindow and a fresh CaptureHostWindow() must match what the host
    // reports as its main window.
    EXPECT_EQ(sds_torvelmain(), HostMainWindow);
    EXPECT_EQ(sds_torvelmain(), CaptureHostWindow());
}

}  // namespace
