// EXPORT: a picture of what the view shows, or with "extents" after the
// name of the whole current space, as SVG or PNG (the name's ending decides).
#include "api/host.h"
#include "commands/engine.h"
#include "database/file_names.h"
#include "database/text_codec.h"
#include "render/picture.h"

namespace torvel {

namespace {

// "plan.png extents" (or "e"): the word after the picture's name asks for
// the whole space. A name is only taken apart when what precedes the word
// is a picture's name, so "my extents.png" stays a name.
bool TakeExtentsOption(std::string *path) {
    size_t space = path->find_last_of(' ');
    if (space == std::string::npos) return false;
    std::string word = UpperAscii(path->substr(space + 1));
    if (word.empty() || std::string("EXTENTS").compare(0, word.size(), word) != 0) return false;
    std::string name = path->substr(0, space);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::string ending = name.size() >= 4 ? UpperAscii(name.substr(name.size() - 4)) : std::string();
    if (ending != ".SVG" && ending != ".PNG") return false;
    *path = name;
    return true;
}

void ExportCommand(CommandRun &run) {
    std::string path;
    if (!run.TextLine("\nFile name (.svg or .png) [Extents]: ", &path)) return;
    while (!path.empty() && path.back() == ' ') path.pop_back();
    bool wholeSpace = TakeExtentsOption(&path);
    if (path.empty()) return;
    std::string error;
    // typed in the host's code page; the writer's messages name the file as
    // the file system does
    if (!ExportPicture(FileNameFromText(path), wholeSpace, &error)) {
        run.Print("\nNot exported: " + RecodeText(error, kUtf8Codepage, DatabaseCodepage()) + ".");
        run.failed = true;
        return;
    }
    run.Print("\nPicture written to " + path + ".");
}

void RegisterExportCommand() { HostCommands::Get().Register({"EXPORT"}, ExportCommand, false); }

CommandRegistrar registrar(RegisterExportCommand);

}  // namespace

}  // namespace torvel
