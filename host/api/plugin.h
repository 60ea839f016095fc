// Loading the plug-in and talking to it through sds_link.
#pragma once

#include <string>

namespace torvel {

bool LoadPlugin(const std::string &path, std::string *error);
bool PluginLoaded();
// Hands the plug-in a request (and the function code of a call); returns
// when the plug-in asks for the next one.
bool SendRequest(int request, int funcode);
// Runs the registered function "C:<typed>"; false when there is none.
bool CallPluginFunction(const std::string &typed);

}  // namespace torvel
