// HELP against the commands themselves: every plug-in command is started in
// torvel and cancelled at its first prompt, and HELP NAME has to show that
// prompt as the command prints it (the same bytes, in the command's own code
// page), so that a help text cannot describe prompts the command lacks or
// ask them in another order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/command_table.h"
#include "support/host_runner.h"
#include "support/script_run.h"

using tollex_test::Has;
using tollex_test::HostOptions;
using tollex_test::HostRun;
using tollex_test::RunHost;

namespace {

std::vector<std::string> PluginCommandNames() {
    std::vector<std::string> names;
    for (const CommandRow &row : CommandTable) names.push_back(std::string(row.name).substr(2));
    return names;
}

// A prompt without its default ("<1.000000>"), which changes with the
// drawing, and without the blanks and colon around it.
std::string Stable(std::string prompt) {
    size_t open = prompt.rfind('<');
    if (open != std::string::npos && prompt.find('>', open) != std::string::npos) prompt.resize(open);
    while (!prompt.empty() && (prompt.back() == ' ' || prompt.back() == ':')) prompt.pop_back();
    size_t a = prompt.find_first_not_of(" \r");
    return a == std::string::npos ? std::string() : prompt.substr(a);
}

struct Seen {
    std::string name, prompt, help;
    bool asked = false;
};

// The transcript cut into each command's first prompt and its HELP text.
std::vector<Seen> Split(const std::string &transcript, const std::vector<std::string> &names, std::string *problem) {
    std::vector<Seen> out;
    size_t at = 0;
    for (const std::string &name : names) {
        Seen s;
        s.name = name;
        size_t start = transcript.find("Command: " + name, at);
        size_t cancel = start == std::string::npos ? start : transcript.find("^C", start);
        if (cancel == std::string::npos) {
            *problem = "no run of " + name + " in the transcript";
            return out;
        }
        std::string run = transcript.substr(start, cancel - start);
        // a command that asks nothing leaves the cancel to "Command:"; a
        // prompt without a line end of its own follows the command's name
        s.asked = run.find("\nCommand: ") == std::string::npos;
        size_t lineStart = run.rfind('\n');
        size_t from = std::string("Command: " + name).size();
        if (s.asked) s.prompt = run.substr(lineStart == std::string::npos ? from : std::max(from, lineStart + 1));
        size_t help = transcript.find("\n" + name + " (plug-in command)", cancel);
        if (help == std::string::npos) {
            *problem = "no HELP of " + name + " in the transcript";
            return out;
        }
        size_t end = transcript.find("\nCommand: ", help + 1);
        s.help = transcript.substr(help, end == std::string::npos ? std::string::npos : end - help);
        at = end == std::string::npos ? transcript.size() : end;
        out.push_back(s);
    }
    return out;
}

TEST(HelpTruth, EachPluginCommandsHelpShowsTheFirstPromptItAsks) {
#ifdef _WIN32
    GTEST_SKIP() << "the dialog commands show real windows on Windows, which a script cannot answer";
#endif
    std::vector<std::string> names = PluginCommandNames();
    ASSERT_EQ(names.size(), 47u);
    std::string script;
    for (const std::string &n : names) script += n + "\n^C\nhelp " + n + "\n";
    HostOptions o;
    o.script = script;
    o.save_output = false;
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    std::string problem;
    std::vector<Seen> seen = Split(r.transcript, names, &problem);
    ASSERT_TRUE(problem.empty()) << problem << "\n" << r.transcript;
    int asking = 0;
    for (const Seen &s : seen) {
        if (s.asked) {
            ++asking;
            std::string prompt = Stable(s.prompt);
            ASSERT_FALSE(prompt.empty()) << s.name;
            EXPECT_TRUE(Has(s.help, prompt)) << s.name << " asks first\n  " << s.prompt << "\nbut its HELP says\n"
                                             << s.help;
        } else {
            EXPECT_TRUE(Has(s.help, "Asks nothing")) << s.name << " asks nothing, but its HELP says\n" << s.help;
        }
    }
    // most commands ask something: a transcript cut wrongly would show none
    EXPECT_GT(asking, 35);
}

}  // namespace
