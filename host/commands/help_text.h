// What HELP says about each command: its names, a one-line purpose and its
// prompts and options.
#pragma once

#include <string>
#include <vector>

namespace torvel {

struct HelpEntry {
    std::vector<std::string> names;   // the first is the main name
    std::string purpose;
    // UTF-8. A plug-in command's starts with its first prompt as the command
    // shows it (or "Asks nothing" for one that asks nothing).
    std::string prompts;
    // The code page the command's own texts are in: HELP shows the prompts in
    // it, so that they read as the command's do.
    int codepage = 950;
};

const std::vector<HelpEntry> &HostCommandHelp();
// The plug-in command typed as `name` (case-insensitive), null when unknown.
const HelpEntry *FindPluginHelp(const std::string &name);

}  // namespace torvel
