// placeholder.h - the handler of the commands this build does not provide.
#pragma once

// Prints a one-line notice naming the command the host called.
void CommandNotAvailable();

// The notice (printf format, the command word as %s), in the plug-in's code
// page.
extern const char NotAvailableMessage[];
