// System variables: a fixed table of names, types, defaults and flags. Values
// of variables that drawings keep are read from and written to the header.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "database/group.h"

namespace torvel {

class Database;

// A variable's value is one Group whose code is the API value type
// (RTSHORT, RTREAL, RTSTR, RTPOINT, RT3DPOINT, RTLONG).
struct SysVarDef {
    const char *name;      // upper case
    int type;              // RTSHORT ...
    const char *deflt;     // default as text ("1", "0.5", "0,0,0", "BYLAYER")
    bool readOnly;
    bool inDrawing;        // kept in the drawing's header as $NAME
};

class SysVars {
public:
    SysVars();
    static const std::vector<SysVarDef> &Table();
    static const SysVarDef *Find(const std::string &name);  // case-insensitive

    bool Get(const std::string &name, Group *value) const;
    // Sets a value of the variable's own type (integers and reals convert
    // between each other); false when unknown, read-only or of another type.
    enum class SetResult { Ok, Unknown, ReadOnly, BadType, BadValue };
    SetResult Set(const std::string &name, const Group &value, bool force = false);
    // Parses typed text ("1", "WALLS", "2,3") for the variable's type.
    SetResult SetFromText(const std::string &name, const std::string &text);
    std::string Format(const std::string &name) const;

    void LoadFromHeader(const Database &db);
    void StoreToHeader(Database &db) const;

private:
    std::map<std::string, Group> values_;
};

Group DefaultValue(const SysVarDef &def);

}  // namespace torvel
