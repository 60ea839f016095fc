// ezdxf_query.h - reads a saved drawing with ezdxf, the other program the
// end-to-end tests check drawings with: a short Python script gets the path
// of the drawing as sys.argv[1] and prints what the test compares.
#pragma once

#include <cstdlib>
#include <string>

#include "support/test_paths.h"

namespace tollex_test {

// What the script printed, or "" with *available false when python3 with
// ezdxf is not on this machine (the caller skips the check). A script that
// fails leaves "ezdxf failed" and its messages in the result.
inline std::string EzdxfQuery(const std::string &dxfPath, const std::string &script, bool *available) {
    *available = false;
    std::string python;
    for (const char *candidate : {"/usr/bin/python3", "python3"}) {
        if (std::system((std::string(candidate) + " -c \"import ezdxf\" >/dev/null 2>&1").c_str()) == 0) {
            python = candidate;
            break;
        }
    }
    if (python.empty()) return "";
    *available = true;
    std::string dir = MakeTempDir("ezdxf");
    std::string scriptPath = JoinPath(dir, "query.py");
    std::string outPath = JoinPath(dir, "out.txt");
    WriteFileBytes(scriptPath, "import sys, ezdxf\ndoc = ezdxf.readfile(sys.argv[1])\n" + script);
    std::string command = python + " \"" + scriptPath + "\" \"" + dxfPath + "\" >\"" + outPath + "\" 2>&1";
    int status = std::system(command.c_str());
    std::string out = ReadFileBytes(outPath);
    return status == 0 ? out : "ezdxf failed: " + out;
}

}  // namespace tollex_test
