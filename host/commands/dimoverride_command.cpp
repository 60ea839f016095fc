// DIMOVERRIDE: dimension variables overridden on chosen dimensions.
//
// The user gives variable and value pairs, Enter, then the dimensions. The
// overrides are kept on each dimension as extended data of the application
// ACAD, the way drawing files keep them:
//   1001 ACAD, 1000 DSTYLE, 1002 {, then per variable 1070 <its group code in
//   the dimension style> and its value (1070 integer, 1040 real, 1000 text,
//   1005 handle), 1002 }.
// A variable overridden again takes the new value in place. "Clear" removes
// every override of the chosen dimensions.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/host.h"
#include "api/host_internal.h"
#include "commands/command_support.h"
#include "commands/engine.h"
#include "geometry/geometry.h"

namespace torvel {

namespace {

// VarType decides how ParseValue reads the typed text and which extended-data group carries the
// value: Int as 1070, Real as 1040, Text as 1000, and Style and Block as a 1005 handle.
enum class VarType { Int, Real, Text, Style, Block };

// One row of the DimVars table: name is compared with the upper-cased typed name, code is written
// as the 1070 group ahead of the value, and deflt is what CurrentValue shows when neither the host
// nor the style record has a value.
struct DimVar {
    const char *name;
    int code;        // group code in the dimension style record
    VarType type;
    const char *deflt;
};

// The dimension variables and their group codes in the dimension style.
const std::vector<DimVar> &DimVars() {
    // A function-local static, built on the first call and shared by every later FindDimVar and
    // CurrentValue call. Each name appears once, so the order of rows does not change which row a
    // lookup finds.
    static const std::vector<DimVar> vars = {
        {"DIMPOST", 3, VarType::Text, ""},       {"DIMAPOST", 4, VarType::Text, ""},
        {"DIMSCALE", 40, VarType::Real, "1"},    {"DIMASZ", 41, VarType::Real, "2.5"},
        {"DIMEXO", 42, VarType::Real, "0.625"},  {"DIMDLI", 43, VarType::Real, "3.75"},
        {"DIMEXE", 44, VarType::Real, "1.25"},   {"DIMRND", 45, VarType::Real, "0"},
        {"DIMDLE", 46, VarType::Real, "0"},      {"DIMTP", 47, VarType::Real, "0"},
        {"DIMTM", 48, VarType::Real, "0"},       {"DIMTXT", 140, VarType::Real, "2.5"},
        {"DIMCEN", 141, VarType::Real, "2.5"},   {"DIMTSZ", 142, VarType::Real, "0"},
        {"DIMALTF", 143, VarType::Real, "0.03937007874"},
        {"DIMLFAC", 144, VarType::Real, "1"},    {"DIMTVP", 145, VarType::Real, "0"},
        {"DIMTFAC", 146, VarType::Real, "1"},    {"DIMGAP", 147, VarType::Real, "0.625"},
        {"DIMALTRND", 148, VarType::Real, "0"},  {"DIMTOL", 71, VarType::Int, "0"},
        {"DIMLIM", 72, VarType::Int, "0"},       {"DIMTIH", 73, VarType::Int, "0"},
        {"DIMTOH", 74, VarType::Int, "0"},       {"DIMSE1", 75, VarType::Int, "0"},
        {"DIMSE2", 76, VarType::Int, "0"},       {"DIMTAD", 77, VarType::Int, "1"},
        {"DIMZIN", 78, VarType::Int, "8"},       {"DIMAZIN", 79, VarType::Int, "0"},
        {"DIMALT", 170, VarType::Int, "0"},      {"DIMALTD", 171, VarType::Int, "3"},
        {"DIMTOFL", 172, VarType::Int, "1"},     {"DIMSAH", 173, VarType::Int, "0"},
        {"DIMTIX", 174, VarType::Int, "0"},      {"DIMSOXD", 175, VarType::Int, "0"},
        {"DIMCLRD", 176, VarType::Int, "0"},     {"DIMCLRE", 177, VarType::Int, "0"},
        {"DIMCLRT", 178, VarType::Int, "0"},     {"DIMADEC", 179, VarType::Int, "0"},
        {"DIMUNIT", 270, VarType::Int, "2"},     {"DIMDEC", 271, VarType::Int, "2"},
        {"DIMTDEC", 272, VarType::Int, "2"},     {"DIMALTU", 273, VarType::Int, "2"},
        {"DIMALTTD", 274, VarType::Int, "3"},    {"DIMAUNIT", 275, VarType::Int, "0"},
        {"DIMFRAC", 276, VarType::Int, "0"},     {"DIMLUNIT", 277, VarType::Int, "2"},
        {"DIMDSEP", 278, VarType::Int, "44"},    {"DIMTMOVE", 279, VarType::Int, "0"},
        {"DIMJUST", 280, VarType::Int, "0"},     {"DIMSD1", 281, VarType::Int, "0"},
        {"DIMSD2", 282, VarType::Int, "0"},      {"DIMTOLJ", 283, VarType::Int, "0"},
        {"DIMTZIN", 284, VarType::Int, "8"},     {"DIMALTZ", 285, VarType::Int, "0"},
        {"DIMALTTZ", 286, VarType::Int, "0"},    {"DIMFIT", 287, VarType::Int, "3"},
        {"DIMUPT", 288, VarType::Int, "0"},      {"DIMATFIT", 289, VarType::Int, "3"},
        {"DIMTXSTY", 340, VarType::Style, "Standard"},
        {"DIMLDRBLK", 341, VarType::Block, ""},  {"DIMBLK", 342, VarType::Block, ""},
        {"DIMBLK1", 343, VarType::Block, ""},    {"DIMBLK2", 344, VarType::Block, ""},
        {"DIMLWD", 371, VarType::Int, "-2"},     {"DIMLWE", 372, VarType::Int, "-2"},
    };
    return vars;
}

// The lookup ignores case and surrounding blanks, so " dimasz " finds the DIMASZ row with code 41.
// An unknown name gives nullptr, which DimOverrideCommand reports before asking again.
const DimVar *FindDimVar(const std::string &name) {
    std::string u = UpperAscii(Trim(name));
    for (const DimVar &v : DimVars())
        if (u == v.name) return &v;
    return nullptr;
}

// The value the variable has now: the host's variable when it has one,
// else the current dimension style's, else the standard value.
std::string CurrentValue(const DimVar &v) {
    Host &h = Host::Get();
    // A host system variable of the same name wins and is formatted by the host. The style record
    // is read only when the host has no such variable.
    if (SysVars::Find(v.name)) return h.vars.Format(v.name);
    Group style;
    h.GetVar("DIMSTYLE", &style);
    // The style named by DIMSTYLE is looked up among the DIMSTYLE records. A null record falls
    // through to the table default below.
    const DbObject *rec = h.Db().Get(h.Db().FindRecord("DIMSTYLE", style.TextString()));
    // Style and Block rows are skipped here, so for them the prompt shows the table default rather
    // than anything read from the style record.
    if (rec && v.type != VarType::Style && v.type != VarType::Block)
        if (const Group *g = FindGroup(rec->groups, v.code)) {
            char buf[64];
            // Reals print with four decimals, so 2.5 shows as "2.5000". String groups are returned
            // as they stand, and any other kind prints as a whole number.
            if (g->kind == ValueKind::Real) std::snprintf(buf, sizeof buf, "%.4f", g->real);
            else if (g->kind == ValueKind::String) return g->TextString();
            else std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(g->integer));
            return buf;
        }
    return v.deflt;
}

// The extended-data group that holds a value of `v`; false when the text
// is no value of the variable.
bool ParseValue(const DimVar &v, const std::string &raw, Group *out) {
    Database &db = Host::Get().Db();
    std::string text = Trim(raw);
    std::string u = UpperAscii(text);
    switch (v.type) {
    // Integer variables accept ON (1), OFF (0) or a whole number from -32768 to 32767. "3" passes.
    // "3.5" fails the floor check, "40000" fails the range check and "3x" fails because end is
    // left on the x.
    case VarType::Int: {
        long n;
        if (u == "ON") n = 1;
        else if (u == "OFF") n = 0;
        else {
            char *end = nullptr;
            double d = std::strtod(text.c_str(), &end);
            if (text.empty() || *end || !std::isfinite(d) || d != std::floor(d) || d < -32768 || d > 32767) return false;
            n = long(d);
        }
        *out = Group::Int(1070, n);
        return true;
    }
    case VarType::Real: {
        char *end = nullptr;
        double d = std::strtod(text.c_str(), &end);
        // Any finite number is accepted, negatives included. Trailing characters and text that
        // parses to infinity or NaN are rejected.
        if (text.empty() || *end || !std::isfinite(d)) return false;
        *out = Group::Real(1040, d);
        return true;
    }
    case VarType::Text:
        *out = Group::Str(1000, text == "." ? std::string() : text);
        return true;
    case VarType::Style: {
        // The text style must exist as a STYLE record. The override stores that record's handle in
        // hex, not its name.
        ObjectId style = db.FindRecord("STYLE", text);
        if (!style) return false;
        *out = Group::Hnd(1005, HandleToHex(db.Get(style)->handle));
        return true;
    }
    case VarType::Block: {
        // An empty answer or "." means no block and is stored as handle "0". Any other name must
        // match a block, or the value is rejected.
        if (text.empty() || text == ".") {
            *out = Group::Hnd(1005, "0");
            return true;
        }
        ObjectId block = db.BlockByName(text);
        if (!block) return false;
        *out = Group::Hnd(1005, HandleToHex(db.Get(block)->handle));
        return true;
    }
    }
    // Every enumerator returns inside the switch, so only a value outside the enum reaches this
    // line.
    return false;
}

// Extended data split by application: each part starts with its 1001 group.
std::vector<GroupList> SplitByApplication(const GroupList &xdata) {
    std::vector<GroupList> parts;
    for (const Group &g : xdata) {
        // Groups before the first 1001 still start a part of their own, so the parts joined in
        // order give back the input unchanged.
        if (g.code == 1001 || parts.empty()) parts.emplace_back();
        parts.back().push_back(g);
    }
    return parts;
}

// One variable's change: code is the dimension-style group code, and value is the extended-data
// group (1070, 1040, 1000 or 1005) that follows it.
struct Override {
    int code;
    Group value;
};

// Reads the DSTYLE block of ACAD's data: [begin, end) of the block (1000
// DSTYLE .. 1002 }) and its pairs. False when there is none.
bool FindDStyle(const GroupList &acad, size_t *begin, size_t *end, std::vector<Override> *pairs) {
    // The scan starts at 1 because index 0 holds the part's 1001 application name. The i + 1 bound
    // lets the "{" check read the next group.
    for (size_t i = 1; i + 1 < acad.size(); ++i) {
        if (acad[i].code != 1000 || UpperAscii(acad[i].TextString()) != "DSTYLE") continue;
        if (acad[i + 1].code != 1002 || acad[i + 1].Text() != "{") continue;
        size_t j = i + 2;
        pairs->clear();
        // Inside the braces, a 1070 followed by any group other than a 1002 is taken as a pair;
        // any other group is stepped over singly. For example, 1070 41 followed by 1040 5.0 yields
        // the pair {41, 1040 5.0}.
        while (j < acad.size() && !(acad[j].code == 1002 && acad[j].Text() == "}")) {
            if (acad[j].code == 1070 && j + 1 < acad.size() && acad[j + 1].code != 1002) {
                pairs->push_back({int(acad[j].integer), acad[j + 1]});
                j += 2;
            } else {
                ++j;
            }
        }
        *begin = i;
        *end = j < acad.size() ? j + 1 : j;
        return true;
    }
    return false;
}

// The entity's extended data with the overrides merged in (or, with
// `clear`, taken out).
GroupList MergeOverrides(const GroupList &xdata, const std::vector<Override> &changes, bool clear) {
    std::vector<GroupList> parts = SplitByApplication(xdata);
    GroupList *acad = nullptr;
    for (GroupList &p : parts)
        if (!p.empty() && p[0].code == 1001 && UpperAscii(p[0].TextString()) == "ACAD") acad = &p;
    if (!acad) {
        // Clearing a dimension that has no ACAD data returns its extended data untouched.
        if (clear) return xdata;
        // A new part holding only 1001 ACAD is added here. If nothing is inserted into it, the
        // filter at the end drops it again.
        parts.push_back({Group::Str(1001, "ACAD")});
        acad = &parts.back();
    }
    // begin and end default to the size of the part, so that when no DSTYLE block exists the
    // insert below appends at the end.
    size_t begin = acad->size(), end = acad->size();
    std::vector<Override> pairs;
    bool had = FindDStyle(*acad, &begin, &end, &pairs);
    if (clear) {
        pairs.clear();
    } else {
        // A change overwrites the value of the existing pair with the same code, or else is
        // appended. Old pairs keep their order and new variables go last: pairs {41, 77} with
        // changes {77, 140} give {41, 77 with the new value, 140}.
        for (const Override &c : changes) {
            bool replaced = false;
            for (Override &p : pairs)
                if (p.code == c.code) {
                    p.value = c.value;
                    replaced = true;
                }
            if (!replaced) pairs.push_back(c);
        }
    }
    GroupList block;
    // With no pairs left the block stays empty, so the old DSTYLE block is removed and nothing is
    // put back in its place.
    if (!pairs.empty()) {
        block.push_back(Group::Str(1000, "DSTYLE"));
        block.push_back(Group::Str(1002, "{"));
        for (const Override &p : pairs) {
            block.push_back(Group::Int(1070, p.code));
            block.push_back(p.value);
        }
        block.push_back(Group::Str(1002, "}"));
    }
    // The old block is erased before the insert, so begin still marks where that block started.
    if (had) acad->erase(acad->begin() + long(begin), acad->begin() + long(end));
    acad->insert(acad->begin() + long(had ? begin : acad->size()), block.begin(), block.end());
    GroupList out;
    for (const GroupList &p : parts) {
        // An ACAD part that is down to its 1001 name alone is left out, so clearing the last
        // override also drops the application entry.
        if (p.size() == 1 && p[0].code == 1001 && UpperAscii(p[0].TextString()) == "ACAD") continue;   // nothing left
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

bool TakesOverrides(const std::string &type) {
    // Leaders and tolerances take DSTYLE overrides too, alongside the dimension types.
    return IsDimension(type) || type == "LEADER" || type == "TOLERANCE";
}

// Dimensions among the chosen objects, those on locked layers left out.
bool SelectDimensions(CommandRun &run, std::vector<ObjectId> *dims) {
    Database &db = Host::Get().Db();
    std::vector<ObjectId> ids;
    // A false from Objects (a cancelled selection) ends the command. An empty selection still
    // returns true and leads to no change.
    if (!run.Objects(&ids)) return false;
    int locked = 0;
    for (ObjectId id : ids) {
        const DbObject *o = db.Get(id);
        // Missing, erased and non-dimension objects are dropped without a message. Only dimensions
        // on locked layers are counted.
        if (!o || o->erased || !TakesOverrides(o->type)) continue;
        if (IsLayerLockedId(id)) {
            ++locked;
            continue;
        }
        dims->push_back(id);
    }
    // For example, two locked dimensions print "2 were on a locked layer."
    if (locked) run.Print("\n" + std::to_string(locked) + (locked == 1 ? " was" : " were") + " on a locked layer.");
    return true;
}

void Apply(const std::vector<ObjectId> &dims, const std::vector<Override> &changes, bool clear) {
    Database &db = Host::Get().Db();
    // The ACAD application name is registered before any ACAD extended data is written. Clearing
    // writes none, so it skips this step.
    if (!clear) db.RegisterApp("ACAD");
    for (ObjectId id : dims) {
        const DbObject *o = db.Get(id);
        GroupList x = MergeOverrides(o->xdata, changes, clear);
        // SetXData is called only when the merged data differs, so a dimension that is already up
        // to date is not written.
        if (!(x == o->xdata)) db.SetXData(id, std::move(x));
    }
}

void DimOverrideCommand(CommandRun &run) {
    std::vector<Override> changes;
    for (;;) {
        std::string name;
        // A cancelled prompt ends the command with nothing applied, even if values were already
        // entered.
        if (!run.Text("\nEnter dimension variable name to override or [Clear overrides]: ", &name)) return;
        name = Trim(name);
        if (name.empty()) break;
        // The Clear option is matched only while no change has been entered. After that, a typed
        // "Clear" is looked up as a variable name.
        if (changes.empty() && cmd::MatchOption(name, {{"CLEAR", 1}}) == 0) {
            std::vector<ObjectId> dims;
            if (!SelectDimensions(run, &dims)) return;
            // Clear selects objects and removes their overrides at once, without the value loop.
            Apply(dims, {}, true);
            return;
        }
        const DimVar *v = FindDimVar(name);
        if (!v) {
            run.Print("\nUnknown dimension variable \"" + name + "\".");
            continue;
        }
        for (;;) {
            std::string value;
            // The default shown is CurrentValue, the host or style value, not any override already
            // on the chosen dimensions.
            if (!run.Text("\nEnter new value for dimension variable <" + CurrentValue(*v) + ">: ", &value)) return;
            if (Trim(value).empty()) break;   // keeps the variable as it is
            Group g;
            if (ParseValue(*v, value, &g)) {
                // A variable entered twice in one run keeps only its last value, in the position
                // of its first entry.
                bool replaced = false;
                for (Override &c : changes)
                    if (c.code == v->code) {
                        c.value = g;
                        replaced = true;
                    }
                if (!replaced) changes.push_back({v->code, g});
                break;
            }
            // A rejected value prints a message and asks for the same variable again.
            run.Print("\nInvalid value for " + std::string(v->name) + ".");
        }
    }
    // Pressing Enter before any valid change ends the command without asking for objects.
    if (changes.empty()) return;
    std::vector<ObjectId> dims;
    if (!SelectDimensions(run, &dims)) return;
    Apply(dims, changes, false);
}

}  // namespace

static void RegisterDimOverrideCommand() {
    // All three command names run the same function.
    HostCommands::Get().Register({"DIMOVERRIDE", "DIMOVER", "-DIMOVERRIDE"}, DimOverrideCommand);
}

// A static object built when this translation unit is initialized, with the registration function
// as its argument.
static CommandRegistrar registrar(RegisterDimOverrideCommand);

}  // namespace torvel
