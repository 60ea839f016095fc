// EXPORT: a picture of the current space as the user sees it, as SVG or PNG
// (the name's ending decides).
#include "api/host.h"
#include "commands/engine.h"
#include "database/file_names.h"
#include "database/text_codec.h"
#include "render/picture.h"

namespace torvel {

namespace {

void ExportCommand(CommandRun &run) {
    std::string path;
    if (!run.TextLine("\nFile name (.svg or .png): ", &path)) return;
    while (!path.empty() && path.back() == ' ') path.pop_back();
    if (path.empty()) return;
    std::string error;
    // typed in the host's code page; the writer's messages name the file as
    // the file system does
    if (!ExportPicture(FileNameFromText(path), &error)) {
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
