// HELP and ?: the commands that can be typed, each with what it is for, and
// one command's prompts and options. The list is built from what is
// registered at the moment (the host's commands and the functions the
// plug-in defined), so it names exactly what works.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "api/host.h"
#include "api/host_internal.h"
#include "commands/engine.h"
#include "commands/help_text.h"
#include "database/text_codec.h"

namespace torvel {

namespace {

// Pads a name to `width` so the purposes start in one column. A name already at or past the width
// gets two spaces instead, so it never runs into its purpose. For example, "DIMOVERRIDE, DIMOVER,
// -DIMOVERRIDE" (34 characters) is followed by exactly two spaces.
std::string Pad(const std::string &s, size_t width) { return s.size() >= width ? s + "  " : s + std::string(width - s.size(), ' '); }

std::string Lower(std::string s) {
    // The cast to unsigned char keeps std::tolower defined for code-page bytes above 127. Those
    // bytes then go through tolower in the "C" locale.
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The plug-in's typed names ("laymch") in the order they were registered.
std::vector<std::string> PluginCommandNames() {
    Host &h = Host::Get();
    std::vector<std::string> names;
    // Once the plug-in is dead its functions are not offered, so both the list and the lookup in
    // ShowOne see no plug-in commands.
    if (h.pluginDead) return names;
    for (const std::string &f : h.functionNames) {
        std::string key = UpperAscii(f);
        // Only functions named "C:..." count, and only while they still appear in `functions`. The
        // prefix is cut from the name as stored, keeping its case: "C:laymch" gives "laymch". The
        // result keeps the order of functionNames.
        if (key.rfind("C:", 0) != 0 || !h.functions.count(key)) continue;
        names.push_back(f.substr(2));
    }
    return names;
}

void ListAll(CommandRun &run) {
    HostCommands &hc = HostCommands::Get();
    std::vector<std::string> registered = hc.Names();
    std::vector<std::string> described;
    std::string out = "\nHost commands (HELP NAME shows a command's prompts):";
    // An entry is shown only with the aliases that are registered now, and it is skipped when none
    // is. The canonical form of each alias shown is collected, so the loop below does not list the
    // same command again.
    for (const HelpEntry &e : HostCommandHelp()) {
        std::vector<std::string> aliases;
        for (const std::string &n : e.names)
            if (hc.Exists(n)) aliases.push_back(n);
        if (aliases.empty()) continue;
        std::string names;
        for (const std::string &a : aliases) {
            names += (names.empty() ? "" : ", ") + a;
            described.push_back(HostCommands::Canonical(a));
        }
        out += "\n  " + Pad(names, 24) + e.purpose;
    }
    // a command registered without a help entry is still listed
    for (const std::string &n : registered)
        if (std::find(described.begin(), described.end(), n) == described.end())
            out += "\n  " + Pad(n, 24) + "(host command)";
    // Each plug-in command is shown with the purpose from its help entry when one exists.
    std::vector<std::string> plugin = PluginCommandNames();
    if (plugin.empty()) {
        out += "\nNo plug-in commands are loaded.";
    } else {
        out += "\nPlug-in commands (" + Host::Get().appName + "):";
        for (const std::string &n : plugin) {
            const HelpEntry *e = FindPluginHelp(n);
            out += "\n  " + Pad(n, 24) + (e ? e->purpose : "(plug-in command)");
        }
    }
    out += "\nA system variable's name changes it (SETVAR). At any prompt ^C cancels; Enter (or a space)"
           "\nends an answer, and at \"Command:\" repeats the last command.";
    run.Print(out);
}

void ShowOne(CommandRun &run, const std::string &typed) {
    // The plug-in's commands are checked first, by comparing upper-case names with the canonical
    // form. A plug-in command therefore wins over a host command that answers to the same name.
    std::string name = HostCommands::Canonical(typed);
    for (const std::string &n : PluginCommandNames()) {
        if (UpperAscii(n) != name) continue;
        const HelpEntry *e = FindPluginHelp(n);
        std::string out = "\n" + n + " (plug-in command): " + (e ? e->purpose : "no description");
        if (e && !e->prompts.empty()) out += "\n" + RecodeText(e->prompts, kUtf8Codepage, DatabaseCodepage());
        run.Print(out);
        return;
    }
    if (HostCommands::Get().Exists(name)) {
        // Takes the first entry in which any alias canonicalises to the name, and shows it under
        // that entry's main name. Typing "LI", for example, shows the "LIST" entry.
        for (const HelpEntry &e : HostCommandHelp())
            for (const std::string &n : e.names)
                if (HostCommands::Canonical(n) == name) {
                    std::string out = "\n" + e.names[0] + ": " + e.purpose;
                    if (e.names.size() > 1) {
                        out += "\nAlso typed as:";
                        for (size_t a = 1; a < e.names.size(); ++a) out += " " + e.names[a];
                    }
                    if (!e.prompts.empty()) out += "\n" + e.prompts;
                    run.Print(out);
                    return;
                }
        run.Print("\n" + name + ": a host command without a description.");
        return;
    }
    run.Print("\nNo command \"" + typed + "\".  Type HELP for the list of commands.");
}

void HelpCommand(CommandRun &run) {
    // typed alone on its line it lists at once; "HELP NAME" shows NAME
    if (!HostCommands::Get().feedingFromPlugin && !RestOfLinePending()) {
        ListAll(run);
        return;
    }
    std::string name;
    if (!run.Text("\nCommand name for its prompts, or Enter for the list: ", &name)) return;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // An empty answer, "?" and "*" all give the full list. Any other answer has its trailing
    // spaces removed and is lower-cased before the lookup.
    if (name.empty() || name == "?" || name == "*") ListAll(run);
    else ShowOne(run, Lower(name));
}

void RegisterHelpCommand() { HostCommands::Get().Register({"HELP", "?"}, HelpCommand, false); }

CommandRegistrar registrar(RegisterHelpCommand);

}  // namespace

}  // namespace torvel
