// xdata_commands.h - attach and list the extended data that applications
// keep on drawing objects.
#pragma once

// Pick an object, name an application, enter its values one prompt per value
// type, and attach them as that application's group (replacing the group the
// application had on the object; other applications' groups stay).
void XdataCommand();

// Pick an object and print its extended data, of one application or of all,
// one line per value, then the room left for more.
void XdlistCommand();
