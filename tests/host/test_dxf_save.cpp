// Saving: atomic replacement, and output other programs accept.
#include <gtest/gtest.h>

#include <filesystem>

#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "host/test_dxf_util.h"
#include "support/test_paths.h"

using namespace torvel;
using tollex_test::JoinPath;
using tollex_test::MakeTempDir;
using tollex_test::ReadFileBytes;
using tollex_test::WriteFileBytes;

namespace fs = std::filesystem;

// Replaces an existing file. Afterwards the folder must hold only plan.dxf, with exactly the bytes
// WriteText produces, so no temporary or backup file is left beside it.
TEST(DxfSave, ReplacesTheFileAndLeavesNothingBeside) {
    std::string dir = MakeTempDir("save");
    std::string path = JoinPath(dir, "plan.dxf");
    ASSERT_TRUE(WriteFileBytes(path, "old contents"));
    auto db = Database::CreateEmpty();
    std::string error;
    ASSERT_TRUE(SaveDxfFile(*db, path, &error)) << error;
    EXPECT_EQ(ReadFileBytes(path), dxf_test::WriteText(*db));
    size_t files = 0;
    // Only regular files are counted, so the temporary directory's own entries do not affect the
    // total.
    for (const auto &entry : fs::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    auto back = LoadDxfFile(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(dxf_test::CompareDrawings(*db, *back), "");
}

TEST(DxfSave, FailureKeepsTheOldFile) {
    auto db = Database::CreateEmpty();
    std::string error;
    std::string dir = MakeTempDir("savefail");

    // the temporary file cannot be made: the old drawing stays as it was
    std::string path = JoinPath(dir, "plan.dxf");
    ASSERT_TRUE(WriteFileBytes(path, "old contents"));
    // A directory at the temporary name plan.dxf.saving~ stops the temporary file from being
    // created. The save must fail before the target is touched, and the message must name the
    // file.
    fs::create_directory(path + ".saving~");
    EXPECT_FALSE(SaveDxfFile(*db, path, &error));
    EXPECT_NE(error.find("plan.dxf"), std::string::npos) << error;
    EXPECT_EQ(ReadFileBytes(path), "old contents");

    // a folder where the file should go
    std::string folder = JoinPath(dir, "folder.dxf");
    // The target path is a non-empty directory. The save must fail and leave the directory and its
    // contents in place.
    fs::create_directory(folder);
    WriteFileBytes(JoinPath(folder, "inside.txt"), "kept");
    error.clear();
    EXPECT_FALSE(SaveDxfFile(*db, folder, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(ReadFileBytes(JoinPath(folder, "inside.txt")), "kept");

    // a folder that does not exist
    error.clear();
    // The parent folder does not exist, so the save must fail and explain why.
    EXPECT_FALSE(SaveDxfFile(*db, JoinPath(JoinPath(dir, "missing"), "plan.dxf"), &error));
    EXPECT_FALSE(error.empty());
}

// Saves an empty drawing, the sample and the upgraded R12 drawing, then has an external auditor
// check each file. The whole test is skipped at the first drawing if the auditor is not available.
TEST(DxfSave, OtherProgramsAuditTheOutputClean) {
    std::string dir = MakeTempDir("audit");
    std::string error;
    std::vector<std::pair<std::string, std::unique_ptr<Database>>> drawings;
    drawings.emplace_back("empty.dxf", Database::CreateEmpty());
    drawings.emplace_back("sample.dxf", LoadSampleDrawing(&error));
    drawings.emplace_back("r12.dxf", LoadDxfFile(tollex_test::SourcePath("tests/host/fixtures/r12_plan.dxf"), &error));
    for (auto &d : drawings) {
        ASSERT_TRUE(d.second) << d.first << ": " << error;
        std::string path = JoinPath(dir, d.first);
        ASSERT_TRUE(SaveDxfFile(*d.second, path, &error)) << error;
        bool available = false;
        std::string complaints = dxf_test::ExternalAudit(path, &available);
        if (!available) GTEST_SKIP() << "python3 with ezdxf is not installed";
        EXPECT_EQ(complaints, "") << d.first;
    }
    // the committed sample file itself
    bool available = false;
    // The committed sample is audited directly, without saving it first.
    EXPECT_EQ(dxf_test::ExternalAudit(tollex_test::SourcePath("samples/office.dxf"), &available), "");
}
