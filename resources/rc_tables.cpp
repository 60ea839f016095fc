// rc_tables - turns the resource script into C++ tables for builds without a
// resource compiler (the Linux plug-in and its tests).
//
//   rc_tables SCRIPT.rc OUTPUT.cpp
//
// It reads the subset of the resource-script language that tollex.rc uses:
// LANGUAGE, DIALOG and DIALOGEX with STYLE, EXSTYLE, CAPTION and FONT, the
// control statements (LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON,
// GROUPBOX, EDITTEXT, COMBOBOX, LISTBOX, CHECKBOX, AUTOCHECKBOX,
// RADIOBUTTON, AUTORADIOBUTTON, CONTROL), STRINGTABLE and BITMAP; styles as
// constants joined with "|" and "NOT"; "#define NAME NUMBER". Other
// preprocessor lines are skipped. Each statement gets the default styles the
// resource compiler gives it, so that both builds see the same templates.
// Texts stay UTF-8 in the output; the build compiles it with the plug-in's
// execution character set (Big5).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string &file, int line, const std::string &message) {
    std::cerr << file << ":" << line << ": " << message << "\n";
    std::exit(1);
}

const std::map<std::string, uint32_t> &Constants() {
    static const std::map<std::string, uint32_t> table = {
        {"WS_OVERLAPPED", 0x00000000u}, {"WS_POPUP", 0x80000000u},     {"WS_CHILD", 0x40000000u},
        {"WS_MINIMIZE", 0x20000000u},   {"WS_VISIBLE", 0x10000000u},   {"WS_DISABLED", 0x08000000u},
        {"WS_CLIPSIBLINGS", 0x04000000u}, {"WS_CLIPCHILDREN", 0x02000000u}, {"WS_MAXIMIZE", 0x01000000u},
        {"WS_CAPTION", 0x00C00000u},    {"WS_BORDER", 0x00800000u},    {"WS_DLGFRAME", 0x00400000u},
        {"WS_VSCROLL", 0x00200000u},    {"WS_HSCROLL", 0x00100000u},   {"WS_SYSMENU", 0x00080000u},
        {"WS_THICKFRAME", 0x00040000u}, {"WS_GROUP", 0x00020000u},     {"WS_TABSTOP", 0x00010000u},
        {"WS_MINIMIZEBOX", 0x00020000u}, {"WS_MAXIMIZEBOX", 0x00010000u},
        {"WS_EX_CLIENTEDGE", 0x00000200u}, {"WS_EX_STATICEDGE", 0x00020000u},
        {"DS_ABSALIGN", 0x01u},  {"DS_SYSMODAL", 0x02u}, {"DS_LOCALEDIT", 0x20u}, {"DS_SETFONT", 0x40u},
        {"DS_MODALFRAME", 0x80u}, {"DS_NOIDLEMSG", 0x100u}, {"DS_SETFOREGROUND", 0x200u}, {"DS_3DLOOK", 0x4u},
        {"DS_CENTER", 0x800u},   {"DS_CONTEXTHELP", 0x2000u},
        {"BS_PUSHBUTTON", 0x0u}, {"BS_DEFPUSHBUTTON", 0x1u}, {"BS_CHECKBOX", 0x2u}, {"BS_AUTOCHECKBOX", 0x3u},
        {"BS_RADIOBUTTON", 0x4u}, {"BS_3STATE", 0x5u}, {"BS_AUTO3STATE", 0x6u}, {"BS_GROUPBOX", 0x7u},
        {"BS_AUTORADIOBUTTON", 0x9u}, {"BS_OWNERDRAW", 0xBu}, {"BS_LEFTTEXT", 0x20u}, {"BS_BITMAP", 0x80u},
        {"BS_ICON", 0x40u}, {"BS_CENTER", 0x300u}, {"BS_MULTILINE", 0x2000u}, {"BS_NOTIFY", 0x4000u},
        {"BS_FLAT", 0x8000u},
        {"SS_LEFT", 0x0u}, {"SS_CENTER", 0x1u}, {"SS_RIGHT", 0x2u}, {"SS_ICON", 0x3u}, {"SS_BLACKRECT", 0x4u},
        {"SS_GRAYRECT", 0x5u}, {"SS_WHITERECT", 0x6u}, {"SS_BLACKFRAME", 0x7u}, {"SS_GRAYFRAME", 0x8u},
        {"SS_WHITEFRAME", 0x9u}, {"SS_SIMPLE", 0xBu}, {"SS_LEFTNOWORDWRAP", 0xCu}, {"SS_OWNERDRAW", 0xDu},
        {"SS_BITMAP", 0xEu}, {"SS_ETCHEDHORZ", 0x10u}, {"SS_ETCHEDVERT", 0x11u}, {"SS_ETCHEDFRAME", 0x12u},
        {"SS_NOPREFIX", 0x80u}, {"SS_NOTIFY", 0x100u}, {"SS_CENTERIMAGE", 0x200u}, {"SS_SUNKEN", 0x1000u},
        {"ES_LEFT", 0x0u}, {"ES_CENTER", 0x1u}, {"ES_RIGHT", 0x2u}, {"ES_MULTILINE", 0x4u},
        {"ES_UPPERCASE", 0x8u}, {"ES_LOWERCASE", 0x10u}, {"ES_PASSWORD", 0x20u}, {"ES_AUTOVSCROLL", 0x40u},
        {"ES_AUTOHSCROLL", 0x80u}, {"ES_NOHIDESEL", 0x100u}, {"ES_READONLY", 0x800u},
        {"ES_WANTRETURN", 0x1000u}, {"ES_NUMBER", 0x2000u},
        {"CBS_SIMPLE", 0x1u}, {"CBS_DROPDOWN", 0x2u}, {"CBS_DROPDOWNLIST", 0x3u}, {"CBS_OWNERDRAWFIXED", 0x10u},
        {"CBS_AUTOHSCROLL", 0x40u}, {"CBS_SORT", 0x100u}, {"CBS_HASSTRINGS", 0x200u},
        {"CBS_NOINTEGRALHEIGHT", 0x400u}, {"CBS_DISABLENOSCROLL", 0x800u},
        {"LBS_NOTIFY", 0x1u}, {"LBS_SORT", 0x2u}, {"LBS_NOREDRAW", 0x4u}, {"LBS_MULTIPLESEL", 0x8u},
        {"LBS_HASSTRINGS", 0x40u}, {"LBS_USETABSTOPS", 0x80u}, {"LBS_NOINTEGRALHEIGHT", 0x100u},
        {"LBS_WANTKEYBOARDINPUT", 0x400u}, {"LBS_DISABLENOSCROLL", 0x1000u},
        {"UDS_WRAP", 0x1u}, {"UDS_SETBUDDYINT", 0x2u}, {"UDS_ALIGNRIGHT", 0x4u}, {"UDS_ALIGNLEFT", 0x8u},
        {"UDS_AUTOBUDDY", 0x10u}, {"UDS_ARROWKEYS", 0x20u}, {"UDS_HORZ", 0x40u}, {"UDS_NOTHOUSANDS", 0x80u},
        {"IDOK", 1u}, {"IDCANCEL", 2u}, {"IDABORT", 3u}, {"IDRETRY", 4u}, {"IDIGNORE", 5u}, {"IDYES", 6u},
        {"IDNO", 7u},
        {"LANG_NEUTRAL", 0x00u}, {"LANG_CHINESE", 0x04u}, {"LANG_ENGLISH", 0x09u},
        {"SUBLANG_NEUTRAL", 0x00u}, {"SUBLANG_DEFAULT", 0x01u}, {"SUBLANG_CHINESE_TRADITIONAL", 0x01u},
        {"SUBLANG_CHINESE_SIMPLIFIED", 0x02u},
    };
    return table;
}

struct Token {
    enum Kind { kEnd, kWord, kNumber, kString, kPunct } kind = kEnd;
    std::string text;
    long long number = 0;
    int line = 0;
};

class Lexer {
public:
    Lexer(std::string file, const std::string &text) : file_(std::move(file)) {
        std::istringstream in(text);
        std::string line;
        int n = 0;
        std::string body;
        while (std::getline(in, line)) {
            ++n;
            std::string t = line;
            std::size_t a = t.find_first_not_of(" \t\r");
            if (a != std::string::npos && t[a] == '#') {
                Directive(t.substr(a), n);
                body += "\n";
                continue;
            }
            body += line + "\n";
        }
        text_ = body;
    }

    Token Next() {
        Skip();
        Token t;
        t.line = line_;
        if (pos_ >= text_.size()) return t;
        char c = text_[pos_];
        if (c == '"') return String();
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '-' && pos_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
            std::size_t start = pos_;
            ++pos_;
            while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_]))) ++pos_;
            std::string s = text_.substr(start, pos_ - start);
            while (!s.empty() && (s.back() == 'L' || s.back() == 'l' || s.back() == 'U' || s.back() == 'u'))
                s.pop_back();
            char *end = nullptr;
            t.number = std::strtoll(s.c_str(), &end, 0);
            if (*end) Fail(file_, line_, "bad number " + s);
            t.kind = Token::kNumber;
            t.text = s;
            return t;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t start = pos_;
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            t.kind = Token::kWord;
            t.text = text_.substr(start, pos_ - start);
            auto d = defines_.find(t.text);
            if (d != defines_.end()) {
                t.kind = Token::kNumber;
                t.number = d->second;
            }
            return t;
        }
        t.kind = Token::kPunct;
        t.text = std::string(1, c);
        ++pos_;
        return t;
    }

    const std::string &File() const { return file_; }

private:
    void Directive(const std::string &line, int n) {
        std::istringstream in(line.substr(1));
        std::string word, name, value;
        in >> word;
        if (word != "define") return;  // #include, #pragma: the resource compiler's business
        in >> name >> value;
        if (name.empty() || value.empty()) Fail(file_, n, "bad #define");
        char *end = nullptr;
        long long v = std::strtoll(value.c_str(), &end, 0);
        if (*end) Fail(file_, n, "#define of something that is no number");
        defines_[name] = v;
    }

    void Skip() {
        for (;;) {
            while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
                if (text_[pos_] == '\n') ++line_;
                ++pos_;
            }
            if (text_.compare(pos_, 2, "//") == 0) {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
                continue;
            }
            if (text_.compare(pos_, 2, "/*") == 0) {
                std::size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string::npos) Fail(file_, line_, "unterminated comment");
                for (std::size_t i = pos_; i < end; ++i)
                    if (text_[i] == '\n') ++line_;
                pos_ = end + 2;
                continue;
            }
            return;
        }
    }

    Token String() {
        Token t;
        t.kind = Token::kString;
        t.line = line_;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') Fail(file_, line_, "unterminated string");
            char c = text_[pos_++];
            if (c == '"') {
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    t.text += '"';
                    ++pos_;
                    continue;
                }
                return t;
            }
            if (c == '\\' && pos_ < text_.size()) {
                char e = text_[pos_++];
                switch (e) {
                case 'n': t.text += '\n'; break;
                case 't': t.text += '\t'; break;
                case 'r': t.text += '\r'; break;
                case 'a': t.text += '\b'; break;
                case '\\': t.text += '\\'; break;
                case '"': t.text += '"'; break;
                default: Fail(file_, line_, std::string("unknown escape \\") + e);
                }
                continue;
            }
            t.text += c;
        }
    }

    std::string file_;
    std::string text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::map<std::string, long long> defines_;
};

struct Control {
    int id = 0;
    std::string className, text;
    uint32_t style = 0, exStyle = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

struct Dialog {
    int id = 0;
    std::string caption, font;
    int pointSize = 0;
    uint32_t style = 0, exStyle = 0;
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<Control> controls;
};

class Parser {
public:
    explicit Parser(Lexer &lexer) : lex_(lexer) { Advance(); }

    std::vector<Dialog> dialogs;
    std::map<int, std::string> strings;
    std::map<int, std::string> bitmaps;  // id -> file name

    void Parse() {
        while (tok_.kind != Token::kEnd) {
            if (IsWord("LANGUAGE")) {
                Advance();
                Number();
                Expect(",");
                Number();
                continue;
            }
            if (IsWord("STRINGTABLE")) {
                Advance();
                StringTable();
                continue;
            }
            int id = int(Number());
            if (IsWord("DIALOG") || IsWord("DIALOGEX")) {
                bool ex = IsWord("DIALOGEX");
                Advance();
                DialogBody(id, ex);
            } else if (IsWord("BITMAP")) {
                Advance();
                if (tok_.kind != Token::kString) Error("file name expected");
                if (!bitmaps.emplace(id, tok_.text).second) Error("bitmap " + std::to_string(id) + " twice");
                Advance();
            } else {
                Error("unknown resource type " + tok_.text);
            }
        }
    }

private:
    [[noreturn]] void Error(const std::string &message) { Fail(lex_.File(), tok_.line, message); }
    void Advance() { tok_ = lex_.Next(); }
    bool IsWord(const char *w) const { return tok_.kind == Token::kWord && tok_.text == w; }
    bool IsPunct(const char *p) const { return tok_.kind == Token::kPunct && tok_.text == p; }
    void Expect(const char *p) {
        if (!IsPunct(p)) Error(std::string("\"") + p + "\" expected");
        Advance();
    }
    bool Begin() {
        if (IsWord("BEGIN") || IsPunct("{")) {
            Advance();
            return true;
        }
        return false;
    }
    bool End() {
        if (IsWord("END") || IsPunct("}")) {
            Advance();
            return true;
        }
        return false;
    }

    long long Number() {
        long long sign = 1;
        if (IsPunct("-")) {
            sign = -1;
            Advance();
        }
        if (tok_.kind == Token::kNumber) {
            long long v = tok_.number;
            Advance();
            return sign * v;
        }
        if (tok_.kind == Token::kWord) {
            auto c = Constants().find(tok_.text);
            if (c == Constants().end()) Error("unknown name " + tok_.text);
            Advance();
            return sign * (long long)c->second;
        }
        Error("number expected");
    }

    // Style expression: terms joined by "|", a term "NOT x" clears bits.
    void Style(uint32_t *set, uint32_t *cleared) {
        for (;;) {
            bool negate = false;
            if (IsWord("NOT")) {
                negate = true;
                Advance();
            }
            uint32_t v;
            if (IsPunct("(")) {
                Advance();
                uint32_t s = 0, c = 0;
                Style(&s, &c);
                Expect(")");
                v = s;
            } else {
                v = uint32_t(Number());
            }
            if (negate) {
                *cleared |= v;
                *set &= ~v;
            } else {
                *set |= v;
                *cleared &= ~v;
            }
            if (!IsPunct("|")) return;
            Advance();
        }
    }

    std::string Text() {
        if (tok_.kind != Token::kString) Error("text expected");
        std::string s = tok_.text;
        Advance();
        return s;
    }

    void StringTable() {
        while (!Begin()) {
            if (tok_.kind == Token::kEnd) Error("BEGIN expected");
            Advance();  // memory options
        }
        while (!End()) {
            int id = int(Number());
            if (IsPunct(",")) Advance();
            std::string text = Text();
            if (!strings.emplace(id, text).second) Error("string " + std::to_string(id) + " twice");
        }
    }

    void DialogBody(int id, bool ex) {
        for (const Dialog &d : dialogs)
            if (d.id == id) Error("dialog " + std::to_string(id) + " twice");
        Dialog d;
        d.id = id;
        d.x = int(Number());
        Expect(",");
        d.y = int(Number());
        Expect(",");
        d.w = int(Number());
        Expect(",");
        d.h = int(Number());
        if (ex && IsPunct(",")) {  // help id
            Advance();
            Number();
        }
        uint32_t style = 0x80000000u | 0x00C00000u | 0x00080000u, cleared = 0;  // WS_POPUP | WS_CAPTION | WS_SYSMENU
        bool styleGiven = false;
        for (;;) {
            if (IsWord("STYLE")) {
                Advance();
                if (!styleGiven) style = 0;
                styleGiven = true;
                Style(&style, &cleared);
            } else if (IsWord("EXSTYLE")) {
                Advance();
                uint32_t c = 0;
                Style(&d.exStyle, &c);
            } else if (IsWord("CAPTION")) {
                Advance();
                d.caption = Text();
            } else if (IsWord("FONT")) {
                Advance();
                d.pointSize = int(Number());
                Expect(",");
                d.font = Text();
                while (IsPunct(",")) {  // weight, italic, character set
                    Advance();
                    Number();
                }
            } else if (IsWord("LANGUAGE")) {
                Advance();
                Number();
                Expect(",");
                Number();
            } else {
                break;
            }
        }
        if (!d.font.empty()) style |= 0x40u;  // DS_SETFONT
        d.style = style;
        if (!Begin()) Error("BEGIN expected");
        while (!End()) d.controls.push_back(ControlStatement());
        dialogs.push_back(d);
    }

    // One control statement with the resource compiler's default styles.
    Control ControlStatement() {
        if (tok_.kind != Token::kWord) Error("control statement expected");
        std::string kind = tok_.text;
        int line = tok_.line;
        Advance();
        struct Default {
            const char *className;
            uint32_t style;
            bool hasText;
        };
        static const std::map<std::string, Default> defaults = {
            {"LTEXT", {"STATIC", 0x00000000u | 0x00020000u, true}},
            {"RTEXT", {"STATIC", 0x00000002u | 0x00020000u, true}},
            {"CTEXT", {"STATIC", 0x00000001u | 0x00020000u, true}},
            {"PUSHBUTTON", {"BUTTON", 0x00000000u | 0x00010000u, true}},
            {"DEFPUSHBUTTON", {"BUTTON", 0x00000001u | 0x00010000u, true}},
            {"GROUPBOX", {"BUTTON", 0x00000007u, true}},
            {"CHECKBOX", {"BUTTON", 0x00000002u | 0x00010000u, true}},
            {"AUTOCHECKBOX", {"BUTTON", 0x00000003u | 0x00010000u, true}},
            {"RADIOBUTTON", {"BUTTON", 0x00000004u, true}},
            {"AUTORADIOBUTTON", {"BUTTON", 0x00000009u, true}},
            {"EDITTEXT", {"EDIT", 0x00800000u | 0x00010000u, false}},
            {"COMBOBOX", {"COMBOBOX", 0x00000001u | 0x00010000u, false}},
            {"LISTBOX", {"LISTBOX", 0x00000001u | 0x00800000u, false}},
        };
        Control c;
        uint32_t set = 0, cleared = 0;
        if (kind == "CONTROL") {
            c.text = Text();
            Expect(",");
            c.id = int(Number());
            Expect(",");
            if (tok_.kind == Token::kString) {
                c.className = Text();
            } else {
                Error("class name expected");
            }
            Expect(",");
            Style(&set, &cleared);
            Expect(",");
            Position(&c);
            if (IsPunct(",")) {
                Advance();
                uint32_t cx = 0;
                Style(&c.exStyle, &cx);
            }
            c.style = (set | 0x40000000u | 0x10000000u) & ~cleared;
        } else {
            auto d = defaults.find(kind);
            if (d == defaults.end()) Fail(lex_.File(), line, "unknown control statement " + kind);
            if (d->second.hasText) {
                c.text = Text();
                Expect(",");
            }
            c.id = int(Number());
            Expect(",");
            Position(&c);
            set = d->second.style;
            if (IsPunct(",")) {
                Advance();
                uint32_t given = 0;
                Style(&given, &cleared);
                // a combo box's given style replaces its kind (simple,
                // drop-down or drop-down list)
                if (kind == "COMBOBOX" && (given & 0x3u)) set &= ~0x3u;
                set |= given;
                if (IsPunct(",")) {
                    Advance();
                    uint32_t cx = 0;
                    Style(&c.exStyle, &cx);
                }
            }
            c.className = d->second.className;
            c.style = (set | 0x40000000u | 0x10000000u) & ~cleared;
        }
        for (char &ch : c.className) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        return c;
    }

    void Position(Control *c) {
        c->x = int(Number());
        Expect(",");
        c->y = int(Number());
        Expect(",");
        c->w = int(Number());
        Expect(",");
        c->h = int(Number());
    }

    Lexer &lex_;
    Token tok_;
};

std::string Literal(const std::string &s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else if (c == '?') {
            out += "\\?";  // no trigraphs
        } else {
            out += char(c);  // UTF-8 stays as it is
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: rc_tables SCRIPT.rc OUTPUT.cpp\n";
        return 2;
    }
    std::string script = argv[1];
    std::ifstream in(script, std::ios::binary);
    if (!in) Fail(script, 0, "cannot read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    Lexer lexer(script, buffer.str());
    Parser parser(lexer);
    parser.Parse();

    std::string folder = script.substr(0, script.find_last_of('/') + 1);
    std::ostringstream out;
    out << "// Made by resources/rc_tables.cpp from " << script.substr(script.find_last_of('/') + 1)
        << ". Do not edit.\n"
        << "#include \"platform/ui/simulated/resource_tables.h\"\n\n"
        << "namespace ui {\nnamespace sim {\n\nnamespace {\n";
    for (const Dialog &d : parser.dialogs) {
        out << "const ControlData kControls" << d.id << "[] = {\n";
        for (const Control &c : d.controls)
            out << "    {" << c.id << ", " << Literal(c.className) << ", " << Literal(c.text) << ", 0x" << std::hex
                << c.style << "u, 0x" << c.exStyle << "u, " << std::dec << c.x << ", " << c.y << ", " << c.w << ", "
                << c.h << "},\n";
        if (d.controls.empty()) out << "    {0, \"\", \"\", 0u, 0u, 0, 0, 0, 0},\n";
        out << "};\n";
    }
    int bitmapIndex = 0;
    for (const auto &b : parser.bitmaps) {
        std::ifstream bf(folder + b.second, std::ios::binary);
        if (!bf) Fail(script, 0, "cannot read bitmap " + folder + b.second);
        std::string bytes((std::istreambuf_iterator<char>(bf)), std::istreambuf_iterator<char>());
        out << "const unsigned char kBitmap" << bitmapIndex++ << "[] = {";
        for (std::size_t i = 0; i < bytes.size(); ++i)
            out << (i % 16 == 0 ? "\n    " : " ") << unsigned(static_cast<unsigned char>(bytes[i])) << ",";
        out << "\n};\n";
    }
    out << "}  // namespace\n\nconst DialogData kResourceDialogs[] = {\n";
    for (const Dialog &d : parser.dialogs)
        out << "    {" << d.id << ", " << Literal(d.caption) << ", " << Literal(d.font) << ", " << d.pointSize
            << ", 0x" << std::hex << d.style << "u, 0x" << d.exStyle << "u, " << std::dec << d.x << ", " << d.y
            << ", " << d.w << ", " << d.h << ", kControls" << d.id << ", " << d.controls.size() << "},\n";
    out << "};\nconst int kResourceDialogCount = " << parser.dialogs.size() << ";\n\n";
    out << "const StringData kResourceStrings[] = {\n";
    for (const auto &s : parser.strings) out << "    {" << s.first << ", " << Literal(s.second) << "},\n";
    if (parser.strings.empty()) out << "    {0, \"\"},\n";
    out << "};\nconst int kResourceStringCount = " << parser.strings.size() << ";\n\n";
    out << "const BitmapData kResourceBitmaps[] = {\n";
    bitmapIndex = 0;
    for (const auto &b : parser.bitmaps) {
        out << "    {" << b.first << ", kBitmap" << bitmapIndex << ", sizeof kBitmap" << bitmapIndex << "},\n";
        ++bitmapIndex;
    }
    if (parser.bitmaps.empty()) out << "    {0, nullptr, 0},\n";
    out << "};\nconst int kResourceBitmapCount = " << parser.bitmaps.size() << ";\n\n}  // namespace sim\n}  // namespace ui\n";

    std::string text = out.str();
    // rewrite only on change, so that the tables are not rebuilt for nothing
    std::ifstream old(argv[2], std::ios::binary);
    if (old) {
        std::stringstream o;
        o << old.rdbuf();
        if (o.str() == text) return 0;
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) Fail(argv[2], 0, "cannot write");
    return 0;
}
