// Resources of a module: dialog templates read from their binary form,
// strings, bitmaps.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/resources.h"
#include "platform/ui/win32/text_win32.h"

namespace ui {

namespace {

// Reads a dialog template's words, never beyond its end.
class TemplateReader {
public:
    // Any read past the end clears ok and parks the position at the end. Every later read then
    // fails too and returns zero or empty, so callers check ok once after the last read.
    TemplateReader(const uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }
    uint16_t Word() {
        if (pos_ + 2 > size_) return Bad<uint16_t>();
        // Words are stored little-endian.
        uint16_t v = uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    uint32_t Dword() {
        // Assembled from two words, low word first.
        uint32_t lo = Word(), hi = Word();
        return lo | hi << 16;
    }
    uint8_t Byte() {
        if (pos_ + 1 > size_) return Bad<uint8_t>();
        return data_[pos_++];
    }
    std::wstring String() {
        std::wstring s;
        for (;;) {
            uint16_t c = Word();
            // Stops at a zero unit. Running off the end returns what was read so far and marks the
            // reader failed.
            if (!ok_ || c == 0) return s;
            s.push_back(wchar_t(c));
        }
    }
    // A name or an ordinal: 0 (none), 0xFFFF and a number, or a string.
    std::wstring NameOrOrdinal(int *ordinal) {
        *ordinal = -1;
        // The first word is only peeked. For a string name it is the first character and is left
        // for String to read.
        if (pos_ + 2 > size_) return Bad<std::wstring>();
        uint16_t first = uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
        if (first == 0) {
            pos_ += 2;
            return std::wstring();
        }
        if (first == 0xFFFF) {
            pos_ += 2;
            *ordinal = Word();
            return std::wstring();
        }
        return String();
    }
    // Rounds the offset up to a multiple of 4, for example 22 to 24. Each item of a dialog
    // template starts on such a boundary, counted from the template's start.
    void AlignDword() { pos_ = (pos_ + 3) & ~std::size_t(3); }
    // This may move past the end. The next read then fails and marks the reader.
    void Skip(std::size_t n) { pos_ += n; }

private:
    template <class T>
    T Bad() {
        ok_ = false;
        pos_ = size_;
        return T();
    }
    const uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

std::string ClassName(const std::wstring &name, int ordinal) {
    switch (ordinal) {
    // Predefined classes are stored as ordinals 0x80 to 0x85. Any other ordinal, or a string name,
    // falls back to narrowing the name, which is empty for an unknown ordinal.
    case 0x80: return "BUTTON";
    case 0x81: return "EDIT";
    case 0x82: return "STATIC";
    case 0x83: return "LISTBOX";
    case 0x84: return "SCROLLBAR";
    case 0x85: return "COMBOBOX";
    default: break;
    }
    return win32::Narrow(name, CP_ACP);
}

std::string Text(const std::wstring &text) { return win32::Narrow(text, win32::kTextCodePage); }

}  // namespace

bool LoadDialogTemplate(ModuleHandle module, int id, DialogTemplate *result) {
    HINSTANCE m = win32::AsModule(module);
    HRSRC found = FindResourceW(m, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
    if (!found) return false;
    HGLOBAL loaded = LoadResource(m, found);
    const void *data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return false;
    TemplateReader r(static_cast<const uint8_t *>(data), SizeofResource(m, found));
    DialogTemplate t;
    t.id = id;
    bool extended = false;
    {
        // An extended template begins with version 1 and signature 0xFFFF. A plain template begins
        // with its style DWORD, whose two words are joined back together below.
        uint16_t version = r.Word(), signature = r.Word();
        extended = version == 1 && signature == 0xFFFF;
        if (extended) {
            r.Dword();  // help id
            t.exStyle = r.Dword();
            t.style = r.Dword();
        } else {
            t.style = uint32_t(version) | uint32_t(signature) << 16;
            t.exStyle = r.Dword();
        }
    }
    // The item count is a WORD in both forms. Coordinates and sizes are signed 16-bit dialog
    // units.
    int count = r.Word();
    t.x = int16_t(r.Word());
    t.y = int16_t(r.Word());
    t.width = int16_t(r.Word());
    t.height = int16_t(r.Word());
    int ordinal;
    // The menu and class fields are read only to move past them; their values are discarded.
    r.NameOrOrdinal(&ordinal);  // menu
    r.NameOrOrdinal(&ordinal);  // class
    t.caption = Text(r.String());
    if (t.style & 0x40u) {  // DS_SETFONT
        // The font fields exist only with this style. The extended form puts weight, italic and
        // character set between the point size and the name.
        t.pointSize = r.Word();
        if (extended) {
            r.Word();  // weight
            r.Byte();  // italic
            r.Byte();  // character set
        }
        t.fontName = Text(r.String());
    }
    // The loop stops early as soon as a read has failed.
    for (int i = 0; i < count && r.ok(); ++i) {
        r.AlignDword();
        ControlTemplate c;
        if (extended) {
            r.Dword();  // help id
            c.exStyle = r.Dword();
            c.style = r.Dword();
        } else {
            c.style = r.Dword();
            c.exStyle = r.Dword();
        }
        c.x = int16_t(r.Word());
        c.y = int16_t(r.Word());
        c.width = int16_t(r.Word());
        c.height = int16_t(r.Word());
        // Extended ids are 32-bit and plain ids 16-bit; both are sign-extended.
        c.id = extended ? int(int32_t(r.Dword())) : int(int16_t(r.Word()));
        std::wstring cls = r.NameOrOrdinal(&ordinal);
        c.className = ClassName(cls, ordinal);
        int textOrdinal;
        // Text stored as an ordinal rather than a string yields empty text.
        c.text = Text(r.NameOrOrdinal(&textOrdinal));
        // The extra creation data is counted in bytes and skipped unread.
        uint16_t extra = r.Word();
        r.Skip(extra);
        t.controls.push_back(c);
    }
    // An overrun anywhere makes the whole load fail and leaves result untouched.
    if (!r.ok()) return false;
    *result = t;
    return true;
}

bool LoadResourceString(ModuleHandle module, int id, std::string *text) {
    text->clear();
    const wchar_t *resource = nullptr;
    // With a buffer size of 0, LoadStringW stores a read-only pointer to the resource string and
    // returns its length. That string need not end in a zero, so its length is passed explicitly.
    int n = LoadStringW(win32::AsModule(module), UINT(id), reinterpret_cast<wchar_t *>(&resource), 0);
    if (n <= 0 || !resource) return false;
    *text = Text(std::wstring(resource, std::size_t(n)));
    return true;
}

Bitmap LoadResourceBitmap(ModuleHandle module, int id) {
    // Width and height 0 load the bitmap at its own size. The caller owns the result and frees it
    // with DeleteObject.
    return reinterpret_cast<Bitmap>(
        LoadImageW(win32::AsModule(module), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

}  // namespace ui
