// SETVAR, UNDO, U, REDO, ERASE, SAVE and SAVEAS.
#include <cstdio>
#include <cstdlib>

#include "api/host.h"
#include "api/host_internal.h"
#include "commands/engine.h"
#include "dxf/dxf_writer.h"

namespace torvel {

static void RestoreVariable(const VariableImage &v) {
    if (!v.before.empty()) Host::Get().vars.Set(v.name, v.before.front(), true);
}

static void SetVarCommand(CommandRun &run) {
    Host &h = Host::Get();
    std::string name;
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
    if (value.empty()) return;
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
        if (IsLayerLockedId(id)) {
            ++locked;
            continue;
        }
        h.Db().SetErased(id, true);
    }
    if (locked) run.Print("\n" + std::to_string(locked) + " were on a locked layer.");
}

static bool SaveTo(CommandRun &run, const std::string &path) {
    Host &h = Host::Get();
    h.vars.StoreToHeader(h.Db());
    std::string error;
    bool was = h.undo.Enabled();
    h.undo.SetEnabled(false);
    bool ok = SaveDxfFile(h.Db(), path, &error);
    h.undo.SetEnabled(was);
    if (!ok) {
        run.Print("\nCannot save " + path + ": " + error);
        run.failed = true;
        return false;
    }
    h.drawingPath = path;
    return true;
}

static void SaveAsCommand(CommandRun &run) {
    std::string path;
    if (!run.TextLine("\nSave drawing as <" + Host::Get().drawingPath + ">: ", &path)) return;
    if (path.empty()) path = Host::Get().drawingPath;
    if (path.empty()) {
        run.Print("\nNo file name.");
        return;
    }
    SaveTo(run, path);
}

static void SaveCommand(CommandRun &run) {
    if (Host::Get().drawingPath.empty()) {
        SaveAsCommand(run);
        return;
    }
    SaveTo(run, Host::Get().drawingPath);
}

void RegisterBasicCommands() {
    HostCommands &c = HostCommands::Get();
    c.Register({"SETVAR"}, SetVarCommand);
    c.Register({"UNDO", "U"}, [](CommandRun &run) {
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
    c.Register({"SAVE", "QSAVE"}, SaveCommand, false);
    c.Register({"SAVEAS"}, SaveAsCommand, false);
}

static CommandRegistrar registrar(RegisterBasicCommands);

}  // namespace torvel
