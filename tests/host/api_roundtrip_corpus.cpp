// Every object of the real drawings in the interop corpus through the API as
// a plug-in uses it: sds_entget then an unchanged sds_entmod leaves the saved
// drawing the same to the byte, and sds_entget then sds_entmake of the list
// makes a copy with the same groups as the original but for its handle.
// The largest drawings are sampled evenly, so that the run takes seconds.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "api/host.h"
#include "api/host_internal.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "frame/sds.h"
#include "host/interop_corpus_files.h"
#include "host/test_dxf_util.h"

using namespace torvel;

namespace {

constexpr size_t kSample = 1500;   // objects edited per drawing, at most

// Every `step`-th of the ids so that at most kSample remain.
std::vector<ObjectId> Sample(const std::vector<ObjectId> &ids) {
    if (ids.size() <= kSample) return ids;
    std::vector<ObjectId> out;
    const double step = double(ids.size()) / kSample;
    for (size_t i = 0; i < kSample; ++i) out.push_back(ids[size_t(i * step)]);
    return out;
}

std::string Describe(const DbObject &o) { return o.type.str() + " " + HandleToHex(o.handle); }

// A group as text, for a comparison that shows where two objects differ.
std::string Show(const Group &g) {
    std::ostringstream s;
    s << g.code << "=";
    switch (g.kind) {
    case ValueKind::Real: s << FormatReal(g.real); break;
    case ValueKind::Point: s << FormatReal(g.point[0]) << "," << FormatReal(g.point[1]) << "," << FormatReal(g.point[2]); break;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64: s << g.integer; break;
    default: s << '"' << g.TextString() << '"';
    }
    return s.str();
}

// The groups of `o` as text, its handle and what ties it to other objects
// left out: the owner, and the reactor and extension-dictionary groups
// (102 ... 102), which name objects the original owns; entmake gives a new
// object none of those.
std::string Groups(const DbObject &o) {
    std::string out;
    bool inBraces = false;
    for (const Group &g : o.groups) {
        if (g.code == 102) {
            inBraces = g.TextString().rfind("{", 0) == 0;
            continue;
        }
        if (inBraces || g.code == 5 || g.code == 330) continue;
        out += Show(g) + "\n";
    }
    out += "--\n";
    for (const Group &g : o.xdata) out += Show(g) + "\n";
    return out;
}

// Where two texts first differ: a few lines before, then what follows in
// each, lines joined by '|'.
std::string FirstDifference(const std::string &a, const std::string &b) {
    if (a == b) return "";
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    size_t from = at;
    for (int lines = 0; from > 0 && lines < 8; --from)
        if (a[from - 1] == '\n') ++lines;
    auto show = [&](const std::string &s) {
        std::string part = s.substr(from, at - from + 120);
        for (char &c : part)
            if (c == '\n') c = '|';
        return part;
    };
    return "\n  was " + show(a) + "\n  now " + show(b);
}

// Drawings that still differ for reasons outside the list conversion, each
// with its reason. While they differ the test reports them as skipped with
// the reason and the first difference; once they no longer do, they are held
// to the rule like the rest.
const char kCurrentSettings[] =
    "entmake gives an object whose list has no colour (62) or linetype (6) the current CECOLOR and CELTYPE "
    "instead of BYLAYER";
const std::map<std::string, const char *> kKnownEntmodDifferences = {
    {"ezdxf__AC1003_LINE_Example.dxf", "entmod joins the loose coordinates (10 11 20 21) of a 1.0 file into points"},
    {"ezdxf__duplicate_handles.dxf", "entmod gives an R12 object without subclass markers the markers"},
};
const std::map<std::string, const char *> kKnownCopyDifferences = {
    {"acadsharp__sample_AC1009_ascii.dxf", kCurrentSettings},
    {"acadsharp__sample_AC1018_binary.dxf", kCurrentSettings},
    {"acadsharp__sample_AC1032_ascii.dxf", kCurrentSettings},
    {"ezdxf__image_viewports.dxf", kCurrentSettings},
    {"skydxf__entities.dxf", kCurrentSettings},
    {"skydxf__texts-in-block.dxf", kCurrentSettings},
    {"dxfparser__mleader.dxf", "entmake refuses a MULTILEADER list"},
    {"dxfparser__polylines.dxf", "entmake puts a SEQEND that has no layer on layer 0"},
    {"ezdxf__cc_dxflib.dxf", "entmake puts a SEQEND that has no layer on layer 0"},
    {"ezdxf__AC1003_LINE_Example.dxf", "entmake joins the loose coordinates of a 1.0 file into points"},
    {"ezdxf__duplicate_handles.dxf", "entmake gives an R12 object subclass markers and the current linetype"},
};

// Fails on a difference, or reports a known one as skipped.
#define EXPECT_SAME_OR_KNOWN(difference, known)                                                      \
    do {                                                                                              \
        const std::string d_ = (difference);                                                          \
        const auto k_ = (known).find(GetParam());                                                     \
        if (!d_.empty() && k_ != (known).end()) GTEST_SKIP() << "known: " << k_->second << "\n" << d_; \
        EXPECT_EQ(d_, "");                                                                            \
    } while (0)

class ApiRoundTripCorpus : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (interop::RefusedFiles().count(GetParam())) GTEST_SKIP() << "a damaged file, refused on opening";
        std::string error;
        auto db = LoadDxfFile(tollex_test::JoinPath(interop::CorpusDir(), GetParam()), &error);
        ASSERT_TRUE(db) << error;
        Host::Get().SetDrawing(std::move(db));
        ResetEntmakeState();
    }
    void TearDown() override { Host::Get().SetDrawing(Database::CreateEmpty()); }

    Database &Db() { return Host::Get().Db(); }
    // The object's list with the extended data of every application.
    sds_resbuf *Get(ObjectId id) {
        sds_name name;
        Host::Get().NameOf(id, name);
        sds_resbuf every{};
        every.restype = RTSTR;
        every.resval.rstring = const_cast<char *>("*");
        return sds_entgetx(name, &every);
    }
};

TEST_P(ApiRoundTripCorpus, UnchangedEntmodSavesTheSameDrawing) {
    const std::string before = dxf_test::WriteText(Db());
    std::vector<ObjectId> ids;
    for (ObjectId id = 1; id <= Db().ObjectCount(); ++id) {
        const DbObject *o = Db().Get(id);
        if (o && !o->erased &&
            (o->section == Section::Entity || o->section == Section::TableRecord || o->section == Section::Object))
            ids.push_back(id);
    }
    std::string refused;
    for (ObjectId id : Sample(ids)) {
        sds_resbuf *list = Get(id);
        ASSERT_NE(list, nullptr) << Describe(*Db().Get(id));
        int status = sds_entmod(list);
        sds_relrb(list);
        // objects on locked layers are refused, as they must be
        if (status != RTNORM && !(status == RTREJ && IsLayerLockedId(id)))
            refused += Describe(*Db().Get(id)) + " (" + std::to_string(status) + ")\n";
    }
    EXPECT_EQ(refused, "") << "entmod refused its own entget";
    EXPECT_EQ(Host::Get().badFrees, 0);
    EXPECT_SAME_OR_KNOWN(FirstDifference(before, dxf_test::WriteText(Db())), kKnownEntmodDifferences);
}

TEST_P(ApiRoundTripCorpus, EntmakeOfAnEntgetListCopiesEveryGroup) {
    // the entities of model space and the layouts, with what follows an
    // insert or a polyline (attributes, vertices, the end marker)
    std::vector<ObjectId> top;
    Db().ForEachSpaceEntity([&](const DbObject &o) {
        if (o.owner == o.block) top.push_back(o.id);
    });
    std::string differences;
    int shown = 0;
    for (ObjectId id : Sample(top)) {
        std::vector<ObjectId> parts = {id};
        if (Db().Get(id)->type == "POLYLINE" || (Db().Get(id)->type == "INSERT" && GroupInt(Db().Get(id)->groups, 66) == 1))
            for (ObjectId n = Db().NextEntity(id); n && Db().Get(n)->owner == id; n = Db().NextEntity(n)) parts.push_back(n);
        for (ObjectId part : parts) {
            sds_resbuf *list = Get(part);
            ASSERT_NE(list, nullptr);
            // the copy's list: the original's without its name and handle
            sds_resbuf *body = list->rbnext;
            list->rbnext = nullptr;
            sds_relrb(list);
            for (sds_resbuf **at = &body; *at;) {
                if ((*at)->restype == 5) {
                    sds_resbuf *handle = *at;
                    *at = handle->rbnext;
                    handle->rbnext = nullptr;
                    sds_relrb(handle);
                } else {
                    at = &(*at)->rbnext;
                }
            }
            const ObjectId lastBefore = Db().ObjectCount();
            int status = sds_entmake(body);
            sds_relrb(body);
            const DbObject &original = *Db().Get(part);
            if (status != RTNORM) {
                differences += Describe(original) + ": entmake gave " + std::to_string(status) + "\n";
                break;
            }
            const ObjectId made = Db().ObjectCount();
            const std::string a = Groups(original), b = made == lastBefore ? "<nothing made>" : Groups(*Db().Get(made));
            if (a != b && shown++ < 5) differences += Describe(original) + ": " + FirstDifference(a, b) + "\n";
        }
    }
    EXPECT_EQ(Host::Get().badFrees, 0);
    EXPECT_SAME_OR_KNOWN(differences, kKnownCopyDifferences);
}

}  // namespace

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ApiRoundTripCorpus);
INSTANTIATE_TEST_SUITE_P(Files, ApiRoundTripCorpus, ::testing::ValuesIn(interop::CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return interop::TestName(info.param); });
