// Dialogs of the simulated window system driven through a console of the
// test's own: data exchange both ways, handlers, owner drawing, menus and
// the console's text form. (Under Windows the real dialogs need a user; the
// Wine test in win32_dialog_test.cpp drives one from outside.)
#ifndef _WIN32
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ui/common.h"
#include "platform/ui/dialog.h"
#include "platform/ui/simulated/console.h"
#include "ui/ui_test_support.h"

using ui_test::Big5;

namespace {

class ScriptConsole : public ui::sim::Console {
public:
    // Installs itself as the simulated system's console and keeps the one it replaced, which the
    // destructor puts back. Nested consoles must therefore end in reverse order of creation, as
    // the block-scoped consoles in the tests do.
    explicit ScriptConsole(std::deque<std::string> lines) : lines_(std::move(lines)) {
        previous_ = ui::sim::SetConsole(this);
    }
    ~ScriptConsole() override { ui::sim::SetConsole(previous_); }
    void Print(const std::string &text) override { output += text; }
    // The prompt is recorded before the check, so the last prompt still shows in output when the
    // script has run dry. Returning false then is what makes DoModal come back with kIdCancel in
    // the end-of-input test.
    bool ReadLine(const std::string &prompt, std::string *line) override {
        output += prompt;
        if (lines_.empty()) return false;
        *line = lines_.front();
        lines_.pop_front();
        // The reply is echoed after its prompt, so output reads as a transcript of the session.
        output += *line;
        return true;
    }
    std::string output;

private:
    std::deque<std::string> lines_;
    ui::sim::Console *previous_;
};

// Substring search used by every assertion on the console transcript.
bool Has(const std::string &hay, const std::string &needle) { return hay.find(needle) != std::string::npos; }

// The revision-cloud options template: a radio group, an edit and two
// owner-drawn buttons.
class CloudLike : public ui::Dialog {
public:
    // Uses template 4007. Button 4033 takes the controls into the members and then ends the dialog
    // with 4033 itself as the result. Button 4034 reads the controls, flips style and writes the
    // members back, so the radio group shows the new choice while the dialog stays open.
    CloudLike() : Dialog(4007, nullptr) {
        OnClicked(4033, [this] {
            UpdateData(true);
            EndDialog(4033);
        });
        OnClicked(4034, [this] {
            UpdateData(true);
            // 1 becomes 0; any other value becomes 1.
            style = style == 1 ? 0 : 1;
            UpdateData(false);
        });
    }
    // Bound to edit 4031.
    std::string length = "15";
    // Index within the radio group that starts at control 4028: 0 turns on 4028 and 1 turns on
    // 4029, as the first test shows.
    int style = 0;
    double number = 2.5;
    // Counts Swatch paints; the tests only ask that it reaches at least one.
    int draws = 0;

    // The owner-drawn control bound to 4034. Each paint fills the given rectangle with 0x0000FF
    // and remembers the rectangle, so the tests can read the button's pixel size afterwards.
    class Swatch : public ui::Control {
    public:
        void DrawItem(ui::DrawItemInfo &info) override {
            ++owner->draws;
            info.dc->FillSolidRect(info.rect, 0x0000FF);
            lastRect = info.rect;
        }
        CloudLike *owner = nullptr;
        ui::Rect lastRect;
    } swatch;

protected:
    // owner is set before the base initialisation, since DrawItem dereferences it without a check.
    bool OnInitDialog() override {
        swatch.owner = this;
        return Dialog::OnInitDialog();
    }
    void DoDataExchange(ui::DataExchange &dx) override {
        // Binding the swatch to 4034 routes that button's owner drawing to Swatch::DrawItem. After
        // the dialog ends, IsValid reports false.
        dx.Control(4034, swatch);
        dx.Text(4031, length);
        dx.Radio(4028, style);
    }
};

}  // namespace

TEST(SimulatedDialog, DataGoesInAndComesBackWithOk) {
    CloudLike d;
    d.length = "12.5";
    d.style = 1;
    ScriptConsole console({"show", "ok"});
    // With an unchanged OK, the values taken back from the controls are the ones put in.
    EXPECT_EQ(d.DoModal(), ui::kIdOk);
    EXPECT_EQ(d.length, "12.5");
    EXPECT_EQ(d.style, 1);
    EXPECT_TRUE(Has(console.output, "Dialog 4007 \"" + Big5("云線選項") + "\"")) << console.output;
    EXPECT_TRUE(Has(console.output, "  4031 edit          \"12.5\"")) << console.output;
    EXPECT_TRUE(Has(console.output, "  4029 radio         \"" + Big5("書法(&C)") + "\" on")) << console.output;
    EXPECT_TRUE(Has(console.output, "  4028 radio         \"" + Big5("常規(&N)") + "\" off")) << console.output;
    EXPECT_GE(d.draws, 1);
    EXPECT_EQ(d.swatch.lastRect.Width(), 75);  // 50 dialog units
    EXPECT_FALSE(d.swatch.IsValid());          // unbound once the dialog is gone
}

// One dialog object runs three times. OK takes edits back into the members, Cancel discards them,
// and a handler that calls EndDialog keeps whatever the handler itself took.
TEST(SimulatedDialog, UserChangesReachTheMembersAndCancelKeepsThem) {
    CloudLike d;
    {
        ScriptConsole console({"set 4031 30", "click 4028", "ok"});
        EXPECT_EQ(d.DoModal(), ui::kIdOk);
        // only what changed is printed after an action
        EXPECT_TRUE(Has(console.output, "Dialog action: set 4031 30\n  4031 edit          \"30\"")) << console.output;
    }
    EXPECT_EQ(d.length, "30");
    // Clicking 4028 picks the first radio, index 0, which style already held.
    EXPECT_EQ(d.style, 0);
    {
        ScriptConsole console({"set 4031 99", "check 4029 on", "cancel"});
        EXPECT_EQ(d.DoModal(), ui::kIdCancel);
    }
    // The cancelled run's "set 4031 99" and "check 4029 on" never reached the members.
    EXPECT_EQ(d.length, "30");
    EXPECT_EQ(d.style, 0);
    {
        // a handler that ends the dialog with its own result; the toggle
        // handler puts the members back into the controls
        ScriptConsole console({"click 4034", "click 4033"});
        // Clicking 4034 flips style 0 to 1 and shows it; clicking 4033 then reads style 1 back and
        // returns 4033 rather than kIdOk.
        EXPECT_EQ(d.DoModal(), 4033);
        EXPECT_TRUE(Has(console.output, "4029 radio         \"" + Big5("書法(&C)") + "\" on")) << console.output;
    }
    EXPECT_EQ(d.style, 1);
}

// Each bad line prints a message and the dialog keeps reading. When the lines run out, DoModal
// returns kIdCancel.
TEST(SimulatedDialog, EndOfInputCancelsAndBadActionsAreRefused) {
    CloudLike d;
    ScriptConsole console({"click 9999", "frobnicate", "set 4028 x", "click", "png 4034 /nonexistent-dir/x.png"});
    EXPECT_EQ(d.DoModal(), ui::kIdCancel);
    EXPECT_TRUE(Has(console.output, "No control 9999 in this dialog.")) << console.output;
    EXPECT_TRUE(Has(console.output, "Unknown dialog action: frobnicate")) << console.output;
    EXPECT_TRUE(Has(console.output, "Control 4028 takes no text.")) << console.output;
    EXPECT_TRUE(Has(console.output, "Cannot write /nonexistent-dir/x.png")) << console.output;
}

namespace {

// The find-options template: check boxes, two of them hidden.
class Options : public ui::Dialog {
public:
    Options() : Dialog(4001, nullptr) {}
    // checks[i] is bound to control 4006 + i, so 4006..4012.
    int checks[7] = {1, 0, 1, 0, 1, 1, 0};

protected:
    void DoDataExchange(ui::DataExchange &dx) override {
        for (int i = 0; i < 7; ++i) dx.Check(4006 + i, checks[i]);
    }
};

}  // namespace

// 4006 starts at 1 and a click toggles it to 0. "check 4007 on" sets 1. 4009 is hidden, so its
// click is refused and checks[3] stays 0. 4010 is also hidden and keeps its 1.
TEST(SimulatedDialog, CheckBoxesRoundTripAndHiddenOnesRefuseClicks) {
    Options d;
    ScriptConsole console({"click 4006", "check 4007 on", "click 4009", "ok"});
    EXPECT_EQ(d.DoModal(), ui::kIdOk);
    EXPECT_EQ(d.checks[0], 0);
    EXPECT_EQ(d.checks[1], 1);
    EXPECT_EQ(d.checks[3], 0);
    EXPECT_EQ(d.checks[4], 1);
    EXPECT_TRUE(Has(console.output, "Control 4009 is hidden.")) << console.output;
    EXPECT_TRUE(Has(console.output, "4010 checkbox      \"" + Big5("超級鏈接(&K)") + "\" on hidden")) << console.output;
}

namespace {

// The Gallery template: lists, combo boxes, numeric edits, an up-down
// control, a frame that takes clicks and a right-button menu.
class GalleryLike : public ui::Dialog {
public:
    GalleryLike() : Dialog(121, nullptr) {
        // Records the list's index each time its selection changes.
        OnSelectionChanged(1002, [this] { selections.push_back(Item(1002).CurrentSelection()); });
        // Ending from a handler skips taking the members back, so page keeps 3 even after the
        // spinner moved its buddy edit.
        OnDoubleClicked(1002, [this] { EndDialog(7); });
        On(ui::Event::kSpinChanged, 1005, [this](const ui::EventInfo &e) { spins.push_back(e.value); });
        On(ui::Event::kLeftButtonDown, 1009, [this](const ui::EventInfo &e) { clicks.push_back(e.point); });
        On(ui::Event::kMouseOver, 1013, [this](const ui::EventInfo &) { Item(1033).SetText("tip"); });
        On(ui::Event::kContextMenu, 1009, [this](const ui::EventInfo &e) {
            ui::PopupMenu menu;
            menu.AppendItem(200, "one");
            menu.AppendSeparator();
            menu.AppendItem(202, "two");
            // Track returns the command id of the chosen item. The script's "menu TWO" picks the
            // item shown as "two", giving 202.
            chosen = menu.Track(Handle(), e.point);
        });
    }
    int page = 3;
    int major = 1;
    std::vector<int> selections, spins;
    std::vector<ui::Point> clicks;
    int chosen = -1;

protected:
    bool OnInitDialog() override {
        for (const char *s : {"<ALL...>", "Doors", "Windows"}) Item(1029).AddString(s);
        for (const char *s : {"a.dwg", "b.dwg", "c.dwg"}) Item(1002).AddString(s);
        // Sets the up-down control's range to 1..5.
        Item(1005).SetRange(1, 5);
        return Dialog::OnInitDialog();
    }
    void DoDataExchange(ui::DataExchange &dx) override {
        // page goes through numeric edit 1004 and major through droplist 1029 as an index.
        dx.Int(1004, page);
        dx.ListIndex(1029, major);
    }
};

}  // namespace

TEST(SimulatedDialog, ListsSpinnersFramesAndMenus) {
    GalleryLike d;
    ScriptConsole console({"select 1029 2", "select 1005 4", "click 1009 10,20", "hover 1013", "rclick 1009 5,5",
                           "menu TWO", "select 1002 1", "dblclick 1002 2"});
    EXPECT_EQ(d.DoModal(), 7);
    EXPECT_EQ(d.spins, std::vector<int>({4}));
    ASSERT_EQ(d.clicks.size(), 1u);
    // The click point is given inside the frame and arrives offset by the frame's left edge, 233
    // pixels.
    EXPECT_EQ(d.clicks[0].x, 233 + 10);  // the frame's left edge (155 units) plus the point
    EXPECT_EQ(d.clicks[0].y, 11 + 20);
    EXPECT_EQ(d.chosen, 202);
    // 1 comes from "select 1002 1". 2 comes from the double-click, which selects item 2 and fires
    // the selection handler before the handler that ends the dialog.
    EXPECT_EQ(d.selections, std::vector<int>({1, 2}));
    EXPECT_EQ(d.page, 3);  // ended by a handler: the members were not taken back
    EXPECT_TRUE(Has(console.output, "  1004 edit          \"4\"")) << console.output;  // the buddy follows
    EXPECT_TRUE(Has(console.output, "  1033 label         \"tip\"")) << console.output;
    EXPECT_TRUE(Has(console.output, "Menu: \"one\" - \"two\"")) << console.output;
    EXPECT_TRUE(Has(console.output, "  1029 droplist      selected 2: \"<ALL...>\", \"Doors\", \"Windows\""))
        << console.output;
}

// "x12" is not an integer, so the first OK prints the message and the dialog stays open. The
// second OK, after valid values, takes 12 and index 0.
TEST(SimulatedDialog, NumbersThatAreNoneKeepTheDialogOpen) {
    GalleryLike d;
    ScriptConsole console({"set 1004 x12", "ok", "set 1004 12", "select 1029 0", "ok"});
    EXPECT_EQ(d.DoModal(), ui::kIdOk);
    EXPECT_EQ(d.page, 12);
    EXPECT_EQ(d.major, 0);
    EXPECT_TRUE(Has(console.output, Big5("請輸入一個整數。"))) << console.output;
}

TEST(SimulatedDialog, SavesTheDialogsPixelsAsPng) {
    CloudLike d;
    std::string path = testing::TempDir() + "cloud_dialog.png";
    // Removes a leftover file from an earlier run so it cannot pass the size check.
    std::remove(path.c_str());
    ScriptConsole console({"png 4034 " + path, "ok"});
    EXPECT_EQ(d.DoModal(), ui::kIdOk);
    std::ifstream f(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // 33 bytes is the 8-byte signature plus the IHDR chunk: 4 length, 4 type, 13 data and 4 CRC.
    // Width and height are the big-endian words at offsets 16 and 20, where 0x4b = 75 and 0x3f =
    // 63.
    ASSERT_GT(bytes.size(), 33u) << console.output;
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // the width and height in the header: the owner-drawn button, 50 x 42 units
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\0\x4b\0\0\0\x3f", 8));
    std::remove(path.c_str());
}

TEST(SimulatedDialog, MessageBoxesAndChoosersAskTheConsole) {
    // An OK box returns kIdOk whatever is typed, so it uses up "maybe". "no" answers the yes/no
    // box. The empty line refuses the second colour. "/tmp/a" gets the default extension. The next
    // empty line takes the offered name.
    ScriptConsole console({"maybe", "no", "12,34,56", "", "/tmp/a", "", "/tmp/b"});
    EXPECT_EQ(ui::ShowMessageBox(nullptr, "text", "title", ui::kMbOk), ui::kIdOk);
    EXPECT_EQ(ui::ShowMessageBox(nullptr, "sure?", "", ui::kMbYesNo), ui::kIdNo);
    ui::Colour c = 0;
    EXPECT_TRUE(ui::ShowColourDialog(nullptr, 0x0000FF, &c));
    EXPECT_EQ(c, ui::Rgb(12, 34, 56));
    // An empty reply makes the chooser return false.
    EXPECT_FALSE(ui::ShowColourDialog(nullptr, c, &c));
    std::string path;
    ui::OpenFileOptions options;
    options.filter = "Layer states (*.lay)|*.lay||";
    options.defaultExtension = "lay";
    EXPECT_TRUE(ui::ShowOpenFileDialog(nullptr, options, &path));
    EXPECT_EQ(path, "/tmp/a.lay");
    // an offered name: Enter takes it; the save dialog asks the same way
    options.defaultFileName = "/tmp/offered.lay";
    EXPECT_TRUE(ui::ShowSaveFileDialog(nullptr, options, &path));
    EXPECT_EQ(path, "/tmp/offered.lay");
    EXPECT_TRUE(ui::ShowSaveFileDialog(nullptr, options, &path));
    EXPECT_EQ(path, "/tmp/b.lay");
    EXPECT_TRUE(Has(console.output, "File to save (Layer states (*.lay)) </tmp/offered.lay>: ")) << console.output;
    EXPECT_TRUE(Has(console.output, "[title] text")) << console.output;
    // The default is shown as red,green,blue, so 0x0000FF prints as 255,0,0.
    EXPECT_TRUE(Has(console.output, "Colour (red,green,blue) <255,0,0>: ")) << console.output;
}
#endif

#ifndef _WIN32
namespace {

// The find template: its handlers enable, hide, move and caption controls
// and edit the context box's selection, as the find dialog does.
class FindLike : public ui::Dialog {
public:
    FindLike() : Dialog(4000, nullptr) {
        // The three buttons are enabled only while edit 4000 holds text.
        OnEditChanged(4000, [this] {
            bool any = !Item(4000).Text().empty();
            for (int id : {4005, 4006, 4007}) Item(id).Enable(any);
        });
        // "abc abc" with characters 4..7 selected and replaced by "xyz!" gives "abc xyz!", eight
        // characters, with the selection collapsed after them at 8..8.
        OnClicked(4005, [this] {
            ui::Window context = Item(4016);
            context.SetText("abc abc");
            context.SetSelection(4, 7);
            context.ReplaceSelection("xyz!");
            context.GetSelection(&start, &end);
            Item(4005).SetText(ui_test::Big5("查找下一個(&F)"));
            Item(4009).Show(false);
            Item(4012).Move({10, 20, 110, 32});
            moved = Item(4012).RectInParent();
            SetText("renamed");
        });
    }
    int start = -1, end = -1;
    ui::Rect moved;
};

}  // namespace

TEST(SimulatedDialog, ControlsAreEnabledHiddenMovedAndCaptioned) {
    FindLike d;
    // The first click on 4005 is refused because it starts disabled. Typing into 4000 enables it,
    // so the second click runs the handler.
    ScriptConsole console({"click 4005", "set 4000 abc", "click 4005", "show", "cancel"});
    EXPECT_EQ(d.DoModal(), ui::kIdCancel);
    EXPECT_TRUE(Has(console.output, "Control 4005 is disabled.")) << console.output;
    EXPECT_EQ(d.start, 8);
    EXPECT_EQ(d.end, 8);
    EXPECT_EQ(d.moved, (ui::Rect{10, 20, 110, 32}));
    EXPECT_TRUE(Has(console.output, "  4016 edit          \"abc xyz!\" read-only disabled")) << console.output;
    EXPECT_TRUE(Has(console.output, "  4009 button        \"" + Big5("縮放為(&Z)") + "\" disabled hidden"))
        << console.output;
    EXPECT_TRUE(Has(console.output, "  4005 default-button \"" + Big5("查找下一個(&F)") + "\"")) << console.output;
    EXPECT_TRUE(Has(console.output, "Dialog 4000 \"renamed\"")) << console.output;
}
#endif
