/*
 * Lets the user pick an object inside a block insert or external reference and reports its type,
 * layer, colour and linetype, plus a block name or text style, either in a modal dialog or on the
 * text screen. ListNestedObject drives the command: it silences command echo, wraps the work in an
 * undo group and prompts until a nested pick or a cancel. It then chooses which entity to report
 * and turns its entity list into a NestedObjectReport through DescribeNestedObject.
 * NestedReportTemplate picks the dialog layout, and NestedObjectDialog uses that choice both to
 * load its template and to decide which extra field it fills.
 */
#include "blocks/xlist.h"

#include <cstdio>
#include <cstring>

#include "frame/utilities.h"
#include "platform/ui/dialog.h"

namespace {

const char kPickPrompt[] = "\n選擇要列表顯示的嵌套外部參照或塊對象: ";
const char kNotNested[] = "\n對象無效或未被選中。";
const char kByLayer[] = "隨層";

enum : int {
    kFieldObject = 4017,
    kFieldLayer = 4018,
    kFieldColour = 4019,
    kFieldLinetype = 4020,
    kFieldStyle = 4021,
    kFieldBlock = 4022,
};

// Null both when the group is missing and when it holds no string, so each caller can substitute
// its own default.
const char *GroupString(const sds_resbuf *list, int code) {
    const sds_resbuf *node = FindGroupCode(list, code);
    return node && node->resval.rstring ? node->resval.rstring : nullptr;
}

// The report in one of the three dialogs; OK closes it.
class NestedObjectDialog : public ui::Dialog {
public:
    explicit NestedObjectDialog(const NestedObjectReport &report)
        : Dialog(NestedReportTemplate(report), HostMainWindow), report_(report) {}

protected:
    void DoDataExchange(ui::DataExchange &dx) override {
        dx.Text(kFieldObject, report_.object);
        // The template id is the one NestedReportTemplate chose in the constructor, so only the
        // block layout gets a block name and only the text layout gets a style name.
        if (TemplateId() == 4005) dx.Text(kFieldBlock, report_.blockName);
        if (TemplateId() == 4004) dx.Text(kFieldStyle, report_.styleName);
        dx.Text(kFieldLayer, report_.layer);
        dx.Text(kFieldColour, report_.colour);
        dx.Text(kFieldLinetype, report_.linetype);
    }

private:
    NestedObjectReport report_;
};

// Chooses the extra line by the same object names as NestedReportTemplate, so text and dialog
// output carry the same fields.
void PrintReport(const NestedObjectReport &r) {
    sds_textscr();
    if (r.object == "BLOCK")
        sds_printf("\n\t對象:\t%s\n\t塊名:\t%s", r.object.c_str(), r.blockName.c_str());
    else if (r.object == "TEXT" || r.object == "MTEXT")
        sds_printf("\n\t對象:\t%s\n\t樣式名:\t%s", r.object.c_str(), r.styleName.c_str());
    else
        sds_printf("\n\t對象:\t%s", r.object.c_str());
    sds_printf("\n\t圖層:\t\t%s\n\t顏色:\t\t%s\n\t線型:\t%s", r.layer.c_str(), r.colour.c_str(), r.linetype.c_str());
}

}  // namespace

std::string NestedColourText(int colour) {
    switch (colour) {
    case 0: return "隨塊";
    case 1: return "紅色";
    case 2: return "黃色";
    case 3: return "綠色";
    case 4: return "青色";
    case 5: return "藍色";
    case 6: return "紫色";
    case 7: return "白色";
    case 256: return kByLayer;
    // Any number without a name is printed as digits, for example 42 gives "42"; 16 bytes hold any
    // int with its sign.
    default: {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%d", colour);
        return buffer;
    }
    }
}

NestedObjectReport DescribeNestedObject(const sds_resbuf *entity) {
    NestedObjectReport r;
    const char *type = GroupString(entity, 0);
    // Falls back to the RTDXF0 code when group 0 is absent, and to an empty type when both are
    // missing.
    if (!type) type = GroupString(entity, RTDXF0);
    std::string kind = type ? type : "";
    r.object = kind == "VERTEX" ? "POLYLINE" : (kind == "INSERT" ? "BLOCK" : kind);
    // Tests `kind`, not the renamed `r.object`, so the block name is read only for a real INSERT
    // list.
    if (kind == "INSERT") {
        const char *name = GroupString(entity, 2);
        r.blockName = name ? name : "";
    }
    if (kind == "TEXT" || kind == "MTEXT") {
        const char *style = GroupString(entity, 7);
        r.styleName = style ? style : "STANDARD";  // the default of a missing group 7
    }
    const char *layer = GroupString(entity, 8);
    r.layer = layer ? layer : "0";
    const sds_resbuf *colour = FindGroupCode(entity, 62);
    // A missing group 62 counts as 256, so the colour reads as by layer; a missing layer reads as
    // "0".
    r.colour = NestedColourText(colour ? colour->resval.rint : 256);
    const char *linetype = GroupString(entity, 6);
    r.linetype = linetype && *linetype ? linetype : kByLayer;
    return r;
}

int NestedReportTemplate(const NestedObjectReport &report) {
    if (report.object == "BLOCK") return 4005;
    if (report.object == "TEXT" || report.object == "MTEXT") return 4004;
    return 4003;
}

void ListNestedObject(bool dialog) {
    // The saved echo value is restored after the undo group closes, and every exit from the loop
    // below passes through that restore.
    int cmdecho = 0;
    GetIntVar("cmdecho", &cmdecho);
    SetIntVar("cmdecho", 0);
    sds_command(RTSTR, "UNDO", RTSTR, "BE", RTNONE);

    for (;;) {
        sds_name picked = {0, 0};
        sds_point pick = {0, 0, 0};
        sds_point xform[4];
        sds_resbuf *containers = nullptr;
        int status = sds_nentsel(kPickPrompt, picked, pick, xform, &containers);
        // Only a cancel ends the prompt. Other failures, such as a pick on empty space, ask again
        // after releasing any container list.
        if (status == RTCAN) break;
        if (status != RTNORM) {
            if (containers) sds_relrb(containers);
            continue;
        }
        if (!containers) {
            sds_printf(kNotNested);
            continue;
        }
        // in a top-level insert: the object itself; deeper: the innermost
        // container, an insert
        sds_name reported = {picked[0], picked[1]};
        // With two or more containers the innermost one is reported. For example, a line in block
        // A, whose insert lies in block B, which is inserted in the drawing, reports the insert of
        // A as BLOCK with A's name.
        if (ListCount(containers) > 1 && containers->restype == RTENAME) {
            reported[0] = containers->resval.rlname[0];
            reported[1] = containers->resval.rlname[1];
        }
        // The chosen name has already been copied into `reported`, so the container list can be
        // freed before sds_entget.
        sds_relrb(containers);

        sds_resbuf *entity = sds_entget(reported);
        // An entity list that cannot be read ends the command without a report.
        if (!entity) break;
        NestedObjectReport report = DescribeNestedObject(entity);
        sds_relrb(entity);
        if (dialog) {
            ResourceModuleGuard guard;
            NestedObjectDialog box(report);
            box.DoModal();
        } else {
            PrintReport(report);
        }
        // One successful report ends the command.
        break;
    }

    sds_command(RTSTR, "UNDO", RTSTR, "E", RTNONE);
    SetIntVar("cmdecho", cmdecho);
}

void XlistCommand() { ListNestedObject(true); }

void XlistTextCommand() { ListNestedObject(false); }
