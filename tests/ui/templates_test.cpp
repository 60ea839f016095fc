// The dialog templates, strings and bitmap of the plug-in's resources, read
// the way the window system in use reads them (the compiled resources under
// Windows, the tables made from the same script elsewhere).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/resources.h"
#include "ui/ui_test_support.h"

using ui::ControlKind;
using ui_test::Big5;

namespace {

// One expected control: its id (-1 for static controls without one), the kind ClassifyControl
// should give, and its text.
struct Expected {
    int id;
    ControlKind kind;
    const char *text;  // UTF-8; null: not checked
};

// One expected dialog: its resource id, UTF-8 caption, size in dialog units and its controls.
struct TemplateCase {
    int id;
    const char *caption;
    int width, height;
    std::vector<Expected> controls;  // in template order
};

// Short names for the kinds the table uses most, keeping its rows brief.
const ControlKind kLabel = ControlKind::kLabel, kEdit = ControlKind::kEdit, kButton = ControlKind::kPushButton,
                  kDefault = ControlKind::kDefaultButton, kCheck = ControlKind::kCheckBox,
                  kGroup = ControlKind::kGroupBox;

// The caption shared by templates 4003, 4004 and 4005, which differ only in their middle rows of
// labels and edits.
const char kXlistTitle[] = "外部參照/塊嵌套對象列表";

// Texts are UTF-8 here and become Big5 before each comparison, which is byte for byte, so spaces
// inside texts such as "確  定 " and "重制<< " must match exactly.
std::vector<TemplateCase> Cases() {
    return {
        {121, "「圖庫管理」對話框", 420, 246,
         {{1069, kLabel, "大　類："},       {1029, ControlKind::kDropList, ""},
          {1068, kLabel, "中　類："},       {1028, ControlKind::kDropList, ""},
          {1067, kLabel, "小　類："},       {1026, ControlKind::kDropList, ""},
          {1002, ControlKind::kListBox, ""}, {-1, kLabel, "總頁數："},
          {1003, kEdit, ""},                {-1, kLabel, "當前頁："},
          {1004, kEdit, ""},                {1005, ControlKind::kUpDown, nullptr},
          {1009, ControlKind::kFrame, ""},  {1027, kLabel, ""},
          {1033, kLabel, ""},               {1013, kButton, "新增..."},
          {1014, kButton, "刪除..."},       {1010, kButton, "重制<< "},
          {1015, kButton, "屬性..."},       {1036, kButton, "導入..."},
          {1006, kButton, "選庫 ..."},      {1016, kButton, "替換..."},
          {1, kDefault, "確  定 "},         {2, kButton, "關　閉"}}},
        {2001, "圖層管理器:保存并恢復圖層設置", 264, 187,
         {{-1, kGroup, "保存的圖層狀態"},
          {9003, kButton, "保存(&S)..."},
          {2002, kButton, "編輯(&E)..."},
          {2005, kButton, "重命名(&R)..."},
          {2006, kButton, "刪除(D&)"},
          {2007, kButton, "輸入(&I)..."},
          {2008, kButton, "輸出(&E)..."},
          {2009, kButton, "選項(&O)..."},
          {2010, kButton, "恢復(&R)"},
          {2, kButton, "關閉(&C)"},
          {1304, kLabel, "當前圖層狀態: *未命名*"}}},
        {2002, "圖層管理器:恢復選項", 197, 183,
         {{-1, kGroup, "選擇要恢復的屬性"},
          {1, kDefault, "確定"},
          {2, kButton, "取消"},
          {13033, kCheck, "開/關狀態(&O)"},
          {13034, kCheck, "凍結/解凍狀態(&F)"},
          {13035, kCheck, "當前視口下凍結/解凍狀態(&V)"},
          {13036, kCheck, "鎖定/解鎖狀態(&L)"},
          {13037, kCheck, "顏色狀態(&C)"},
          {13038, kCheck, "線型狀態(&T)"},
          {13039, kCheck, "線寬狀態(&W)"},
          {13040, kCheck, "打印狀態(&P)"},
          {13041, kCheck, "打印樣式狀態(&S)"}}},
        {2003, "圖層狀態名稱", 130, 61,
         {{-1, kLabel, "保存當前圖層狀態:"}, {9002, kEdit, ""}, {1, kDefault, "確定"}, {2, kButton, "取消"}}},
        {2004, "圖層狀態名", 136, 60,
         {{-1, kLabel, "保存圖層狀態為:"}, {9002, kEdit, ""}, {1, kDefault, "確定"}, {2, kButton, "取消"}}},
        {2005, "重命名圖層狀態", 126, 62,
         {{-1, kLabel, "舊名稱:"},
          {9002, kEdit, ""},
          {-1, kLabel, "新名稱:"},
          {9003, kEdit, ""},
          {1, kDefault, "確定"},
          {2, kButton, "取消"}}},
        {4000, "查找和替換", 318, 152,
         {{-1, kLabel, "查找字符串(&I)："},
          {4000, ControlKind::kComboBox, ""},
          {-1, kLabel, "改為(&E)："},
          {4001, ControlKind::kComboBox, ""},
          {-1, kLabel, "搜索范圍(&S)："},
          {4002, ControlKind::kDropList, ""},
          {4003, kButton, ""},
          {4004, kButton, "選項(&O)..."},
          {-1, kGroup, "上下文"},
          {4016, kEdit, ""},
          {-1, kLabel, "搜索結果："},
          {4012, kLabel, ""},
          {4005, kDefault, "查找(&F)"},
          {4006, kButton, "替換(&R)"},
          {4007, kButton, "全部改為(&A)"},
          {4008, kButton, "全部選擇(&T)"},
          {4009, kButton, "縮放為(&Z)"},
          {2, kButton, "關閉(&C)"}}},
        {4001, "查找和替換選項", 264, 130,
         {{-1, kGroup, "包含："},
          {4006, kCheck, "塊屬性值(&B)"},
          {4007, kCheck, "標注注釋文字(&D)"},
          {4008, kCheck, "文字 (多行文字、動態文字和文字)(&T)"},
          {4009, kCheck, "超級鏈接說明(&C)"},
          {4010, kCheck, "超級鏈接(&K)"},
          {4011, kCheck, "區分大小寫(&M)"},
          {4012, kCheck, "全字匹配(&F)"},
          {1, kDefault, "確定(&O)"},
          {2, kButton, "取消"}}},
        {4003, kXlistTitle, 186, 100,
         {{-1, kLabel, "對象："},
          {4017, kEdit, ""},
          {-1, kLabel, "圖層："},
          {4018, kEdit, ""},
          {-1, kLabel, "顏色："},
          {4019, kEdit, ""},
          {-1, kLabel, "線型："},
          {4020, kEdit, ""},
          {1, kDefault, "確定"}}},
        {4004, kXlistTitle, 186, 116,
         {{-1, kLabel, "對象："},
          {4017, kEdit, ""},
          {-1, kLabel, "樣式名稱："},
          {4021, kEdit, ""},
          {-1, kLabel, "圖層："},
          {4018, kEdit, ""},
          {-1, kLabel, "顏色："},
          {4019, kEdit, ""},
          {-1, kLabel, "線型："},
          {4020, kEdit, ""},
          {1, kDefault, "確定"}}},
        {4005, kXlistTitle, 186, 116,
         {{-1, kLabel, "對象："},
          {4017, kEdit, ""},
          {-1, kLabel, "塊名稱："},
          {4022, kEdit, ""},
          {-1, kLabel, "圖層："},
          {4018, kEdit, ""},
          {-1, kLabel, "顏色："},
          {4019, kEdit, ""},
          {-1, kLabel, "線型："},
          {4020, kEdit, ""},
          {1, kDefault, "確定"}}},
        {4007, "云線選項", 187, 167,
         {{1, kDefault, "確定"},
          {2, kButton, "取消"},
          {-1, kGroup, "圓弧樣式"},
          {4028, ControlKind::kRadioButton, "常規(&N)"},
          {4029, ControlKind::kRadioButton, "書法(&C)"},
          {4034, ControlKind::kOwnerDrawButton, ""},
          {-1, kGroup, "圓弧弦長"},
          {4035, ControlKind::kOwnerDrawButton, ""},
          {4031, kEdit, ""},
          {4033, kButton, "拾取(&P)<"}}},
    };
}

// Gives the first control with this id, or null; since several static controls share -1, only
// controls with their own id are looked up this way.
const ui::ControlTemplate *Find(const ui::DialogTemplate &t, int id) {
    for (const auto &c : t.controls)
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace

TEST(Resources, EveryTemplateHasItsControlsAndTexts) {
    // SCOPED_TRACE adds the template id, and below the control id, to any failure message.
    for (const TemplateCase &tc : Cases()) {
        SCOPED_TRACE(tc.id);
        ui::DialogTemplate t;
        // ASSERT inside the loop returns from the whole test, so one missing template stops the
        // remaining cases.
        ASSERT_TRUE(ui::LoadDialogTemplate(nullptr, tc.id, &t));
        EXPECT_EQ(t.caption, Big5(tc.caption));
        EXPECT_EQ(t.width, tc.width);
        EXPECT_EQ(t.height, tc.height);
        // Every template uses the same 9-point font, whose face name is compared as Big5 bytes.
        EXPECT_EQ(t.pointSize, 9);
        EXPECT_EQ(t.fontName, Big5("細明體"));
        // a modal frame with caption and system menu
        EXPECT_EQ(t.style & 0x80C80080u, 0x80C80080u);
        // Comparing counts first keeps the index loop within both vectors; controls are matched by
        // position, so a reordered template fails even with the same ids.
        ASSERT_EQ(t.controls.size(), tc.controls.size());
        for (std::size_t i = 0; i < t.controls.size(); ++i) {
            const ui::ControlTemplate &c = t.controls[i];
            SCOPED_TRACE(c.id);
            EXPECT_EQ(c.id, tc.controls[i].id);
            // The kind is derived from both the class name and the style, so a change to either
            // shows up here.
            EXPECT_EQ(ui::ClassifyControl(c.className, c.style), tc.controls[i].kind);
            // A null expected text skips the check, as for the up-down 1005 in template 121.
            if (tc.controls[i].text) {
                EXPECT_EQ(c.text, Big5(tc.controls[i].text));
            }
        }
    }
    ui::DialogTemplate none;
    // 4006 lies among the loaded ids but has no template, so loading it fails.
    EXPECT_FALSE(ui::LoadDialogTemplate(nullptr, 4006, &none));
}

// Style bits and positions, in dialog units, that the table above does not cover.
TEST(Resources, StatesAndPositionsTheTemplatesGive) {
    ui::DialogTemplate t;
    ASSERT_TRUE(ui::LoadDialogTemplate(nullptr, 2002, &t));
    // Find's result is dereferenced directly, so each id checked here must exist in the loaded
    // template.
    for (int id : {13035, 13041}) EXPECT_TRUE(Find(t, id)->style & ui::kWsDisabled) << id;
    EXPECT_FALSE(Find(t, 13033)->style & ui::kWsDisabled);
    const ui::ControlTemplate *c = Find(t, 13036);
    EXPECT_EQ(std::vector<int>({c->x, c->y, c->width, c->height}), std::vector<int>({14, 66, 102, 8}));

    // The same t is loaded again; the lookups below expect it to hold template 4000's controls.
    ASSERT_TRUE(ui::LoadDialogTemplate(nullptr, 4000, &t));
    // The five action buttons of the find dialog start disabled.
    for (int id : {4005, 4006, 4007, 4008, 4009}) EXPECT_TRUE(Find(t, id)->style & ui::kWsDisabled) << id;
    EXPECT_TRUE(Find(t, 4016)->style & 0x0800u);  // read-only context

    ASSERT_TRUE(ui::LoadDialogTemplate(nullptr, 4001, &t));
    // The two hyperlink check boxes are in the template but hidden, while 4008 beside them is
    // visible.
    for (int id : {4009, 4010}) EXPECT_FALSE(Find(t, id)->style & ui::kWsVisible) << id;
    EXPECT_TRUE(Find(t, 4008)->style & ui::kWsVisible);

    ASSERT_TRUE(ui::LoadDialogTemplate(nullptr, 2005, &t));
    // The first edit of the rename dialog, the old name, is disabled.
    EXPECT_TRUE(Find(t, 9002)->style & ui::kWsDisabled);
    c = Find(t, 9003);
    EXPECT_EQ(std::vector<int>({c->x, c->y, c->width, c->height}), std::vector<int>({47, 25, 72, 12}));

    ASSERT_TRUE(ui::LoadDialogTemplate(nullptr, 4007, &t));
    EXPECT_TRUE(Find(t, 4028)->style & ui::kWsGroup);   // the radio group starts here
    EXPECT_FALSE(Find(t, 4029)->style & ui::kWsGroup);
    EXPECT_TRUE(Find(t, 4034)->style & ui::kWsGroup);   // and ends before the preview
    c = Find(t, 4031);
    EXPECT_EQ(std::vector<int>({c->x, c->y, c->width, c->height}), std::vector<int>({84, 90, 90, 12}));

    ASSERT_TRUE(ui::LoadDialogTemplate(nullptr, 4003, &t));
    // All four edits of template 4003 carry the same style bit as the context edit of 4000.
    for (int id : {4017, 4018, 4019, 4020}) EXPECT_TRUE(Find(t, id)->style & 0x0800u) << id;
}

TEST(Resources, StringTable) {
    const std::pair<int, const char *> strings[] = {
        {20249, "大類："},
        {20250, "小類："},
        {20251, "中類："},
        {20263, "自定義底色 ..."},
        {20264, "采用內定底色 ..."},
        {20265, "顯示 1X1 個"},
        {20266, "顯示 2X2 個"},
        {20267, "顯示 3X2 個"},
        {20268, "顯示 3X3 個"},
        {20269, "顯示 4X3 個"},
        {20270, "顯示 4X4 個"},
        {20271, "選取 / 新建圖庫。"},
        {20272, "新增圖庫項。"},
        {20273, "刪除當前圖庫項。"},
        {20274, "變更當前圖庫項，重新入庫。"},
        {20275, "顯示 / 查看當前圖庫項的屬性。"},
        {20276, "導入至當前圖庫。"},
        {20277, "取代圖檔中既有的圖塊。"},
        {20278, "確定目前選擇并插入。"},
        {20279, "取消當前作業。"},
        {20280, "該項沒有說明文字。"},
        {20281, "未選取任何對象。"},
        {20282, "%s"},
        {20283, "大類：\\中類：\\小類："},
    };
    // Each string must load and match its Big5 bytes; the id is printed with a failure; "\\" in
    // 20283 is a single backslash.
    for (const auto &s : strings) {
        std::string text;
        EXPECT_TRUE(ui::LoadResourceString(nullptr, s.first, &text)) << s.first;
        EXPECT_EQ(text, Big5(s.second)) << s.first;
    }
    // Starting from "x" shows that a failed load clears the output rather than leaving it.
    std::string text = "x";
    // 20252 lies between 20251 and 20263 but holds no string.
    EXPECT_FALSE(ui::LoadResourceString(nullptr, 20252, &text));
    EXPECT_EQ(text, "");
    // ResourceString gives an empty string for an id with no string, here 20248 just below the
    // table.
    EXPECT_EQ(ui::ResourceString(nullptr, 20248), "");
}

TEST(Resources, SelectObjectsBitmap) {
    ui::Bitmap bitmap = ui::LoadResourceBitmap(nullptr, 4002);
    ASSERT_NE(bitmap, nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(ui::BitmapSize(bitmap, &w, &h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 15);
    // The bitmap is read back by selecting it into a memory context made compatible with the
    // screen's.
    ui::DeviceContext screen = ui::DeviceContext::ForWindow(nullptr);
    ui::DeviceContext dc = ui::DeviceContext::CreateCompatible(&screen);
    ui::Bitmap old = dc.SelectBitmap(bitmap);
    EXPECT_EQ(dc.GetPixel(0, 0), ui::Rgb(192, 192, 192));  // the button face grey
    EXPECT_EQ(dc.GetPixel(7, 5), 0u);                       // the tip of the arrow
    // Restoring the earlier bitmap first leaves ours unselected when it is deleted.
    dc.SelectBitmap(old);
    EXPECT_TRUE(ui::DeleteObject(bitmap));
    // 4001 is the id of a dialog template above; as a bitmap it gives null.
    EXPECT_EQ(ui::LoadResourceBitmap(nullptr, 4001), nullptr);
}
