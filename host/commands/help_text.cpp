#include "commands/help_text.h"

#include "database/group.h"

namespace torvel {

const std::vector<HelpEntry> &HostCommandHelp() {
    static const std::vector<HelpEntry> entries = {
        {{"HELP", "?"}, "list the commands, or show one command's prompts",
         "Command name for its prompts, or Enter for the list: NAME"},
        {{"LIST", "LI", "LS"}, "list the properties of the selected objects",
         "Select objects: (objects; Enter ends)"},
        {{"EXPORT"}, "save a picture of the current space as SVG or PNG",
         "File name (.svg or .png): FILE (the rest of the line, spaces included)"},
        {{"SETVAR"}, "show or change a system variable (typing the variable's name does the same)",
         "Enter variable name or [?]: NAME\nEnter new value for NAME <current>: VALUE"},
        {{"-LAYER", "LAYER"}, "create layers and set their state, colour, linetype and plotting",
         "Enter an option [?/Make/Set/New/Rename/ON/OFF/Color/Ltype/Freeze/Thaw/LOck/Unlock/Plot]:\n"
         "then the layer names (a comma-separated list, wildcards allowed); Enter ends the command"},
        {{"VPLAYER", "-VPLAYER"}, "freeze or thaw layers in paper-space viewports",
         "Enter an option [?/Freeze/Thaw/Reset]: then layer names, then [All/Select/Current/eXcept current]"},
        {{"UNDO", "U"}, "undo commands, or mark and group them",
         "Enter the number of operations to undo or [BEgin/End/Mark/Back] <1>:"},
        {{"REDO"}, "redo what the last UNDO undid", ""},
        {{"ERASE"}, "erase objects", "Select objects:"},
        {{"SAVE", "QSAVE"}, "save the drawing to its file (the file replaced is kept as NAME.bak)",
         "Save drawing as: FILE, only when the drawing has no file yet"},
        {{"SAVEAS"}, "save the drawing as a DXF file (a file replaced is kept as NAME.bak)",
         "Save drawing as <current>: FILE (the rest of the line, spaces included)"},
        {{"OPEN"}, "open another drawing in place of this one",
         "Save changes to NAME? [Yes/No/Cancel] <Yes>: (at a terminal, when the drawing changed)\n"
         "Enter name of drawing to open: FILE (the rest of the line, spaces included)"},
        {{"CLOSE"}, "close the drawing and go on with a new empty one",
         "Save changes to NAME? [Yes/No/Cancel] <Yes>: (at a terminal, when the drawing changed)"},
        {{"QUIT", "EXIT"}, "end the session (Ctrl-D does the same)",
         "Save changes to NAME? [Yes/No/Cancel] <Yes>: (at a terminal, when the drawing changed)"},
        {{"CHPROP", "-CHPROP"}, "change the colour, layer, linetype, scale, lineweight or thickness of objects",
         "Select objects:\nEnter property to change [Color/LAyer/LType/ltScale/LWeight/Thickness]: then its value"},
        {{"COPY"}, "copy objects", "Select objects:\nSpecify base point: \nSpecify second point:"},
        {{"MOVE"}, "move objects", "Select objects:\nSpecify base point: \nSpecify second point:"},
        {{"SELECT"}, "select objects for the next command", "Select objects:"},
        {{"-INSERT", "INSERT"}, "insert a block",
         "Enter block name or [?]: \nSpecify insertion point or [Basepoint/Scale/X/Y/Z/Rotate]: \n"
         "then the scale factors, the rotation and the attribute values (each the rest of the line)"},
        {{"TRIM"}, "trim objects at cutting edges", "Select cutting edges: \nSelect object to trim:"},
        {{"EXTEND"}, "extend objects to boundary edges", "Select boundary edges: \nSelect object to extend:"},
        {{"PLINE"}, "draw a polyline", "Specify start point: \nSpecify next point or [Arc/Close/Width ...]:"},
        {{"LINE"}, "draw lines", "Specify first point: \nSpecify next point or [Undo]: (Enter ends)"},
        {{"PURGE", "-PURGE"}, "remove unused blocks, layers, linetypes and applications",
         "Enter type of unused objects to purge [Blocks/LAyers/LTypes/Regapps/All]: \n"
         "Enter name(s) to purge <*>: \nVerify each name to be purged? [Yes/No/All] <Yes>:"},
        {{"EXPLODE"}, "break blocks, polylines and dimensions into their parts", "Select objects:"},
        {{"UCS"}, "set the user coordinate system", "Enter an option [...] <World>:"},
        {{"ZOOM"}, "change the view", "Specify corner of window, enter a scale factor (nX) or [All/Extents/...]:"},
        {{"MSPACE", "MS"}, "work in model space through a viewport", ""},
        {{"PSPACE", "PS"}, "work in paper space", ""},
        {{"DIMOVERRIDE", "DIMOVER", "-DIMOVERRIDE"}, "override dimension variables of chosen dimensions",
         "Enter dimension variable name to override or [Clear overrides]: \nEnter new value for dimension variable:"},
    };
    return entries;
}

// The plug-in's commands: what each is for and what it asks.
static const std::vector<HelpEntry> &PluginHelp() {
    static const std::vector<HelpEntry> entries = {
        {{"lman"}, "layer state manager (dialog)", "Opens the layer states dialog."},
        {{"-lman"}, "layer state manager on the command line",
         "Options: list, save, restore, edit, rename, delete, import and export layer states."},
        {{"laymch"}, "change chosen objects to the layer of a target object or a typed layer",
         "Select objects to change, then pick an object on the target layer or type its name."},
        {{"laycur"}, "change chosen objects to the current layer", "Select objects to change."},
        {{"layiso"}, "isolate the layers of chosen objects", "Select objects on the layers to keep; option: settings."},
        {{"layoff"}, "turn off the layer of each picked object", "Pick objects; options: settings, undo."},
        {{"layfrz"}, "freeze the layer of each picked object", "Pick objects; options: settings, undo."},
        {{"laylck"}, "lock the layer of a picked object", "Pick an object on the layer."},
        {{"layulk"}, "unlock the layer of a picked object", "Pick an object on the layer."},
        {{"laymrg"}, "merge layers into a target layer",
         "Pick objects on (or name) the layers to merge, then the target layer; confirm."},
        {{"laydel"}, "delete layers with everything on them", "Pick objects on (or name) the layers; confirm."},
        {{"layon"}, "turn all layers on", ""},
        {{"laythw"}, "thaw all layers", ""},
        {{"xlist"}, "list the properties of an object nested in a block, in a dialog", "Pick a nested object."},
        {{"-xlist"}, "list the properties of an object nested in a block", "Pick a nested object."},
        {{"ncopy"}, "copy objects nested in blocks", "Pick nested objects, then the displacement."},
        {{"btrim"}, "trim to objects nested in blocks", "Pick the nested cutting edges, then the objects to trim."},
        {{"bextend"}, "extend to objects nested in blocks", "Pick the nested boundary edges, then the objects to extend."},
        {{"gatte"}, "change one attribute in every insertion of a block",
         "Pick a block or give its name, the attribute tag and the new value."},
        {{"burst"}, "explode block insertions, keeping attribute values as text", "Select block insertions."},
        {{"textfit"}, "stretch or compress a text between new end points", "Pick a text, then its new end point."},
        {{"txtexp"}, "explode text into geometry", "Select texts."},
        {{"getsel"}, "select objects by the layer and type of an example object",
         "Pick an object for the layer, then one for the type."},
        {{"exp"}, "select every object except the previous selection set", ""},
        {{"exc"}, "select every object except those in or crossing a window", "Two corners of the window."},
        {{"exw"}, "select every object except those inside a window", "Two corners of the window."},
        {{"exf"}, "select every object except those crossed by a fence", "The fence points; Enter ends."},
        {{"excp"}, "select every object except those in or crossing a polygon", "The polygon's points; Enter ends."},
        {{"exwp"}, "select every object except those inside a polygon", "The polygon's points; Enter ends."},
        {{"revcloud"}, "draw a revision cloud", "Points of the cloud, or an object to turn into one; options: arc length, style."},
        {{"xdata"}, "attach extended data to an object", "Pick an object, name the application, then the values by type."},
        {{"xdlist"}, "list an object's extended data", "Pick an object; optionally an application name."},
        {{"find"}, "find and replace text", "Opens the find and replace dialog."},
        {{"Gallery"}, "block library browser", "Opens the library dialog."},
        {{"test"}, "draw two connected lines through three picked points", "Three points."},
        {{"chent"}, "move chosen objects to a named layer, creating it if missing", "Select objects, then the layer name."},
        {{"chents"}, "copy chosen objects in place and move the chosen ones to a named layer",
         "Select objects, then the layer name."},
        {{"vb"}, "lock the layer of a picked object", "Pick an object on the layer."},
        {{"bv"}, "unlock the layer of a picked object", "Pick an object on the layer."},
        {{"closelayer"}, "make a named layer current and on, turning off the previous current layer", "The layer name."},
        {{"ac"}, "set the linear scale factor of chosen dimensions", "Select dimensions, then the scale factor."},
        {{"init"}, "create a standard set of layers", ""},
        {{"ccc"}, "change the linetype scale of chosen objects", "Select objects, then the linetype scale."},
        {{"cd"}, "apply a tolerance preset to chosen dimensions", "Select dimensions, then the preset."},
        {{"onlayer"}, "thaw a named layer and make it current", "The layer name."},
        {{"dc"}, "draw centre lines on circles, arcs and rectangles", "Select circles, arcs or rectangles."},
        {{"ddc"}, "annotate a chamfer line with its size", "Pick the chamfer line, then where the note goes."},
    };
    return entries;
}

const HelpEntry *FindPluginHelp(const std::string &name) {
    std::string n = UpperAscii(name);
    for (const HelpEntry &e : PluginHelp())
        if (UpperAscii(e.names[0]) == n) return &e;
    return nullptr;
}

}  // namespace torvel
