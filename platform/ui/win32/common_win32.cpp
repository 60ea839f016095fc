// Message boxes, the open-file dialog, the colour chooser, popup menus and
// the wait cursor of Windows.
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "platform/ui/common.h"
#include "platform/ui/win32/text_win32.h"

namespace ui {

using win32::AsWindow;
using win32::kTextCodePage;
using win32::Widen;

int ShowMessageBox(WindowHandle owner, const std::string &text, const std::string &caption, unsigned style) {
    // Both texts are bytes in kTextCodePage and are widened before the wide call; the return value
    // is whatever MessageBoxW answers.
    return MessageBoxW(AsWindow(owner), Widen(text, kTextCodePage).c_str(), Widen(caption, kTextCodePage).c_str(),
                       style);
}

namespace {

// The common open or save dialog; `flags` are the dialog's OFN_ flags.
bool RunFileDialog(WindowHandle owner, const OpenFileOptions &options, std::string *path, bool save) {
    // the filter's "|" separators become the NULs the dialog wants
    std::wstring filter = Widen(options.filter, kTextCodePage);
    for (wchar_t &c : filter)
        if (c == L'|') c = L'\0';
    // This NUL and the terminator that c_str adds make the double NUL that ends the filter list,
    // even when the filter has no trailing "|".
    filter.push_back(L'\0');
    std::wstring title = Widen(options.title, kTextCodePage);
    // The extension, folder and file name are paths, so they use the ANSI code page, while the
    // title and filter use the texts' code page.
    std::wstring extension = Widen(options.defaultExtension, CP_ACP);
    std::wstring folder = Widen(options.initialFolder, CP_ACP);
    std::wstring offered = Widen(options.defaultFileName, CP_ACP);
    std::vector<wchar_t> file(MAX_PATH * 4, L'\0');
    // The buffer is zero-filled and the offered name is copied only when it is strictly shorter,
    // so a NUL always follows it; a longer name is dropped, and the dialog starts with an empty
    // name.
    if (offered.size() < file.size()) std::copy(offered.begin(), offered.end(), file.begin());
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = AsWindow(owner);
    ofn.lpstrFilter = options.filter.empty() ? nullptr : filter.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.Flags = save ? (OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY)
                     : (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    // A cancel and a dialog error both return false and leave *path unchanged.
    if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return false;
    // paths are used with the C library, which reads them in the ANSI code page
    *path = win32::Narrow(file.data(), CP_ACP);
    return true;
}

}  // namespace

bool ShowOpenFileDialog(WindowHandle owner, const OpenFileOptions &options, std::string *path) {
    return RunFileDialog(owner, options, path, false);
}

bool ShowSaveFileDialog(WindowHandle owner, const OpenFileOptions &options, std::string *path) {
    return RunFileDialog(owner, options, path, true);
}

bool ShowColourDialog(WindowHandle owner, Colour initial, Colour *chosen) {
    // Static, so custom colours the user defines are offered again on later calls within the same
    // process.
    static COLORREF custom[16] = {};
    CHOOSECOLORW cc = {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = AsWindow(owner);
    // Only the low three bytes hold red, green and blue; masking drops any high bits, such as
    // those of kInvalidColour.
    cc.rgbResult = initial & 0xFFFFFF;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorW(&cc)) return false;
    *chosen = cc.rgbResult;
    return true;
}

// The wait cursor stays up for the object's lifetime, because the destructor puts back the cursor
// that was replaced here.
WaitCursor::WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)))) {}  // IDC_WAIT

WaitCursor::~WaitCursor() { SetCursor(static_cast<HCURSOR>(previous_)); }

int PopupMenu::Track(WindowHandle owner, Point screen) const {
    HWND hwnd = AsWindow(owner);
    if (!hwnd) return 0;
    HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    for (const Item &item : items_) {
        if (item.separator)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu, MF_STRING, UINT_PTR(item.id), Widen(item.text, kTextCodePage).c_str());
    }
    // TPM_RETURNCMD makes the call return the chosen item's id instead of posting a command, and 0
    // when the menu is dismissed. The menu is destroyed in either case.
    int chosen = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, screen.x, screen.y, 0,
                                    hwnd, nullptr));
    DestroyMenu(menu);
    return chosen;
}

}  // namespace ui
