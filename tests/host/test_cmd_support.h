// Shared fixture of the host command tests: a fresh drawing in the running
// host, a scripted command line, entities and layers made directly in the
// database, snapshots to check that undo restores a drawing exactly, and a
// runner of the real torvel console on a drawing built here.
#ifndef TOLLEX_TESTS_HOST_TEST_CMD_SUPPORT_H
#define TOLLEX_TESTS_HOST_TEST_CMD_SUPPORT_H

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "api/host.h"
#include "commands/engine.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "dxf/entity_schema.h"
#include "frame/sds.h"
#include "geometry/geometry.h"
#include "support/host_runner.h"

namespace cmd_test {

using namespace torvel;

// A command line fed from a list, recording what the host printed.
class ScriptedLine : public CommandLine {
public:
    std::deque<std::string> lines;
    std::string written;
    bool ReadLine(std::string *line) override {
        if (lines.empty()) return false;
        *line = lines.front();
        lines.pop_front();
        return true;
    }
    void Write(const std::string &bytes) override { written += bytes; }
};

// Items as sds_command gives them to a host command.
inline Answer T(const std::string &text) {
    Answer a;
    a.text = text;
    return a;
}
inline Answer P(double x, double y, double z = 0) {
    Answer a;
    a.kind = Answer::Point;
    a.point[0] = x;
    a.point[1] = y;
    a.point[2] = z;
    return a;
}
inline Answer O(const std::vector<ObjectId> &ids) {
    Answer a;
    a.kind = Answer::Objects;
    a.ids = ids;
    return a;
}
// "\\": the user answers this prompt.
inline Answer Pause() {
    Answer a;
    a.kind = Answer::Pause;
    return a;
}

// Every object's state and the variables a command may change.
struct Snapshot {
    struct State {
        bool erased;
        GroupList groups, xdata;
    };
    std::map<ObjectId, State> objects;
    std::map<std::string, Group> vars;
};

inline Snapshot Take(Database &db) {
    Snapshot s;
    for (ObjectId id = 1; id <= db.ObjectCount(); ++id) {
        const DbObject *o = db.Get(id);
        if (o) s.objects[id] = {o->erased, o->groups, o->xdata};
    }
    for (const char *v : {"CLAYER", "UCSORG", "UCSXDIR", "UCSYDIR", "VIEWCTR", "VIEWSIZE"}) {
        Group g;
        Host::Get().GetVar(v, &g);
        s.vars[v] = g;
    }
    return s;
}

// "" when `now` is `before` again (objects made since are erased).
inline std::string Differences(const Snapshot &before, Database &db) {
    Snapshot now = Take(db);
    std::ostringstream out;
    for (auto &[id, st] : now.objects) {
        auto it = before.objects.find(id);
        if (it == before.objects.end()) {
            if (!st.erased) out << "object " << id << " still exists; ";
            continue;
        }
        if (it->second.erased != st.erased) out << "object " << id << " erased flag; ";
        if (!(it->second.groups == st.groups)) out << "object " << id << " groups; ";
        if (!(it->second.xdata == st.xdata)) out << "object " << id << " xdata; ";
    }
    for (auto &[name, g] : before.vars)
        if (!(now.vars[name] == g)) out << "variable " << name << "; ";
    return out.str();
}

// Drops any items still queued for a command (the host drops those of a
// command that ended early itself; this keeps tests independent).
inline void DropLeftoverItems() {
    Answer a;
    while (HostCommands::Get().TakeQueued(&a)) {
    }
}

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host &h = Host::Get();
        h.SetDrawing(Database::CreateEmpty());
        h.io = &line;
        RegisterBuiltinCommands();
        Group one = Group::Int(70, 1);
        one.code = RTSHORT;
        h.SetVar("CMDECHO", one);
    }
    void TearDown() override {
        if (HostCommands::Get().Active()) HostCommands::Get().CancelActive();
        DropLeftoverItems();
        Host::Get().io = nullptr;
    }
    Database &Db() { return Host::Get().Db(); }
    // Live entities of model and paper space, by type.
    std::vector<const DbObject *> Live(const std::string &type) {
        std::vector<const DbObject *> out;
        Db().ForEachSpaceEntity([&](const DbObject &o) {
            if (o.type == type) out.push_back(&o);
        });
        return out;
    }

    // Runs one command with the items and checks that it ended.
    void Run(std::vector<Answer> items) {
        HostCommands::Get().Feed(std::move(items));
        EXPECT_FALSE(HostCommands::Get().Active()) << "the command waits for more input; output:\n" << line.written;
        if (HostCommands::Get().Active()) HostCommands::Get().CancelActive();
    }
    void Undo() { Run({T("UNDO"), T("1")}); }

    ObjectId Layer(const std::string &name, int flags = 0, int color = 7) {
        GroupList g = DefaultRecordGroups("LAYER", name, &Db());
        for (Group &x : g) {
            if (x.code == 70) x.integer = flags;
            if (x.code == 62) x.integer = color;
        }
        return Db().AddRecord("LAYER", g);
    }
    const DbObject *LayerRec(const std::string &name) { return Db().Get(Db().FindRecord("LAYER", name)); }
    int LayerFlags(const std::string &name) { return int(GroupInt(LayerRec(name)->groups, 70)); }
    int LayerColor(const std::string &name) { return int(GroupInt(LayerRec(name)->groups, 62)); }

    ObjectId Add(const std::string &type, GroupList g, ObjectId block = 0, ObjectId owner = 0) {
        NormalizeEntity(type, g);
        return Db().AddEntity(type, std::move(g), block, owner);
    }
    ObjectId Line(double x1, double y1, double x2, double y2, const std::string &layer = "0") {
        return Add("LINE", {Group::Str(8, layer), Group::Pt(10, x1, y1), Group::Pt(11, x2, y2)});
    }
    ObjectId Circle(double x, double y, double r, const std::string &layer = "0") {
        return Add("CIRCLE", {Group::Str(8, layer), Group::Pt(10, x, y), Group::Real(40, r)});
    }
    ObjectId Block(const std::string &name, const std::vector<std::pair<std::string, GroupList>> &members) {
        ObjectId rec = Db().CreateBlock(name, name[0] == '*' ? 1 : 0, {0, 0, 0});
        for (auto &m : members) Add(m.first, m.second, rec);
        return rec;
    }
    ObjectId Insert(const std::string &block, double x, double y, const std::string &layer = "0") {
        return Add("INSERT", {Group::Str(8, layer), Group::Str(2, block), Group::Pt(10, x, y)});
    }
    static Group Short(int v) {
        Group g = Group::Int(70, v);
        g.code = RTSHORT;
        return g;
    }
    static std::string Hex(const DbObject *o) { return HandleToHex(o->handle); }

    ScriptedLine line;
};

// An entity made directly in a drawing (model space unless `block`).
inline ObjectId AddEntity(Database &db, const std::string &type, GroupList g, ObjectId block = 0) {
    NormalizeEntity(type, g);
    return db.AddEntity(type, std::move(g), block);
}

// The drawing as DXF text.
inline std::string DxfText(const Database &db) {
    std::ostringstream out;
    WriteDxf(db, out);
    return out.str();
}

// Runs the torvel console on `db` with `script`; the saved drawing comes back
// in *out (null when none).
inline tollex_test::HostRun RunConsole(const Database &db, const std::string &script,
                                       std::unique_ptr<Database> *out) {
    tollex_test::HostOptions o;
    o.drawing_dxf = DxfText(db);
    o.script = script;
    o.load_plugin = false;
    tollex_test::HostRun r = tollex_test::RunHost(o);
    std::string error;
    if (r.output_written) *out = LoadDxfFile(r.output_dxf, &error);
    return r;
}

}  // namespace cmd_test

#endif
