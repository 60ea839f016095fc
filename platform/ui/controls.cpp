// What the portable parts of the user-interface layer share: control kinds,
// popup menu texts.
#include <cctype>
#include <string>

#include "platform/ui/common.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace ui {

namespace {
// A whole-string comparison that ignores ASCII case: "button" matches "BUTTON", but "BUTTONS" does
// not, because both strings must end together.
bool SameAscii(const std::string &a, const char *b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}
}  // namespace

// kUnknown and any value not listed give "control".
const char *ControlKindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::kDialog: return "dialog";
    case ControlKind::kPushButton: return "button";
    case ControlKind::kDefaultButton: return "default-button";
    case ControlKind::kOwnerDrawButton: return "owner-drawn";
    case ControlKind::kCheckBox: return "checkbox";
    case ControlKind::kRadioButton: return "radio";
    case ControlKind::kGroupBox: return "group";
    case ControlKind::kLabel: return "label";
    case ControlKind::kFrame: return "frame";
    case ControlKind::kPicture: return "picture";
    case ControlKind::kEdit: return "edit";
    case ControlKind::kComboBox: return "combobox";
    case ControlKind::kDropList: return "droplist";
    case ControlKind::kListBox: return "listbox";
    case ControlKind::kUpDown: return "updown";
    case ControlKind::kUnknown: break;
    }
    return "control";
}

// A button's kind comes from the low 4 style bits. For example, style 0x50010003 has 3 and is a
// check box. Unlisted values such as 8 or 0xA count as push buttons.
ControlKind ClassifyControl(const std::string &className, uint32_t style) {
    if (SameAscii(className, "BUTTON")) {
        switch (style & 0xF) {
        case 0x0: return ControlKind::kPushButton;
        case 0x1: return ControlKind::kDefaultButton;
        case 0x2:
        case 0x3:
        case 0x5:
        case 0x6: return ControlKind::kCheckBox;
        case 0x4:
        case 0x9: return ControlKind::kRadioButton;
        case 0x7: return ControlKind::kGroupBox;
        case 0xB: return ControlKind::kOwnerDrawButton;
        default: return ControlKind::kPushButton;
        }
    }
    if (SameAscii(className, "STATIC")) {
        // Static controls use the low 5 bits: 3 and 0xE are pictures, 4 to 9 and 0x10 to 0x12 are
        // frames, and everything else is a label.
        switch (style & 0x1F) {
        case 0x3:
        case 0xE: return ControlKind::kPicture;
        case 0x4:
        case 0x5:
        case 0x6:
        case 0x7:
        case 0x8:
        case 0x9:
        case 0x10:
        case 0x11:
        case 0x12: return ControlKind::kFrame;
        default: return ControlKind::kLabel;
        }
    }
    if (SameAscii(className, "EDIT")) return ControlKind::kEdit;
    // Only low bits 3 make a drop list; 1 or 2 make a combo box.
    if (SameAscii(className, "COMBOBOX")) return (style & 0x3) == 0x3 ? ControlKind::kDropList : ControlKind::kComboBox;
    if (SameAscii(className, "LISTBOX")) return ControlKind::kListBox;
    if (SameAscii(className, "msctls_updown32")) return ControlKind::kUpDown;
    return ControlKind::kUnknown;
}

// Separators are skipped, so an id of 0, which separators carry, finds only a real item with that
// id.
std::string PopupMenu::ItemText(int id) const {
    for (const Item &item : items_)
        if (!item.separator && item.id == id) return item.text;
    return "";
}

// The load's result is ignored; the caller gets whatever text holds afterwards, starting from
// empty.
std::string ResourceString(ModuleHandle module, int id) {
    std::string text;
    LoadResourceString(module, id, &text);
    return text;
}

}  // namespace ui
