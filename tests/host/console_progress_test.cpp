// The progress bar of long loads, saves and batches: nothing unless at a
// terminal and after the delay; the load through the byte-counting reader
// reads the same drawing as the plain one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "console/progress.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"

namespace {

std::string Contents(std::FILE *f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    return s;
}

}  // namespace

TEST(ConsoleProgress, ShownOnlyAtATerminalAndAfterTheDelay) {
    using std::chrono::milliseconds;
    {
        std::FILE *f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        { torvel::ProgressBar bar("loading x", false, f, milliseconds(0)); bar.Show(0.5, "1 MB"); }
        EXPECT_EQ(Contents(f), "");   // a pipe or a file: nothing
        std::fclose(f);
    }
    {
        std::FILE *f = std::tmpfile();
        { torvel::ProgressBar bar("loading x", true, f, milliseconds(60000)); bar.Show(0.5, "1 MB"); }
        EXPECT_EQ(Contents(f), "");   // quick work: nothing
        std::fclose(f);
    }
    {
        std::FILE *f = std::tmpfile();
        {
            torvel::ProgressBar bar("loading plan.dxf", true, f, milliseconds(0));
            bar.Show(0.5, "12.0 MB of 24.0 MB, 5000 objects");
            EXPECT_TRUE(bar.Shown());
        }
        std::string s = Contents(f);
        EXPECT_NE(s.find("loading plan.dxf [###############...............] 50% 12.0 MB of 24.0 MB, 5000 objects"),
                  std::string::npos) << s;
        // cleared when done, so the next prompt starts on a clean line
        EXPECT_EQ(s.substr(s.size() - 4), "\r\x1b[K");
        std::fclose(f);
    }
    EXPECT_EQ(torvel::ByteCount(800), "800 bytes");
    EXPECT_EQ(torvel::ByteCount(3 << 20), "3.0 MB");
}

TEST(ConsoleProgress, CountingLoadReadsTheSameDrawing) {
    std::string error;
    auto sample = torvel::LoadSampleDrawing(&error);
    ASSERT_TRUE(sample) << error;
    std::string path = "console-progress-sample.dxf";
    ASSERT_TRUE(torvel::SaveDxfFile(*sample, path, &error)) << error;
    auto plain = torvel::LoadDxfFile(path, &error);
    std::vector<std::string> warnings;
    auto counted = torvel::LoadDrawingWithProgress(path, &error, &warnings);
    ASSERT_TRUE(plain && counted) << error;
    EXPECT_EQ(plain->ObjectCount(), counted->ObjectCount());
    EXPECT_EQ(plain->Table("LAYER")->records.size(), counted->Table("LAYER")->records.size());
    std::remove(path.c_str());
    EXPECT_EQ(torvel::LoadDrawingWithProgress("no-such-drawing.dxf", &error, nullptr), nullptr);
    EXPECT_EQ(error, "the file cannot be read");
}
