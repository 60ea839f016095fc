// torvel [--script FILE] [--out FILE.dxf] [--svg FILE] [--png FILE] [--transcript FILE]
//        [--plugin PATH] [--codepage N] [DRAWING.dxf]
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "api/host.h"
#include "api/host_internal.h"
#include "api/plugin.h"
#include "commands/engine.h"
#include "console/banner.h"
#include "console/batch.h"
#include "console/child_process.h"
#include "console/console.h"
#include "console/line_editor.h"
#include "console/progress.h"
#include "console/session.h"
#include "database/drawing_text.h"
#include "database/file_names.h"
#include "database/text_codec.h"
#include "console/save_cleanup.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "geometry/font_outline.h"
#include "render/picture.h"

using namespace torvel;

namespace {

// Command-line settings filled by ParseArgs. `drawing` is the single drawing of an ordinary run,
// while `drawings` collects every plain argument. `jobs` and `timeout` stay 0 unless given, and
// `codepage` stays 950 unless --codepage replaces it. `inject`, `refuseDefun` and `linkError` are
// set only by the --test- options.
struct Options {
    std::string script, out, transcript, plugin, drawing, svg, png, savePath;
    std::string batch, outDir;
    std::vector<std::string> drawings;   // --batch takes many
    int jobs = 0;
    double timeout = 0;
    int codepage = 950;
    bool pluginGiven = false;
    std::vector<std::pair<int, int>> inject;   // test hook: requests sent after loading
    int refuseDefun = 0;
    int linkError = 0;
};

// Written to stderr for -h (which then exits with 0) and after an unknown option.
void Usage() {
    std::fprintf(stderr,
                 "usage: torvel [--script FILE|-] [--out FILE.dxf] [--svg FILE.svg] [--png FILE.png]\n"
                 "              [--transcript FILE] [--plugin PATH] [--codepage N] [--save-path FILE]\n"
                 "              [DRAWING.dxf]\n"
                 "       torvel --batch SCRIPT --out-dir DIR [-j N] [--timeout SECONDS] [--plugin PATH]\n"
                 "              [--codepage N] DRAWING.dxf...\n");
}

// Walks argv once. Any failure returns false, and main then exits with 2. An argument that is not
// an option, including a lone "-", is taken as a drawing. After the loop, batch mode only needs
// --out-dir; otherwise at most one drawing is allowed and the file names are converted.
bool ParseArgs(int argc, char **argv, Options *o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the value and advances `i`, so the loop does not see the
        // value as an argument of its own; it fails when the option is the last argument.
        auto value = [&](std::string *dst) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "torvel: %s needs a value\n", a.c_str());
                return false;
            }
            *dst = argv[++i];
            return true;
        };
        if (a == "--script") { if (!value(&o->script)) return false; }
        else if (a == "--out") { if (!value(&o->out)) return false; }
        else if (a == "--svg") { if (!value(&o->svg)) return false; }
        else if (a == "--save-path") { if (!value(&o->savePath)) return false; }
        else if (a == "--batch") { if (!value(&o->batch)) return false; }
        else if (a == "--out-dir") { if (!value(&o->outDir)) return false; }
        else if (a == "-j" || a == "--jobs" || a == "--timeout") {
            // One check serves all three options. strtod must consume the whole text, and the
            // number must be above 0 and at most 1e6; `!(n > 0)` also turns away NaN. -j and
            // --jobs must also be whole: "2.5" is refused for -j but taken as 2.5 seconds for
            // --timeout, and "0", "abc" and "3x" are refused for all three.
            std::string v;
            if (!value(&v)) return false;
            char *end = nullptr;
            double n = std::strtod(v.c_str(), &end);
            bool whole = a != "--timeout";
            if (end == v.c_str() || *end || !(n > 0) || n > 1e6 || (whole && n != double(int(n)))) {
                std::fprintf(stderr, "torvel: bad value for %s: %s\n", a.c_str(), v.c_str());
                return false;
            }
            if (whole) o->jobs = int(n);
            else o->timeout = n;
        }
        else if (a == "--png") { if (!value(&o->png)) return false; }
        else if (a == "--transcript") { if (!value(&o->transcript)) return false; }
        else if (a == "--plugin") { if (!value(&o->plugin)) return false; o->pluginGiven = true; }
        else if (a == "--codepage") {
            std::string v;
            if (!value(&v)) return false;
            // atoi gives 0 for text that is not a number, so "abc" fails the check below along
            // with "0" and negatives.
            o->codepage = std::atoi(v.c_str());
            if (o->codepage <= 0) {
                std::fprintf(stderr, "torvel: bad code page %s\n", v.c_str());
                return false;
            }
        } else if (a == "--test-inject") {
            // "100,102:47,102:-1": requests (and function codes) sent after loading
            std::string v;
            if (!value(&v)) return false;
            // Each comma-separated item is "request" or "request:code"; with no colon, the whole
            // item is the request and the code is -1. For example, "100,102:47" yields {100,-1}
            // and {102,47}.
            std::stringstream ss(v);
            std::string item;
            while (std::getline(ss, item, ',')) {
                size_t colon = item.find(':');
                int req = std::atoi(item.substr(0, colon).c_str());
                int code = colon == std::string::npos ? -1 : std::atoi(item.substr(colon + 1).c_str());
                o->inject.push_back({req, code});
            }
        } else if (a == "--test-refuse-defun") {
            std::string v;
            if (!value(&v)) return false;
            o->refuseDefun = std::atoi(v.c_str());
        } else if (a == "--test-link-error") {
            std::string v;
            if (!value(&v)) return false;
            o->linkError = std::atoi(v.c_str());
        } else if (a == "-h" || a == "--help") { Usage(); std::exit(0); }
        else if (!a.empty() && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "torvel: unknown option %s\n", a.c_str());
            Usage();
            return false;
        } else {
            o->drawings.push_back(a);
        }
    }
    // Batch mode returns before the single-drawing rule and the name conversion: the drawings go
    // to RunBatch as given.
    if (!o->batch.empty()) {
        if (o->outDir.empty()) {
            std::fprintf(stderr, "torvel: --batch needs --out-dir DIR\n");
            return false;
        }
        return true;
    }
    if (o->drawings.size() > 1) {
        std::fprintf(stderr, "torvel: more than one drawing given (--batch runs a script on many)\n");
        return false;
    }
    if (!o->drawings.empty()) o->drawing = o->drawings.front();
    // the host holds file names as UTF-8, whatever the system's own encoding
    for (std::string *name : {&o->drawing, &o->out, &o->svg, &o->png, &o->savePath})
        *name = FileNameFromArgument(*name);
    return true;
}

// Names the plug-in library in the executable's folder, which is the part of argv0 up to and
// including its last slash or backslash. For "bin/torvel" the result is "bin/" plus the library
// name. For a bare "torvel" it is "./" plus the name off Windows, and the bare name on Windows.
std::string DefaultPlugin(const char *argv0) {
    std::string dir = argv0;
    size_t slash = dir.find_last_of("/\\");
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
#if defined(_WIN32)
    return dir + "Tollex.dll";
#else
    return (dir.empty() ? "./" : dir) + "libTollex.so";
#endif
}

// Posted command text: ";" and line ends are Enter, "^C" cancels.
void QueuePosted(Console &console) {
    // The swap leaves the host's list empty before any text is pushed to the console.
    Host &h = Host::Get();
    std::vector<std::string> posted;
    posted.swap(h.postedCommands);
    for (const std::string &text : posted) {
        std::string rest = text;
        while (rest.rfind("^C", 0) == 0 || rest.rfind("^c", 0) == 0) rest.erase(0, 2);
        std::string line;
        for (char c : rest) {
            // Every separator pushes the line, even an empty one, so "A;;B" pushes "A", "" and
            // "B". Trailing text with no separator is still pushed, but an empty remainder is not.
            if (c == ';' || c == '\n' || c == '\r') {
                console.Push(line);
                line.clear();
            } else {
                line.push_back(c);
            }
        }
        if (!line.empty()) console.Push(line);
    }
}

// What Tab offers: command names for the first word at "Command:", layer
// names for the words after it (the answers a layer command takes on the
// same line) and at prompts that ask for layers: the host's English ones
// and the plug-in's in Chinese, traditional or simplified (the prompt is
// the terminal's UTF-8 text).
std::vector<std::string> Completions(const std::string &prompt, const std::string &before, const std::string &word) {
    // Candidates are gathered in `names` and then filtered by the word typed so far. The prompt is
    // lower-cased byte by byte for the tests below.
    Host &h = Host::Get();
    std::vector<std::string> names;
    std::string lowerPrompt = prompt;
    for (char &c : lowerPrompt) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The prompt must end with the nine characters "command: ", so main's "\nCommand: " matches.
    bool atCommand = lowerPrompt.size() >= 9 && lowerPrompt.compare(lowerPrompt.size() - 9, 9, "command: ") == 0;
    // True when the line before the word is empty or holds only spaces.
    bool firstWord = before.find_first_not_of(' ') == std::string::npos;
    // "layer", and its Chinese (traditional and simplified) as the terminal
    // shows the plug-in's Big5 and GBK bytes of it
    static const std::vector<std::string> layerWords = [] {
        // Built once, on the first Tab, with the database code page current at that moment. Each
        // code-page form is added only when conversion gave bytes that differ from the UTF-8 text
        // and hold no '?'.
        std::vector<std::string> words = {"layer"};
        for (const char *utf8 : {"\xE5\x9C\x96\xE5\xB1\xA4", "\xE5\x9B\xBE\xE5\xB1\x82"}) {
            words.push_back(utf8);
            for (int cp : {950, 936}) {
                std::string bytes = Utf8ToCodepage(utf8, cp);
                // ('?' stands for a character the code page lacks)
                if (!bytes.empty() && bytes != utf8 && bytes.find('?') == std::string::npos) words.push_back(CodepageToUtf8(bytes, DatabaseCodepage()));
            }
        }
        return words;
    }();
    bool asksLayers = false;
    // Any of the words anywhere in the lower-cased prompt marks it as asking for layers; "Layer
    // name:" matches "layer".
    for (const std::string &key : layerWords)
        if (lowerPrompt.find(key) != std::string::npos) asksLayers = true;
    if (atCommand && firstWord) {
        // Names longer than two characters are offered without their first two characters, and
        // only when their upper-case form is a key of `functions`: "c:zoom" gives "zoom" if
        // "C:ZOOM" is registered.
        for (const std::string &n : h.functionNames)
            if (n.size() > 2 && h.functions.count(UpperAscii(n))) names.push_back(n.substr(2));
        for (const std::string &n : HostCommands::Get().Names()) names.push_back(n);
    } else if (atCommand || asksLayers) {
        // Erased layer records are skipped, and each name is recoded from the database code page
        // to UTF-8 for the terminal.
        if (const SymbolTable *t = h.Db().Table("LAYER"))
            for (ObjectId id : t->records)
                if (const DbObject *o = h.Db().Get(id); o && !o->erased)
                    names.push_back(RecodeText(h.Db().RecordName(id), DatabaseCodepage(), kUtf8Codepage));
    }
    std::vector<std::string> out;
    std::string w = UpperAscii(word);
    // An ASCII case-insensitive prefix test: an empty word keeps every name, and a name shorter
    // than the word never matches. Duplicates are dropped and first order is kept.
    for (const std::string &n : names)
        if (UpperAscii(n).compare(0, w.size(), w) == 0 && std::find(out.begin(), out.end(), n) == out.end())
            out.push_back(n);
    return out;
}

}  // namespace

// Exit status: 2 for bad arguments or code page, 1 when a file cannot be opened or written or the
// plug-in named by --plugin fails, 3 for an unknown script command or unreadable input, and 4 for
// bad frees. Batch mode returns RunBatch's result before any host setup.
int main(int argc, char **argv) {
    Options opt;
    if (!ParseArgs(argc, argv, &opt)) return 2;
    // the drawing's text is kept in the code page the plug-in and the user speak
    if (!CodepageSupported(opt.codepage)) {
        std::fprintf(stderr, "torvel: code page %d cannot be converted on this system\n", opt.codepage);
        return 2;
    }
    SetDatabaseCodepage(opt.codepage);
    // Child runs get --plugin only when it was given, and always get --codepage.
    if (!opt.batch.empty()) {
        BatchOptions b;
        b.self = SelfPath(argv[0]);
        b.script = opt.batch;
        b.outDir = opt.outDir;
        b.drawings = opt.drawings;
        b.jobs = opt.jobs;
        b.timeoutSeconds = opt.timeout;
        if (opt.pluginGiven) b.passOn = {"--plugin", opt.plugin};
        b.passOn.push_back("--codepage");
        b.passOn.push_back(std::to_string(opt.codepage));
        return RunBatch(b);
    }
    // Stray save-aside files of every path this run may write are cleared before the drawing is
    // read.
    RemoveSaveAsideOnSignals();
    ClearStraySaveAside(opt.out);
    ClearStraySaveAside(opt.drawing);
    ClearStraySaveAside(opt.savePath);
    Host &h = Host::Get();
    RegisterBuiltinCommands();
    // text boxes measured with the same font outlines text explode draws
    UseOutlineFontMeasure(true, opt.codepage);

    std::string error;
    std::unique_ptr<Database> db;
    // With no drawing the sample drawing is used, and `drawingPath` is left untouched. Otherwise
    // --save-path, when given, replaces the drawing as the path saves go to.
    if (opt.drawing.empty()) {
        db = LoadSampleDrawing(&error);
    } else {
        std::vector<std::string> warnings;
        db = LoadDrawingWithProgress(opt.drawing, &error, &warnings);
        for (const std::string &w : warnings) std::fprintf(stderr, "torvel: %s: %s\n", opt.drawing.c_str(), w.c_str());
        h.drawingPath = opt.savePath.empty() ? opt.drawing : opt.savePath;
    }
    if (!db) {
        std::fprintf(stderr, "torvel: cannot open %s: %s\n",
                     opt.drawing.empty() ? "the sample drawing" : opt.drawing.c_str(), error.c_str());
        return 1;
    }
    h.SetDrawing(std::move(db));
    {
        // slides and other support files: the drawing's folder, then samples
        std::string exe = argv[0];
        size_t slash = exe.find_last_of("/\\");
        // Falls back to "." when argv0 has no folder part.
        std::string dir = slash == std::string::npos ? "." : exe.substr(0, slash);
        SearchPath().push_back(dir + "/samples/slides");
        SearchPath().push_back(dir + "/../samples/slides");
#ifdef TOLLEX_SOURCE_SAMPLES
        SearchPath().push_back(TOLLEX_SOURCE_SAMPLES);
#endif
    }

    std::ifstream scriptFile;
    std::istream *input = &std::cin;
    bool fromScript = !opt.script.empty();
    // "-" keeps standard input, yet the run still counts as a script run. A folder is refused
    // before any attempt to open it.
    if (fromScript && opt.script != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(opt.script, ec)) {
            std::fprintf(stderr, "torvel: cannot read the script %s: it is a folder\n", opt.script.c_str());
            return 1;
        }
        scriptFile.open(opt.script, std::ios::binary);
        if (!scriptFile) {
            std::fprintf(stderr, "torvel: cannot read the script %s\n", opt.script.c_str());
            return 1;
        }
        input = &scriptFile;
    }
    Console console(input, fromScript, opt.codepage);
    if (!opt.transcript.empty() && !console.OpenTranscript(opt.transcript)) {
        std::fprintf(stderr, "torvel: cannot write the transcript %s\n", opt.transcript.c_str());
        return 1;
    }
    // script lines that are not UTF-8 are taken in the drawing's code page
    {
        int fileCp = FileCodepageOf(h.Db());
        // Uses the drawing file's code page, unless the file is UTF-8; then the --codepage one is
        // used.
        console.SetLineCodepage(fileCp == kUtf8Codepage ? opt.codepage : fileCp);
    }
    h.io = &console;
    h.scriptRunning = fromScript;
    // a person at a terminal gets line editing, history and completion
    std::unique_ptr<LineEditor> editor;
    // The lambda captures `editor` by reference; the editor lives until the process exits at the
    // end of main.
    if (!fromScript && LineEditor::Usable()) {
        editor = std::make_unique<LineEditor>(LineEditor::HistoryPath(), Completions);
        console.ReadThrough([&editor](const std::string &prompt, std::string *line) {
            return editor->ReadLine(prompt, line);
        });
    }
    h.refuseDefunAt = opt.refuseDefun;

    std::string pluginPath = opt.pluginGiven ? opt.plugin : DefaultPlugin(argv[0]);
    // "none" turns the plug-in off. A failed load ends the run with 1 only when --plugin named the
    // library; the default library only earns a message.
    if (!pluginPath.empty() && pluginPath != "none") {
        std::string perr;
        if (!LoadPlugin(pluginPath, &perr)) {
            std::fprintf(stderr, "torvel: %s\n", perr.c_str());
            if (opt.pluginGiven) return 1;
            console.Write("\nRunning without the plug-in.");
        }
    }
    // test hooks: a broken link, and requests of the host's choosing
    if (opt.linkError) SendRequest(opt.linkError, -1);
    for (auto &req : opt.inject) SendRequest(req.first, req.second);

    {
        int pluginCommands = 0;
        // Keys starting with "C:" are counted as the plug-in's commands for the banner.
        for (auto &f : h.functions)
            if (f.first.rfind("C:", 0) == 0) ++pluginCommands;
        // The plug-in's name is shown only while it is loaded and not dead, followed by the
        // file-name part of its path.
        std::string pluginName = PluginLoaded() && !h.pluginDead ? h.appName : std::string();
        if (!pluginName.empty()) {
            size_t slash = pluginPath.find_last_of("/\\");
            pluginName += " " + pluginPath.substr(slash == std::string::npos ? 0 : slash + 1);
        }
        console.Write(StartBanner(h.Db(), FileNameToText(opt.drawing), pluginName, pluginCommands));
    }
    // what loading the plug-in registered is not a change of the drafter's
    h.MarkSaved();
    // a person at a terminal is asked before unsaved work is left; a script
    // and a run with --out are not
    Session session;
    session.console = &console;
    session.codepage = opt.codepage;
    session.savePath = opt.savePath;
    // A script, input that is not a terminal, or an --out run never gets the question before
    // leaving.
    session.askToSave = !fromScript && StdinIsTerminal() && opt.out.empty();
    RegisterSessionCommands(&session);

    int status = 0;
    std::string lastCommand;   // Enter at "Command:" runs it again
    for (;;) {
        if (session.ended) break;
        // An active host command takes the input first. If input ended while it waits, it is
        // cancelled; otherwise the loop would return to it without end.
        if (HostCommands::Get().Active()) {
            HostCommands::Get().ContinueFromConsole();
            if (console.Ended() && HostCommands::Get().Active()) HostCommands::Get().CancelActive();
            continue;
        }
        // Posted text is queued only when no words of the current line remain, so it runs after
        // them.
        if (!RestOfLinePending()) QueuePosted(console);
        std::string line;
        if (!ReadWord("\nCommand: ", &line)) {
            // Ctrl-D leaves as QUIT does, with the question about unsaved
            // changes; Ctrl-D at that question leaves without saving
            if (session.askToSave && h.Modified() && !session.inputEndedAtQuestion && console.InputProblem().empty()) {
                console.Resume();
                HostCommands::Get().RunFromConsole("QUIT");
                continue;
            }
            break;
        }
        size_t a = line.find_first_not_of(" \t");
        // A blank line repeats the last command and echoes it. With no earlier command it is
        // ignored; otherwise the line is trimmed of spaces and tabs at both ends.
        if (a == std::string::npos) {
            if (lastCommand.empty()) continue;
            line = lastCommand;
            console.Write(line);
        } else {
            line = line.substr(a, line.find_last_not_of(" \t") - a + 1);
        }
        if (IsCancel(line)) {
            console.Write("*Cancel*");
            continue;
        }
        h.pendingInput.clear();
        // The order decides which one runs when names clash: plug-in functions first, then host
        // commands, then system variables. Only the first two become the command that Enter
        // repeats.
        if (PluginLoaded() && CallPluginFunction(line)) {
            lastCommand = line;
            continue;
        }
        if (HostCommands::Get().Exists(line)) {
            lastCommand = line;
            HostCommands::Get().RunFromConsole(line);
            continue;
        }
        // a variable's name alone changes it, as at any CAD command line
        if (SysVars::Find(line)) {
            Answer cmd, name;
            cmd.text = "SETVAR";
            name.text = line;
            // The variable's name is fed to SETVAR as its first answer.
            HostCommands::Get().Feed({cmd, name});
            continue;
        }
        console.Write("\nUnknown command \"" + line + "\".  Type HELP for the list of commands.");
        DropRestOfLine();
        // A script stops at the first unknown command with status 3 and its line number on stderr;
        // at a terminal the session goes on.
        if (fromScript) {
            std::fprintf(stderr, "torvel: script line %ld: unknown command \"%s\"\n", console.LineNumber(),
                         EscapeControls(line, false).c_str());
            status = 3;
            break;
        }
    }
    console.Write("\n");
    // input that could not be read is never taken for its end: the rest of
    // the script would be dropped unseen
    std::string inputProblem = console.InputProblem();
    // An input problem sets status 3 only when nothing has failed before it.
    if (!inputProblem.empty() && status == 0) {
        std::fprintf(stderr, "torvel: %s %s\n", fromScript ? "script" : "input", inputProblem.c_str());
        status = 3;
    }
    // a script that failed leaves no output drawing behind
    if (!opt.out.empty() && status == 0) {
        h.vars.StoreToHeader(h.Db());
        h.undo.SetEnabled(false);
        std::string werr;
        if (!SaveDrawingWithProgress(h.Db(), opt.out, &werr)) {
            std::fprintf(stderr, "torvel: cannot write %s: %s\n", opt.out.c_str(), werr.c_str());
            return 1;
        }
    }
    // pictures of the drawing as the run left it
    for (const std::string *picture : {&opt.svg, &opt.png}) {
        // Once `status` is non-zero no picture is written, so a failed SVG also stops the PNG.
        if (picture->empty() || status != 0) continue;
        std::string perr;
        if (!WriteSceneFile(BuildCurrentScene(), *picture, &perr)) {
            std::fprintf(stderr, "torvel: %s\n", perr.c_str());
            status = 1;
        }
    }
    if (console.TranscriptFailed()) {
        std::fprintf(stderr, "torvel: cannot write the transcript %s\n", opt.transcript.c_str());
        // These checks keep the first failure's status and set theirs only when the run has none.
        if (!status) status = 1;
    }
    if (h.badFrees) {
        std::fprintf(stderr, "torvel: %ld bad frees\n", h.badFrees);
        if (!status) status = 4;
    }
    // std::_Exit does not flush stdio buffers, so the output is flushed here.
    std::fflush(stdout);
    // the plug-in's stack is still parked in sds_link: leave without unwinding it
    std::_Exit(status);
}
