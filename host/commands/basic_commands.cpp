// SETVAR, UNDO, U, REDO, ERASE, SAVE and SAVEAS.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "api/host.h"
#include "api/host_internal.h"
#include "commands/basic_commands.h"
#include "commands/engine.h"
#include "database/file_names.h"
#include "database/text_codec.h"
#include "dxf/dxf_writer.h"

namespace torvel {

static void RestoreVariable(const VariableImage &v) {
    // Restores only the first saved previous value; an image with none leaves the variable as it
    // is.
    if (!v.before.empty()) Host::Get().vars.Set(v.name, v.before.front(), true);
}

static void SetVarCommand(CommandRun &run) {
    Host &h = Host::Get();
    std::string name;
    // A cancelled prompt or an empty name ends the command without marking it failed.
    if (!run.Text("\nEnter variable name or [?]: ", &name) || name.empty()) return;
    const SysVarDef *def = SysVars::Find(name);
    if (!def) {
        run.Print("\nUnknown variable name.  Type SETVAR ? for a list of variables.");
        run.failed = true;
        return;
    }
    std::string current = h.vars.Format(def->name);
    Group g;
    if (h.GetVar(def->name, &g) && g.kind == ValueKind::String) current = "\"" + g.TextString() + "\"";
    if (def->readOnly) {
        run.Print(std::string("\n") + def->name + " = " + current + " (read only)");
        return;
    }
    std::string value;
    if (!run.Text(std::string("\nEnter new value for ") + def->name + " <" + current + ">: ", &value)) return;
    // An empty answer keeps the current value.
    if (value.empty()) return;
    // The same rules as sds_setvar: the layer must exist and bit 1 of its group 70 must be clear,
    // and its table spelling is stored.
    if (std::string(def->name) == "CLAYER") {
        ObjectId layer = h.Db().FindRecord("LAYER", value);
        if (!layer) {
            run.Print("\nLayer \"" + value + "\" does not exist.");
            run.failed = true;
            return;
        }
        if (GroupInt(h.Db().Get(layer)->groups, 70) & 1) {
            run.Print("\nCannot set a frozen layer current.");
            run.failed = true;
            return;
        }
        value = h.Db().RecordName(layer);
    }
    // The value is parsed on a copy, so an invalid one leaves h.vars untouched. The parsed value
    // then goes through h.SetVar, as the API path does.
    SysVars probe = h.vars;
    if (probe.SetFromText(def->name, value) != SysVars::SetResult::Ok) {
        run.Print("\nInvalid value.");
        run.failed = true;
        return;
    }
    Group parsed;
    probe.Get(def->name, &parsed);
    h.SetVar(def->name, parsed);
}

static void UndoCommand(CommandRun &run) {
    Host &h = Host::Get();
    Database &db = h.Db();
    std::string a;
    if (!run.Text("\nEnter the number of operations to undo or [BEgin/End/Mark/Back] <1>: ", &a)) return;
    std::string u = UpperAscii(a);
    auto undoSteps = [&](int n) {
        int done = h.undo.Undo(db, n, RestoreVariable);
        if (done == 0) run.Print("\nNothing to undo.");
        else if (h.undo.StepCount() == 0) run.Print("\nEverything has been undone.");
    };
    if (u.empty()) {
        undoSteps(1);
    } else if (u == "M" || u == "MARK") {
        h.undo.Mark();
    } else if (u == "B" || u == "BACK") {
        if (!h.undo.UndoToMark(db, RestoreVariable)) run.Print("\nEverything has been undone.");
    } else if (u == "BE" || u == "BEGIN" || u == "G" || u == "GROUP") {
        h.undo.BeginGroup();
    } else if (u == "E" || u == "END") {
        h.undo.EndGroup();
    } else {
        char *end = nullptr;
        long n = std::strtol(a.c_str(), &end, 10);
        // The whole answer must be a positive decimal: "3" passes; "3x", "0" and "-2" are
        // rejected.
        if (end == a.c_str() || *end || n <= 0) {
            run.Print("\nRequires a positive integer or option keyword.");
            run.failed = true;
            return;
        }
        undoSteps(int(n));
    }
}

static void EraseCommand(CommandRun &run) {
    Host &h = Host::Get();
    std::vector<ObjectId> ids;
    if (!run.Objects(&ids)) return;
    int locked = 0;
    for (ObjectId id : ids) {
        // Entities on locked layers stay and are only counted for the message.
        if (IsLayerLockedId(id)) {
            ++locked;
            continue;
        }
        h.Db().SetErased(id, true);
    }
    if (locked) run.Print("\n" + std::to_string(locked) + " were on a locked layer.");
}

// plan.dxf keeps its previous version as plan.bak; "" when the name is
// the backup's own.
static std::string BackupName(const std::string &path) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.find_last_of('.');
    // "/d/plan.dxf" gives "/d/plan.bak". "/d/a.b/plan" (dot before the slash) and "/d/.hidden"
    // (dot right after the slash) take ".bak" appended whole. "x.bak" gives "". With no slash,
    // slash + 1 wraps to 0, so ".hidden" is also treated as having no extension.
    std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1
                           ? path
                           : path.substr(0, dot);
    std::string bak = stem + ".bak";
    return bak == path ? std::string() : bak;
}

// The file about to be replaced, linked (or else copied) under a passing
// name: it becomes the .bak only once the new file is in place, so a save
// that fails leaves the file and the older .bak as they were.
static std::string KeepPreviousAside(const std::string &path, const std::string &bak) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // "" means nothing was set aside: no backup name, or no regular file to replace.
    if (bak.empty() || !fs::is_regular_file(FsPath(path), ec)) return "";
    std::string pending = bak + ".part";
    // A leftover .part from an earlier run is cleared first so the link can be created.
    fs::remove(FsPath(pending), ec);
    fs::create_hard_link(FsPath(path), FsPath(pending), ec);
    if (ec) {
        ec.clear();
        fs::copy_file(FsPath(path), FsPath(pending), fs::copy_options::overwrite_existing, ec);
    }
    // On failure "" is returned and the save goes ahead without keeping a backup.
    return ec ? std::string() : pending;
}

// Saves to a file system name; says what it wrote.
static bool SaveTo(CommandRun &run, const std::string &path) {
    namespace fs = std::filesystem;
    Host &h = Host::Get();
    h.vars.StoreToHeader(h.Db());
    const std::string bak = BackupName(path);
    const std::string pending = KeepPreviousAside(path, bak);
    std::string error;
    bool was = h.undo.Enabled();
    // Undo recording is off during the write and then restored to its previous state, so the write
    // leaves no undo steps.
    h.undo.SetEnabled(false);
    bool ok = SaveDxfFile(h.Db(), path, &error);
    h.undo.SetEnabled(was);
    std::error_code ec;
    if (!ok) {
        if (!pending.empty()) fs::remove(FsPath(pending), ec);
        // the writer's message names the file as the file system does
        run.Print("\nNot saved: " + RecodeText(error, kUtf8Codepage, DatabaseCodepage()) + ".");
        run.failed = true;
        return false;
    }
    if (!pending.empty()) {
        // Only now does the kept copy replace the old .bak. If the rename fails the copy is
        // dropped and the old .bak stays.
        fs::rename(FsPath(pending), FsPath(bak), ec);
        if (ec) fs::remove(FsPath(pending), ec);
    }
    // drawingPath changes only after a successful write, so a failed SAVEAS keeps the old name.
    h.drawingPath = path;
    h.MarkSaved();
    run.Print("\nDrawing saved as " + FileNameToText(path) + ".");
    return true;
}

static bool SaveAs(CommandRun &run) {
    Host &h = Host::Get();
    std::string text;
    std::string current = h.drawingPath.empty() ? std::string() : " <" + FileNameToText(h.drawingPath) + ">";
    if (!run.TextLine("\nSave drawing as" + current + ": ", &text)) return false;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::string path = text.empty() ? h.drawingPath : FileNameFromText(text);
    if (path.empty()) {
        run.Print("\nNo file name.");
        run.failed = true;
        return false;
    }
    return SaveTo(run, path);
}

bool SaveCurrentDrawing(CommandRun &run) {
    const std::string &path = Host::Get().drawingPath;
    return path.empty() ? SaveAs(run) : SaveTo(run, path);
}

void RegisterBasicCommands() {
    HostCommands &c = HostCommands::Get();
    c.Register({"SETVAR"}, SetVarCommand);
    c.Register({"UNDO", "U"}, [](CommandRun &run) {
        // U undoes exactly one step with no prompt.
        if (run.name == "U") {
            Host &h = Host::Get();
            if (!h.undo.Undo(h.Db(), 1, RestoreVariable)) run.Print("\nNothing to undo.");
            return;
        }
        UndoCommand(run);
    }, false);
    c.Register({"REDO"}, [](CommandRun &run) {
        Host &h = Host::Get();
        if (!h.undo.Redo(h.Db(), RestoreVariable)) run.Print("\nREDO must follow UNDO or U at once; nothing to redo.");
    }, false);
    c.Register({"ERASE"}, EraseCommand);
    c.Register({"SAVE", "QSAVE"}, [](CommandRun &run) { SaveCurrentDrawing(run); }, false);
    c.Register({"SAVEAS"}, [](CommandRun &run) { SaveAs(run); }, false);
}

// Runs at static initialization and only queues the function; RegisterBuiltinCommands calls it
// later.
static CommandRegistrar registrar(RegisterBasicCommands);

}  // namespace torvel
