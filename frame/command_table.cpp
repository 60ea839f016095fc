/*
 * Holds the command table, the module handles and the request loop that connects the plug-in to
 * the host. On a load request each row is registered with its index as function code. On a
 * function request the host's code is looked up through sds_getfuncode and that row's handler
 * runs. RequestLoop is entered once from the entry point after SDS_GetGlobals has filled AppName,
 * and it returns only if the host ends the plug-in.
 */
#include "frame/command_table.h"

#include "blocks/block_commands.h"
#include "blocks/xlist.h"
#include "gallery/gallery_commands.h"
#include "layers/layer_commands.h"
#include "layerstates/lman_command.h"
#include "revcloud/revcloud_command.h"
#include "select/select_commands.h"
#include "shortcuts/shortcut_commands.h"
#include "text/text_commands.h"
#include "xdata/xdata_commands.h"

// Each family declares its handlers in its own header; a row names its
// handler here.
const CommandRow CommandTable[CommandCount] = {
    {"C:lman", LmanCommand},                //  0
    {"C:-lman", LmanTextCommand},           //  1
    {"C:laymch", LaymchCommand},            //  2
    {"C:laycur", LaycurCommand},            //  3
    {"C:layiso", LayisoCommand},            //  4
    {"C:layoff", LayoffCommand},            //  5
    {"C:layfrz", LayfrzCommand},            //  6
    {"C:laylck", LaylckCommand},            //  7
    {"C:layulk", LayulkCommand},            //  8
    {"C:laymrg", LaymrgCommand},            //  9
    {"C:laydel", LaydelCommand},            // 10
    {"C:layon", LayonCommand},              // 11
    {"C:laythw", LaythwCommand},            // 12
    {"C:xlist", XlistCommand},              // 13
    {"C:-xlist", XlistTextCommand},         // 14
    {"C:ncopy", NcopyCommand},              // 15
    {"C:btrim", BtrimCommand},              // 16
    {"C:bextend", BextendCommand},          // 17
    {"C:gatte", GatteCommand},              // 18
    {"C:burst", BurstCommand},              // 19
    {"C:textfit", TextfitCommand},          // 20
    {"C:txtexp", TxtexpCommand},            // 21
    {"C:getsel", GetselCommand},            // 22
    {"C:exp", ExpCommand},                  // 23
    {"C:exc", ExcCommand},                  // 24
    {"C:exw", ExwCommand},                  // 25
    {"C:exf", ExfCommand},                  // 26
    {"C:excp", ExcpCommand},                // 27
    {"C:exwp", ExwpCommand},                // 28
    {"C:revcloud", RevcloudCommand},        // 29
    {"C:xdata", XdataCommand},              // 30
    {"C:xdlist", XdlistCommand},            // 31
    {"C:find", FindCommand},                // 32
    {"C:Gallery", GalleryCommand},          // 33
    {"C:test", TestCommand},                // 34
    {"C:chent", ChentCommand},              // 35
    {"C:chents", ChentsCommand},            // 36
    {"C:vb", VbCommand},                    // 37
    {"C:bv", BvCommand},                    // 38
    {"C:closelayer", CloselayerCommand},    // 39
    {"C:ac", AcCommand},                    // 40
    {"C:init", InitCommand},                // 41
    {"C:ccc", CccCommand},                  // 42
    {"C:cd", CdCommand},                    // 43
    {"C:onlayer", OnlayerCommand},          // 44
    {"C:dc", DcCommand},                    // 45
    {"C:ddc", DdcCommand},                  // 46
};

sds_hinstance PluginResourceModule = nullptr;
sds_hinstance DialogResourceModule = nullptr;
sds_hinstance HostReportedInstance = nullptr;
// Stays zero until the entry point fills it; InitArgs points at this same buffer, so sds_init sees
// the filled name.
char AppName[AppNameSize] = {};
char *InitArgs[2] = {AppName, nullptr};

const char LinkErrorMessage[] = "\n出現錯誤: 不能連接到torvel - %d";

short RegisterCommands() {
    // Set before registration, so every dialog opened after a load uses the instance the host
    // reported rather than the plug-in's own.
    DialogResourceModule = HostReportedInstance;
    for (int code = 0; code < CommandCount; ++code) {
        // Stops at the first refused row; for example, a refusal at row 13 leaves rows 14 to 46
        // unregistered. HandleRequest ignores the return value.
        if (sds_defun(CommandTable[code].name, static_cast<short>(code)) == 0) return RTERROR;
    }
    return 0;
}

short DispatchCommand() {
    int code = sds_getfuncode();
    // A code outside 0 to 46 runs nothing and yields -1, which HandleRequest also ignores.
    if (code < 0 || code >= CommandCount) return -1;
    CommandTable[code].handler();
    return 0;
}

void HandleRequest(short request) {
    if (request < 0) {
        sds_printf(LinkErrorMessage, static_cast<int>(request));
        sds_exit(-1);
        return;
    }
    // Request codes other than load and function call fall through and are ignored.
    if (request == SDS_RQXLOAD) {
        RegisterCommands();
    } else if (request == SDS_RQSUBR) {
        DispatchCommand();
    }
}

void RequestLoop(int argc, char *argv[]) {
    sds_init(argc, argv);
    // Each pass reports a normal result for the previous request and receives the next request
    // code, narrowed to short.
    for (;;) HandleRequest(static_cast<short>(sds_link(SDS_RSRSLT)));
}
