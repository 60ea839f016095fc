// The object store of the drawing database: objects that keep their place
// while the drawing grows, the handle index through its growth, handles of
// erased and undone objects, handles found again once the space above the
// highest one is used up, and type names that read like strings.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "database/database.h"
#include "database/undo.h"

using namespace torvel;

namespace {

ObjectId Line(Database &db, double x, uint64_t handle = 0) {
    return db.AddEntity("line", {Group::Str(8, "0"), Group::Pt(10, x, 0), Group::Pt(11, x, 1)}, 0, 0, handle);
}

// Every object is found by its handle, and nothing else is found.
void ExpectIndexWhole(const Database &db) {
    std::set<uint64_t> handles;
    for (ObjectId id = 1; id <= db.ObjectCount(); ++id) {
        const DbObject *o = db.Get(id);
        ASSERT_TRUE(o);
        ASSERT_EQ(o->id, id);
        ASSERT_EQ(db.ByHandle(o->handle), id) << HandleToHex(o->handle);
        ASSERT_TRUE(handles.insert(o->handle).second) << "handle given twice: " << HandleToHex(o->handle);
    }
    EXPECT_EQ(db.ByHandle(0), 0u);
    if (db.NextHandle() != UINT64_MAX) {
        EXPECT_EQ(db.ByHandle(db.NextHandle()), 0u);
    }
    EXPECT_EQ(db.Get(ObjectId(db.ObjectCount() + 1)), nullptr);
}

}  // namespace

TEST(DatabaseStore, ObjectsStayPutAndAreFoundByHandleWhileTheDrawingGrows) {
    auto db = Database::CreateEmpty();
    const size_t start = db->ObjectCount();
    DbObject *first = db->Get(1);
    ObjectId firstLine = Line(*db, 0);
    const DbObject *firstLineObj = db->Get(firstLine);
    // handles the file chose: far apart, sharing their low bits, or the
    // highest ones, so that probes run into each other
    std::vector<uint64_t> chosen;
    for (uint64_t k = 1; k <= 300; ++k) chosen.push_back(k << 40);
    for (uint64_t k = 1; k <= 300; ++k) chosen.push_back(UINT64_MAX - 2 * k);
    for (uint64_t h : chosen) {
        ObjectId id = Line(*db, double(h & 1023), h);
        ASSERT_EQ(db->Get(id)->handle, h);
    }
    // then handles the drawing hands out, through many rehashes
    for (int i = 0; i < 30000; ++i) {
        ObjectId id = Line(*db, i);
        if ((i & (i - 1)) == 0) {   // at every power of two, the whole index
            ExpectIndexWhole(*db);
            if (::testing::Test::HasFatalFailure()) return;
        }
        ASSERT_EQ(db->ByHandle(db->Get(id)->handle), id);
    }
    EXPECT_EQ(db->ObjectCount(), start + 1 + chosen.size() + 30000);
    ExpectIndexWhole(*db);
    for (uint64_t h : chosen) EXPECT_EQ(db->Get(db->ByHandle(h))->handle, h);
    // a handle in use is not taken twice: the new object gets a fresh one
    ObjectId again = Line(*db, 1, chosen[0]);
    EXPECT_NE(db->Get(again)->handle, chosen[0]);
    EXPECT_EQ(db->Get(db->ByHandle(chosen[0]))->handle, chosen[0]);
    EXPECT_EQ(db->ByHandle(db->Get(again)->handle), again);
    // the objects made first are where they were
    EXPECT_EQ(db->Get(1), first);
    EXPECT_EQ(db->Get(firstLine), firstLineObj);
    EXPECT_EQ(firstLineObj->type, "LINE");
}

TEST(DatabaseStore, ErasedAndUndoneObjectsKeepTheirHandles) {
    auto db = Database::CreateEmpty();
    UndoLog log;
    db->undo = &log;
    ObjectId kept = Line(*db, 0);
    log.BeginStep("LINE");
    std::vector<ObjectId> made;
    for (int i = 0; i < 2000; ++i) made.push_back(Line(*db, i));
    log.EndStep();
    log.BeginStep("ERASE");
    db->SetErased(kept, true);
    log.EndStep();
    const uint64_t keptHandle = db->Get(kept)->handle;
    const uint64_t lastHandle = db->Get(made.back())->handle;
    EXPECT_EQ(db->ByHandle(keptHandle), kept);   // erased, still its handle's object

    ASSERT_EQ(log.Undo(*db, 2, [](const VariableImage &) {}), 2);
    EXPECT_FALSE(db->Get(kept)->erased);
    EXPECT_EQ(db->ByHandle(keptHandle), kept);
    for (ObjectId id : made) {
        ASSERT_TRUE(db->Get(id)->erased);   // undone creations stay as erased objects
        ASSERT_EQ(db->ByHandle(db->Get(id)->handle), id);
    }
    // their handles are never given again
    ObjectId next = Line(*db, 5);
    EXPECT_GT(db->Get(next)->handle, lastHandle);
    ExpectIndexWhole(*db);
}

TEST(DatabaseStore, HandlesAreFoundAgainOnceTheSpaceAboveIsUsedUp) {
    auto db = Database::CreateEmpty();
    Line(*db, 0, UINT64_MAX);
    EXPECT_EQ(db->NextHandle(), UINT64_MAX);
    // the lowest handles nobody uses, passing over those in use and the
    // reserved ones, through the index's growth
    std::set<uint64_t> reserved = {0x40, 0x41, 0x500};
    std::vector<uint64_t> expected;
    for (uint64_t h = 1; expected.size() < 3000; ++h)
        if (!db->ByHandle(h) && !reserved.count(h)) expected.push_back(h);
    db->reservedHandle = [&](uint64_t h) { return reserved.count(h) != 0; };
    for (uint64_t want : expected) ASSERT_EQ(db->Get(Line(*db, 0))->handle, want);
    db->reservedHandle = nullptr;
    EXPECT_EQ(db->NextHandle(), UINT64_MAX);
    ExpectIndexWhole(*db);
}

TEST(DatabaseStore, TypeNamesReadAsTheirText) {
    auto db = Database::CreateEmpty();
    ObjectId a = Line(*db, 0), b = Line(*db, 1);
    ObjectId c = db->AddEntity("Circle", {Group::Str(8, "0"), Group::Pt(10, 0, 0), Group::Real(40, 1)}, 0);
    const TypeName &line = db->Get(a)->type;
    EXPECT_EQ(line, db->Get(b)->type);
    EXPECT_EQ(&line.str(), &db->Get(b)->type.str());   // one text for the process
    EXPECT_NE(line, db->Get(c)->type);
    EXPECT_TRUE(line == "LINE" && line != "CIRCLE" && line == std::string("LINE"));
    EXPECT_TRUE(std::string("CIRCLE") == db->Get(c)->type);
    const std::string &asText = line;
    EXPECT_EQ(asText, "LINE");
    EXPECT_EQ(line + " " + db->Get(c)->type, "LINE CIRCLE");
    std::ostringstream out;
    out << db->Get(c)->type;
    EXPECT_EQ(out.str(), "CIRCLE");
    TypeName none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none, "");
    EXPECT_EQ(none, TypeName(std::string()));
    none = std::string("LINE");
    EXPECT_EQ(none, line);
}
