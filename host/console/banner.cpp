/*
 * Builds the text the console prints when it starts: a line with the version and plug-in, a
 * summary of the drawing counted from the database, then usage hints. StartBanner calls
 * DrawingSummary, which walks the space entities and then the object ids.
 */
#include "console/banner.h"

#ifndef TORVEL_VERSION
#define TORVEL_VERSION "dev"
#endif

namespace torvel {

namespace {

// Joins the number with the singular or plural noun: Plural(1, "layer", "layers") gives "1 layer",
// and Plural(0, ...) gives "0 layers".
std::string Plural(size_t n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string DrawingSummary(const Database &db, const std::string &drawingPath) {
    size_t model = 0, paper = 0;
    db.ForEachSpaceEntity([&](const DbObject &o) {
        // parts of a complex object (attributes, vertices) count with it
        if (db.Get(o.owner) && o.owner != o.block) return;
        (o.block == db.PaperSpace() ? paper : model)++;
    });
    size_t layers = 0, layouts = 0;
    if (const SymbolTable *t = db.Table("LAYER")) layers = t->records.size();
    // Object ids are walked from 1 up to ObjectCount inclusive. Ids with no object, or with an
    // erased one, are skipped, so only live LAYOUT objects are counted.
    for (ObjectId id = 1; id <= db.ObjectCount(); ++id) {
        const DbObject *o = db.Get(id);
        if (o && !o->erased && o->type == "LAYOUT") ++layouts;
    }
    return "Drawing: " + (drawingPath.empty() ? std::string("built-in sample") : drawingPath) + "\n  " +
           Plural(model, "object", "objects") + " in model space, " + std::to_string(paper) + " in paper space; " +
           Plural(layers, "layer", "layers") + "; " + Plural(layouts, "layout", "layouts");
}

std::string StartBanner(const Database &db, const std::string &drawingPath, const std::string &plugin,
                        int pluginCommands) {
    // TORVEL_VERSION must be a string literal, because it is joined to "torvel " at compile time.
    std::string out = "torvel " TORVEL_VERSION;
    if (!plugin.empty())
        out += ", plug-in " + plugin + " (" + Plural(size_t(pluginCommands), "command", "commands") + ")";
    else
        out += ", no plug-in";
    out += "\n" + DrawingSummary(db, drawingPath);
    out += "\nType HELP (or ?) for the commands, HELP NAME for one command's prompts; LIST shows objects,"
           "\nEXPORT FILE.svg or FILE.png a picture of the drawing. Ctrl-D ends the session.";
    return out;
}

}  // namespace torvel
