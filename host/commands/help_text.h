// What HELP says about each command: its names, a one-line purpose and its
// prompts and options.
#pragma once

#include <string>
#include <vector>

namespace torvel {

struct HelpEntry {
    std::vector<std::string> names;   // the first is the main name
    std::string purpose;
    // UTF-8, shown in the host's code page. A plug-in command's starts with its
    // first prompt as the command shows it on a Big5 host (the drafting
    // shortcuts' simplified texts reach it in traditional form), or with
    // "Asks nothing" for one that asks nothing.
    std::string prompts;
};

const std::vector<HelpEntry> &HostCommandHelp();
// The plug-in command typed as `name` (case-insensitive), null when unknown.
const HelpEntry *FindPluginHelp(const std::string &name);

}  // namespace torvel
