/*
 * Holds the two fixed tables HELP reads: one for the host's commands and one for the plug-in's
 * commands. Each table is a function-local static vector, built on the first call and returned by
 * reference, so its entries stay at the same address for the rest of the run and FindPluginHelp
 * can hand out pointers into it. A table does not decide what HELP lists: an entry is shown only
 * when a registered command or a defined plug-in function answers to one of its names. An entry
 * for a command that is not loaded is simply never reached. Prompt texts are UTF-8, and HELP
 * recodes the plug-in prompts to the drawing's code page before printing them.
 */
#include "commands/help_text.h"

#include "database/group.h"

namespace torvel {

// HELP finds a host entry through any of its names after canonicalisation. ShowOne shows the entry
// under names[0] and prints the other names after "Also typed as". ListAll walks this table in
// order, so the order here is the order of the list. An empty prompts string makes ShowOne print
// the purpose alone. A registered command with no entry here still appears: ListAll shows it as
// "(host command)" and ShowOne as "a host command without a description". Each "\n" starts a new
// printed line, and the text is printed as written, without recoding.
const std::vector<HelpEntry> &HostCommandHelp() {
    // A function-local static is built once, on the first call. Since C++11 that first build is
    // synchronised, so concurrent first calls still see a single finished table.
    static const std::vector<HelpEntry> entries = {
        {{"HELP", "?"}, "list the commands, or show one command's prompts",
         "HELP alone lists the commands; HELP NAME (on the same line) shows NAME's prompts"},
        {{"LIST", "LI", "LS"}, "list the properties of the selected objects",
         "Select objects: (objects; Enter ends)"},
        {{"EXPORT"}, "save a picture of what the view shows (or of the whole space) as SVG or PNG",
         "File name (.svg or .png) [Extents]: FILE (the rest of the line, spaces included)\n"
         "draws what the view shows (the drawing's own view, or the last ZOOM);\n"
         "FILE extents draws the whole current space"},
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
    // Returned by reference: callers iterate the static table and never copy it.
    return entries;
}

// The plug-in's commands: what each is for and what it asks, starting with
// the first prompt as the command shows it ("<...>" a default that changes).
// The drafting shortcuts speak GBK.
static const std::vector<HelpEntry> &PluginHelp() {
    // Each plug-in entry carries only one name: the typed command, which is the function name
    // without "C:". FindPluginHelp matches it case-insensitively, so "Gallery" answers to
    // "GALLERY" or "gallery". HELP reaches an entry only through PluginCommandNames, so entries
    // for functions the loaded plug-in did not define are never shown. A defined command with no
    // entry is listed as "(plug-in command)" and described as "no description". The non-ASCII
    // prompt texts are UTF-8 here, and ShowOne recodes them to the drawing's code page before
    // printing.
    static const std::vector<HelpEntry> entries = {
        {{"lman"}, "layer state manager (dialog)",
         "Opens the layer states dialog (Dialog action: ? lists what it takes). From a script, or with\n"
         "CMDDIA 0, it asks as -lman does:\n"
         "輸入圖層狀態選項 [?/輸入(I)/輸出(E)/保存(S)/恢復(R)/刪除(D)/重命名(N)]: "},
        {{"-lman"}, "layer state manager on the command line",
         "輸入圖層狀態選項 [?/輸入(I)/輸出(E)/保存(S)/恢復(R)/刪除(D)/重命名(N)]: \n"
         "list (?), import (I) or export (E) a .lay file, save (S), restore (R), delete (D) or rename (N)\n"
         "a layer state; each option then asks for the state's name."},
        {{"laymch"}, "change chosen objects to the layer of a target object or a typed layer",
         "Select objects: the objects to change (Enter ends)\n"
         "then pick an object on the target layer, or type N for the layer's name."},
        {{"laycur"}, "change chosen objects to the current layer",
         "Select objects: the objects to change (Enter ends)."},
        {{"layiso"}, "isolate the layers of chosen objects",
         "Select objects: objects on the layers to keep (Enter ends); the other layers are turned off."},
        {{"layoff"}, "turn off the layer of each picked object",
         "選擇要關閉圖層中的對象或 [選項(O)/放棄(U)]: \n"
         "pick objects one at a time, each turning its layer off; O for the settings, U undoes the last,\n"
         "Enter ends."},
        {{"layfrz"}, "freeze the layer of each picked object",
         "選擇要凍結圖層中的對象進行凍結或 [選項(O)/放棄(U)]: \n"
         "pick objects one at a time, each freezing its layer; O for the settings, U undoes the last,\n"
         "Enter ends."},
        {{"laylck"}, "lock the layer of a picked object", "選擇要鎖定圖層中的對象: pick an object on the layer."},
        {{"layulk"}, "unlock the layer of a picked object", "選擇要解鎖圖層中的對象: pick an object on the layer."},
        {{"laymrg"}, "merge layers into a target layer",
         "選擇要合并圖層上的對象或 [鍵入(T)/放棄(U)]: \n"
         "pick objects on the layers to merge (T types a layer's name, U drops the last, Enter ends),\n"
         "then an object on the target layer (or T and its name), then confirm."},
        {{"laydel"}, "delete layers with everything on them",
         "選擇要刪除圖層上的對象或 [鍵入(T)/放棄(U)]: \n"
         "pick objects on the layers to delete (T types a layer's name, U drops the last, Enter ends),\n"
         "then confirm."},
        {{"layon"}, "turn all layers on", "Asks nothing: every layer is turned on."},
        {{"laythw"}, "thaw all layers", "Asks nothing: every layer is thawed."},
        {{"xlist"}, "list the properties of an object nested in a block, in a dialog",
         "選擇要列表顯示的嵌套外部參照或塊對象: pick a nested object; a dialog shows its properties."},
        {{"-xlist"}, "list the properties of an object nested in a block",
         "選擇要列表顯示的嵌套外部參照或塊對象: pick a nested object; its properties are listed."},
        {{"ncopy"}, "copy objects nested in blocks",
         "選擇要復制的嵌套對象: pick nested objects (Enter ends), then the base point and the second point."},
        {{"btrim"}, "trim to objects nested in blocks",
         "選擇剪切邊界: pick the nested cutting edges, then the objects to trim."},
        {{"bextend"}, "extend to objects nested in blocks",
         "選擇延伸邊界: pick the nested boundary edges, then the objects to extend."},
        {{"gatte"}, "change one attribute in every insertion of a block",
         "選擇塊或屬性 [塊名稱(B)]: pick a block (or B and its name), then the attribute tag and the new value."},
        {{"burst"}, "explode block insertions, keeping attribute values as text",
         "Select objects: the block insertions (Enter ends)."},
        {{"textfit"}, "stretch or compress a text between new end points",
         "選擇要拉伸和收縮的文字: pick a text, then its new start and end points."},
        {{"txtexp"}, "explode text into geometry", "Select objects: the texts (Enter ends)."},
        {{"getsel"}, "select objects by the layer and type of an example object",
         "在原圖層中選擇一個對象 <*>: pick an object for the layer (Enter: any layer),\n"
         "then one for the type; the objects that match are selected."},
        {{"exp"}, "select every object except the previous selection set",
         "Asks nothing: the selection becomes every object except the previous selection."},
        {{"exc"}, "select every object except those in or crossing a window",
         "指定第一個角點: then the opposite corner of the window."},
        {{"exw"}, "select every object except those inside a window",
         "指定第一個角點: then the opposite corner of the window."},
        {{"exf"}, "select every object except those crossed by a fence",
         "指定第一個欄選點: then the next fence points; Enter ends."},
        {{"excp"}, "select every object except those in or crossing a polygon",
         "指定第一個多邊形點: then the polygon's next points; Enter ends."},
        {{"exwp"}, "select every object except those inside a polygon",
         "指定第一個多邊形點: then the polygon's next points; Enter ends."},
        {{"revcloud"}, "draw a revision cloud",
         "指定云線的起點或 [退出(X)/選項(O)] <退出>: \n"
         "the start point (O: arc length and style in a dialog; X or Enter: exit); then guide the cursor\n"
         "along the cloud with move X,Y lines: the cloud closes when the cursor comes back to its start,\n"
         "and Enter (or rbutton) ends an open cloud."},
        {{"xdata"}, "attach extended data to an object",
         "Select object: pick an object, name the application, then the values by type."},
        {{"xdlist"}, "list an object's extended data",
         "Select object: pick an object; optionally an application name."},
        {{"find"}, "find and replace text",
         "Opens the find and replace dialog: Dialog action: (? lists the actions and the controls)."},
        {{"Gallery"}, "block library browser",
         "Opens the library dialog: Dialog action: (? lists the actions and the controls)."},
        {{"test"}, "draw two connected lines through three picked points",
         "first point: then the second and the third point."},
        {{"chent"}, "move chosen objects to a named layer, creating it if missing",
         "Select objects: the objects (Enter ends), then 新層: the layer's name."},
        {{"chents"}, "copy chosen objects in place and move the chosen ones to a named layer",
         "Select objects: the objects (Enter ends), then 新層: the layer's name."},
        {{"vb"}, "lock the layer of a picked object",
         "選擇要所在圖層要關閉的實體 pick an object on the layer."},
        {{"bv"}, "unlock the layer of a picked object",
         "選擇要所在圖層要打開的實體 pick an object on the layer."},
        {{"closelayer"}, "make a named layer current and on, turning off the previous current layer",
         "要打開的圖層: the layer's name (* turns every layer on)."},
        {{"ac"}, "set the linear scale factor of chosen dimensions",
         "請輸入dimlfac的係數<current>: the linear scale factor (DIMLFAC) first,\n"
         "then Select objects: the dimensions it is applied to (Enter ends)."},
        {{"init"}, "create a standard set of layers",
         "Asks nothing: makes the layers 2, CENTER, CON and DIM with their colours and linetypes."},
        {{"ccc"}, "change the linetype scale of chosen objects",
         "選擇要進行線型比例修改的實體: Select objects: objects on the layers CENTER and CON (Enter ends),\n"
         "then 請輸入線段數<3>: the number of dashes each object shows; its linetype scale is set to fit."},
        {{"cd"}, "apply a tolerance preset to chosen dimensions",
         "Shows the tolerance types A, B, C, then 請輸入上差 A /B /C <0.01>: a type's letter, or the upper\n"
         "deviation followed by 請輸入下差<0.0>: the lower one; then 請選擇標註: Select objects: the\n"
         "dimensions (Enter ends)."},
        {{"onlayer"}, "thaw a named layer and make it current", "要解凍的圖層: the layer's name (* thaws every layer)."},
        {{"dc"}, "draw centre lines on circles, arcs and rectangles",
         "Select objects: the circles, arcs or rectangles (Enter ends)."},
        {{"ddc"}, "annotate a chamfer line with its size",
         "請選擇倒角線: pick the chamfer line, then 點取第二點: where the note goes, then the chamfer value\n"
         "(A for the angle)."},
    };
    // Returned by reference, like the host table. The entries live as long as the program, which
    // is what lets FindPluginHelp return pointers into them.
    return entries;
}

// Searches the table in order and returns the first entry whose main name matches, so a later
// entry with the same name would never be found. Only names[0] is compared, and no
// canonicalisation is applied, unlike the host table. The result is null when no entry matches.
// Both callers in HELP then fall back to "(plug-in command)" or "no description".
const HelpEntry *FindPluginHelp(const std::string &name) {
    std::string n = UpperAscii(name);
    // Both sides go through UpperAscii, so only ASCII letters fold case. A typed "LAYMCH" finds
    // "laymch", while the non-ASCII bytes of a name must match exactly.
    for (const HelpEntry &e : PluginHelp())
        if (UpperAscii(e.names[0]) == n) return &e;
    return nullptr;
}

}  // namespace torvel
