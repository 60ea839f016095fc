/*
 * Test helpers that turn DXF text into a Database and back through ReadDxf and WriteDxf.
 * CompareDrawings matches objects between two drawings by handle, not by ObjectId. It reports the
 * first difference as readable text, using CompareLists and Describe for group lists and HandlesOf
 * for block contents and OBJECTS order. ExternalAudit runs python3 with ezdxf on a written file,
 * but only when such an interpreter is found.
 */
#include "host/test_dxf_util.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "support/test_paths.h"

namespace dxf_test {

using namespace torvel;

// Reads into a fresh Database. On failure it returns null, and the reader's message is copied only
// when error is not null.
std::unique_ptr<Database> ReadText(const std::string &text, std::string *error) {
    std::istringstream in(text);
    auto db = std::make_unique<Database>();
    std::string msg;
    if (!ReadDxf(in, *db, &msg)) {
        if (error) *error = msg;
        return nullptr;
    }
    return db;
}

std::string WriteText(const Database &db) {
    std::ostringstream out;
    WriteDxf(db, out);
    return out.str();
}

namespace {

// Points print all three coordinates, reals and integers print their values, and every other kind
// prints quoted text, e.g. code 8 on layer 0 gives 8="0".
std::string Describe(const Group &g) {
    std::ostringstream s;
    s << g.code << "=";
    switch (g.kind) {
    case ValueKind::Point: s << g.point[0] << "," << g.point[1] << "," << g.point[2]; break;
    case ValueKind::Real: s << g.real; break;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64: s << g.integer; break;
    default: s << '"' << g.TextString() << '"';
    }
    return s.str();
}

// Walks up to the longer length and stops at the first difference. If a has three groups and b has
// two, the result is "what: missing" followed by a[2].
std::string CompareLists(const GroupList &a, const GroupList &b, const std::string &what) {
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        if (i >= a.size()) return what + ": extra " + Describe(b[i]);
        if (i >= b.size()) return what + ": missing " + Describe(a[i]);
        if (a[i] != b[i]) return what + ": " + Describe(a[i]) + " became " + Describe(b[i]);
    }
    return "";
}

// Missing and erased objects are left out, so erased entities do not affect order comparisons.
// Each handle is followed by a space.
std::string HandlesOf(const Database &db, const std::vector<ObjectId> &ids) {
    std::string s;
    for (ObjectId id : ids) {
        const DbObject *o = db.Get(id);
        if (o && !o->erased) s += HandleToHex(o->handle) + " ";
    }
    return s;
}

}  // namespace

// Owners are compared by handle because ObjectIds may differ between the two databases; a missing
// owner counts as 0. Checking only a's live objects would miss extras in b, so the live counts are
// compared after the loop.
std::string CompareDrawings(const Database &a, const Database &b) {
    size_t liveA = 0;
    for (ObjectId id = 1; id <= a.ObjectCount(); ++id) {
        const DbObject *oa = a.Get(id);
        if (oa->erased) continue;
        ++liveA;
        const DbObject *ob = b.Get(b.ByHandle(oa->handle));
        std::string name = oa->type + " " + HandleToHex(oa->handle);
        if (!ob) return name + " is missing";
        if (ob->type != oa->type || ob->section != oa->section) return name + " changed type or section";
        if (std::string d = CompareLists(oa->groups, ob->groups, name); !d.empty()) return d;
        if (std::string d = CompareLists(oa->xdata, ob->xdata, name + " xdata"); !d.empty()) return d;
        const DbObject *ownerA = a.Get(oa->owner), *ownerB = b.Get(ob->owner);
        if ((ownerA ? ownerA->handle : 0) != (ownerB ? ownerB->handle : 0)) return name + " changed owner";
    }
    size_t liveB = 0;
    for (ObjectId id = 1; id <= b.ObjectCount(); ++id) liveB += b.Get(id)->erased ? 0 : 1;
    if (liveA != liveB) return "object count " + std::to_string(liveA) + " became " + std::to_string(liveB);
    for (ObjectId rec : a.BlockRecords()) {
        const DbObject *r = a.Get(rec);
        if (r->erased) continue;
        ObjectId recB = b.ByHandle(r->handle);
        const BlockDef *da = a.Block(rec), *dbk = b.Block(recB);
        // Fails when exactly one of the two records has a block definition.
        if (!da != !dbk) return "block " + a.RecordName(rec) + " lost its definition";
        if (da && HandlesOf(a, da->entities) != HandlesOf(b, dbk->entities))
            return "entities of block " + a.RecordName(rec) + " differ";
    }
    if (HandlesOf(a, a.objectsSection) != HandlesOf(b, b.objectsSection)) return "OBJECTS order differs";
    // Header variables must match in count and order. $HANDSEED is the only value not compared.
    if (a.header.size() != b.header.size()) return "header size differs";
    for (size_t i = 0; i < a.header.size(); ++i) {
        if (a.header[i].first != b.header[i].first) return "header " + a.header[i].first + " moved";
        if (a.header[i].first == "$HANDSEED") continue;
        if (std::string d = CompareLists(a.header[i].second, b.header[i].second, a.header[i].first); !d.empty())
            return d;
    }
    return "";
}

// Each python candidate is probed by importing ezdxf, and the first that succeeds is used. If none
// does, *available stays false and "" is returned.
std::string ExternalAudit(const std::string &path, bool *available) {
    *available = false;
    const char *pythons[] = {"/usr/bin/python3", "python3"};
    std::string python;
    for (const char *p : pythons) {
        std::string probe = std::string(p) + " -c \"import ezdxf\" >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) {
            python = p;
            break;
        }
    }
    if (python.empty()) return "";
    *available = true;
    // The script writes one error message per line to the report file, or leaves it empty when the
    // audit has no errors. The path is passed in double quotes, and a nonzero exit status is
    // returned as a message with its code.
    std::string report = tollex_test::JoinPath(tollex_test::MakeTempDir("audit"), "report.txt");
    std::string cmd = python +
                      " -c \"import sys, ezdxf\n"
                      "d = ezdxf.readfile(sys.argv[1])\n"
                      "a = d.audit()\n"
                      "open(sys.argv[2], 'w').write(''.join(str(e.message) + chr(10) for e in a.errors) "
                      "if a.has_errors else '')\" \"" +
                      path + "\" \"" + report + "\" 2>&1";
    int rc = std::system(cmd.c_str());
    if (rc != 0) return "ezdxf could not read the file (exit " + std::to_string(rc) + ")";
    if (!tollex_test::FileExists(report)) return "no audit report";
    return tollex_test::ReadFileBytes(report);
}

}  // namespace dxf_test
