// Console input through the script reader: any bytes (no line end at all, a
// byte-order mark, CR, CR LF and LF mixed, NULs) give lines within the cap,
// without line-end bytes, then one end state that stays; the lines shown on
// the terminal carry no control bytes but line ends and tabs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/script_reader.h"

using namespace torvel;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void ReadAll(const std::string &bytes, size_t cap) {
    std::istringstream in(bytes);
    ScriptReader reader(&in, cap);
    std::string line;
    ScriptReader::Status s;
    size_t taken = 0;
    while ((s = reader.Next(&line)) == ScriptReader::Line) {
        Check(line.size() <= cap);
        Check(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);
        taken += line.size();
        Check(taken <= bytes.size());
        std::string shown = EscapeControls(line, true);
        for (unsigned char c : shown) Check(c >= 0x20 || c == '\t' || c == '\n');
    }
    Check(s == ScriptReader::End || s == ScriptReader::TooLong);
    Check((s == ScriptReader::TooLong) == !reader.Problem().empty());
    Check(reader.Next(&line) == s && line.empty());   // stopped for good
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string bytes(reinterpret_cast<const char *>(data), size);
    ReadAll(bytes, 16);
    ReadAll(bytes, kMaxScriptLine);
    return 0;
}
