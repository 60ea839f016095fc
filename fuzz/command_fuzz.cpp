// Lines typed at the console, run by the host's own commands on the sample
// drawing: each line that names a command starts it, and the lines after it
// answer its prompts until it ends or the input does. Whatever is typed, a
// command must answer with a message or end; it must not crash or hang, and
// the drawing must still write out.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <sstream>
#include <string>

#include "api/host.h"
#include "commands/engine.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"

using namespace torvel;

namespace {

class FuzzLine : public CommandLine {
public:
    std::deque<std::string> lines;
    bool ReadLine(std::string *line) override {
        if (lines.empty()) return false;
        *line = lines.front();
        lines.pop_front();
        return true;
    }
    void Write(const std::string &) override {}
};

// Commands that read or write files are left out: a fuzzed path is no test.
bool TouchesFiles(const std::string &typed) {
    std::string c = HostCommands::Canonical(typed);
    return c == "SAVE" || c == "QSAVE" || c == "SAVEAS" || c == "INSERT" || c == "-INSERT";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool registered = (RegisterBuiltinCommands(), true);
    (void)registered;
    if (size > 4096) return 0;
    Host &h = Host::Get();
    std::string error;
    std::unique_ptr<Database> db = LoadSampleDrawing(&error);
    if (!db) __builtin_trap();
    h.SetDrawing(std::move(db));
    FuzzLine input;
    std::string text(reinterpret_cast<const char *>(data), size), line;
    std::istringstream split(text);
    while (std::getline(split, line)) input.lines.push_back(line);
    h.io = &input;
    HostCommands &commands = HostCommands::Get();
    while (!input.lines.empty()) {
        std::string typed = input.lines.front();
        input.lines.pop_front();
        if (!commands.Exists(typed) || TouchesFiles(typed)) continue;
        commands.RunFromConsole(typed);
        if (commands.Active()) commands.CancelActive();
    }
    h.io = nullptr;
    std::ostringstream out;
    WriteDxf(h.Db(), out);
    return 0;
}
