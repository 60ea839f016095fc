// Real drawings saved by other programs (the shared interop corpus, read in
// place): each one opens, saves and opens again with nothing lost, and the
// saved files read cleanly in an independent reader where one is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "host/interop_corpus_files.h"
#include "host/test_dxf_util.h"
#include "support/test_paths.h"

using namespace torvel;
namespace fs = std::filesystem;

namespace {

using interop::CorpusDir;
using interop::CorpusFiles;
const std::set<std::string> &kRefused = interop::RefusedFiles();

// What the comparison between two loads looks at, as text, one line per fact:
// objects per type in each block (layouts included), table record names,
// texts and extended data.
std::map<std::string, std::string> Summary(const Database &db) {
    std::map<std::string, std::string> s;
    for (ObjectId rec : db.BlockRecords()) {
        const BlockDef *def = db.Block(rec);
        if (!def || db.Get(rec)->erased) continue;
        std::map<std::string, int> types;
        for (ObjectId id : def->entities)
            if (const DbObject *e = db.Get(id); e && !e->erased) ++types[e->type];
        std::string line;
        for (const auto &t : types) line += t.first + "=" + std::to_string(t.second) + " ";
        s["block " + db.RecordName(rec)] = line;
    }
    for (const std::string &table : Database::TableNames()) {
        std::string names;
        if (const SymbolTable *t = db.Table(table))
            for (ObjectId id : t->records)
                if (!db.Get(id)->erased) names += db.RecordName(id) + "|";
        s["table " + table] = names;
    }
    std::map<std::string, int> objects;
    for (ObjectId id : db.objectsSection)
        if (const DbObject *o = db.Get(id); o && !o->erased) ++objects[o->type];
    for (const auto &o : objects) s["objects " + o.first] = std::to_string(o.second);
    for (ObjectId id = 1; id <= db.ObjectCount(); ++id) {
        const DbObject *o = db.Get(id);
        if (o->erased) continue;
        std::string key = o->type + " " + HandleToHex(o->handle);
        if (o->section == Section::Entity) {
            std::string texts;
            for (const Group &g : o->groups)
                if (g.kind == ValueKind::String && (g.code == 1 || g.code == 3)) texts += g.TextString() + "\x1f";
            if (!texts.empty()) s["text " + key] = texts;
        }
        std::string xdata;
        for (const Group &g : o->xdata) {
            xdata += std::to_string(g.code) + ":";
            if (g.kind == ValueKind::String || g.kind == ValueKind::Handle || g.kind == ValueKind::Binary) xdata += g.TextString();
            else if (g.kind == ValueKind::Point) xdata += std::to_string(g.point[0]) + "," + std::to_string(g.point[1]);
            else if (g.kind == ValueKind::Real) xdata += std::to_string(g.real);
            else xdata += std::to_string(g.integer);
            xdata += "\x1f";
        }
        if (!xdata.empty()) s["xdata " + key] = xdata;
    }
    return s;
}

std::string FirstDifference(const std::map<std::string, std::string> &a, const std::map<std::string, std::string> &b) {
    for (const auto &kv : a) {
        auto it = b.find(kv.first);
        if (it == b.end()) return kv.first + " is missing";
        if (it->second != kv.second) return kv.first + ": \"" + kv.second.substr(0, 200) + "\" became \"" + it->second.substr(0, 200) + "\"";
    }
    for (const auto &kv : b)
        if (!a.count(kv.first)) return kv.first + " is new";
    return "";
}

// Counts straight from the file's text, independent of the reader: entities
// per type (ENTITIES and BLOCKS), objects per type, extended data groups, and
// the groups 5 that are not an object's first (sort handles and the like).
std::map<std::string, long> RawCounts(const std::string &text) {
    std::map<std::string, long> c;
    std::istringstream in(text);
    std::string code, value, section;
    bool first5 = false, expectName = false;
    auto trim = [](std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        size_t b = s.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b);
    };
    while (std::getline(in, code) && std::getline(in, value)) {
        code = trim(code);
        value = trim(value);
        if (expectName) {
            section = code == "2" ? value : "";
            expectName = false;
            continue;
        }
        if (code == "0") {
            first5 = true;
            if (value == "SECTION" || value == "ENDSEC" || value == "EOF") {
                section.clear();
                expectName = value == "SECTION";
                continue;
            }
            if (section == "ENTITIES" || (section == "BLOCKS" && value != "BLOCK" && value != "ENDBLK"))
                ++c["entity " + value];
            if (section == "OBJECTS") ++c["object " + value];
        } else if (code == "5") {
            if (!first5) ++c["later group 5"];
            first5 = false;
        } else if (code == "1001") {
            ++c["xdata applications"];
        }
    }
    return c;
}

// Only the counts of things the reader never adds.
std::string RawLoss(const std::map<std::string, long> &before, const std::map<std::string, long> &after) {
    for (const auto &kv : before) {
        if (kv.first == "entity SEQEND") continue;   // one is added where a sequence lacks it
        auto it = after.find(kv.first);
        long now = it == after.end() ? 0 : it->second;
        if (now < kv.second) return kv.first + ": " + std::to_string(kv.second) + " became " + std::to_string(now);
    }
    return "";
}

// The values of a file that hold a byte beyond ASCII or a backslash (texts
// in a code page, escapes), counted as bytes.
std::map<std::string, long> ByteTexts(const std::string &text) {
    std::map<std::string, long> c;
    std::istringstream in(text);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        for (unsigned char b : value)
            if (b >= 0x80 || b == '\\') {
                ++c[value];
                break;
            }
    }
    return c;
}

// The first text of `before` that `after` holds fewer times, byte for byte.
std::string LostText(const std::map<std::string, long> &before, const std::map<std::string, long> &after) {
    for (const auto &kv : before) {
        auto it = after.find(kv.first);
        long now = it == after.end() ? 0 : it->second;
        if (now < kv.second) return "\"" + kv.first.substr(0, 80) + "\" " + std::to_string(kv.second) + " became " + std::to_string(now);
    }
    return "";
}

class InteropCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(InteropCorpus, OpensSavesAndOpensAgainLosingNothing) {
    const std::string path = tollex_test::JoinPath(CorpusDir(), GetParam());
    std::string error;
    std::vector<std::string> warnings;
    auto first = LoadDxfFile(path, &error, &warnings);
    if (kRefused.count(GetParam())) {
        EXPECT_FALSE(first) << "a damaged file was opened";
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        return;
    }
    ASSERT_TRUE(first) << error;
    std::string saved;
    {
        std::ostringstream out;
        ASSERT_TRUE(WriteDxf(*first, out, &error)) << error;
        saved = out.str();
    }
    auto second = dxf_test::ReadText(saved, &error);
    ASSERT_TRUE(second) << "the saved file does not open again: " << error;

    // the second load is the same drawing, group for group
    EXPECT_EQ(dxf_test::CompareDrawings(*first, *second), "");
    EXPECT_EQ(FirstDifference(Summary(*first), Summary(*second)), "");
    EXPECT_EQ(dxf_test::WriteText(*second), saved) << "saving again changes the file";

    // and nothing of the file itself went missing on the way in
    const std::string original = tollex_test::ReadFileBytes(path);
    if (original.compare(0, 18, "AutoCAD Binary DXF") != 0) {
        EXPECT_EQ(RawLoss(RawCounts(original), RawCounts(saved)), "");
        // no command touched an object: every text goes out as the file had it
        EXPECT_EQ(LostText(ByteTexts(original), ByteTexts(saved)), "");
    }

}

std::string Name(const ::testing::TestParamInfo<std::string> &info) { return interop::TestName(info.param); }

}  // namespace

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(InteropCorpus);
INSTANTIATE_TEST_SUITE_P(Files, InteropCorpus, ::testing::ValuesIn(CorpusFiles()), Name);

// An independent reader opens every saved file without an audit error the
// original does not have. One run of it for all files (it is slow to start);
// the bigger files only when asked (TOLLEX_INTEROP_FULL=1).
TEST(InteropCorpusOtherReader, ReadsWhatWasSaved) {
    const std::vector<std::string> files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no interop corpus beside the checkout";
    if (std::system("/usr/bin/python3 -c \"import ezdxf\" >/dev/null 2>&1") != 0 &&
        std::system("python3 -c \"import ezdxf\" >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with ezdxf is not installed";
    const std::string dir = tollex_test::MakeTempDir("corpus");
    std::string list;
    for (const std::string &name : files) {
        const std::string path = tollex_test::JoinPath(CorpusDir(), name);
        if (kRefused.count(name)) continue;
        std::error_code ec;
        if (fs::file_size(path, ec) > 120000 && !std::getenv("TOLLEX_INTEROP_FULL")) continue;
        std::string error;
        auto db = LoadDxfFile(path, &error);
        ASSERT_TRUE(db) << name << ": " << error;
        const std::string saved = tollex_test::JoinPath(dir, name);
        ASSERT_TRUE(SaveDxfFile(*db, saved, &error)) << error;
        list += path + "\t" + saved + "\n";
    }
    ASSERT_TRUE(tollex_test::WriteFileBytes(tollex_test::JoinPath(dir, "list.txt"), list));
    // for each pair: a file the other reader must recover is only held to
    // opening in torvel; otherwise the saved file must read, with no audit
    // error the original lacks
    const std::string script =
        "import sys, ezdxf\n"
        "def audit(p):\n"
        "    try:\n"
        "        d = ezdxf.readfile(p)\n"
        "        return set(str(e.message) for e in d.audit().errors), ''\n"
        "    except Exception as e:\n"
        "        return None, repr(e)\n"
        "out = open(sys.argv[2], 'w')\n"
        "for line in open(sys.argv[1]):\n"
        "    orig, saved = line.rstrip('\\n').split('\\t')\n"
        "    before, _ = audit(orig)\n"
        "    if before is None: continue\n"
        "    after, why = audit(saved)\n"
        "    if after is None: out.write(saved + ': cannot read: ' + why + '\\n'); continue\n"
        "    for e in sorted(after - before): out.write(saved + ': ' + e + '\\n')\n"
        "out.write('done\\n')\n";
    const std::string scriptPath = tollex_test::JoinPath(dir, "check.py");
    ASSERT_TRUE(tollex_test::WriteFileBytes(scriptPath, script));
    const std::string report = tollex_test::JoinPath(dir, "report.txt");
    std::string cmd = "python3 \"" + scriptPath + "\" \"" + tollex_test::JoinPath(dir, "list.txt") + "\" \"" + report + "\"";
    if (std::system("/usr/bin/python3 -c \"import ezdxf\" >/dev/null 2>&1") == 0) cmd = "/usr/bin/" + cmd;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(tollex_test::ReadFileBytes(report), "done\n");
}
