// command_table.h - the plug-in's spine: the registered commands, the module
// handles, and the request loop that serves the host.
//
// The row index of a command in CommandTable is the function code under
// which it is registered and by which the host names it when the user runs
// it, so the order of the rows never changes.
#pragma once

#include "frame/sds.h"

using CommandHandler = void (*)();

struct CommandRow {
    const char *name;  // "C:" and the command word
    CommandHandler handler;
};

constexpr int CommandCount = 47;
extern const CommandRow CommandTable[CommandCount];

// ---- module handles and start-up arguments ---------------------------------

// Where the plug-in loads its string resources from; the plug-in's own
// instance handle, set once by the entry point.
extern sds_hinstance PluginResourceModule;

// What ResourceModuleGuard makes current while a dialog is open. The entry
// point sets it to PluginResourceModule; the load request replaces it by the
// instance handle the host reported.
extern sds_hinstance DialogResourceModule;

// The instance handle the host reported through SDS_GetGlobals.
extern sds_hinstance HostReportedInstance;

// The application name SDS_GetGlobals fills, and the argument vector handed
// to sds_init: {AppName, null} with the count 1.
constexpr int AppNameSize = 512;
extern char AppName[AppNameSize];
extern char *InitArgs[2];

// ---- requests --------------------------------------------------------------

// Registers every row with sds_defun, its index as function code. Returns 0,
// or RTERROR when the host refuses a row (the rows after it stay
// unregistered).
short RegisterCommands();

// Runs the handler of the function code the host names. Returns 0 when a
// handler ran, -1 when the code is outside the table.
short DispatchCommand();

// Calls sds_init, then serves the host's requests for ever: load (register),
// function call (dispatch), everything else ignored. A broken link is
// reported and ends the plug-in through sds_exit.
void RequestLoop(int argc, char *argv[]);

// Serves one request code as the loop does; the loop is this applied to every
// sds_link(1) result.
void HandleRequest(short request);

// The message printed when sds_link reports a broken link (printf format, the
// link code as %d). Stored in the plug-in's code page.
extern const char LinkErrorMessage[];
