// A fresh drawing in the host linked into the test, a command line that
// records what the host prints, and a check that the test freed no block
// twice or with the wrong function (the host counts such frees; it is not put
// in strict mode here, which would abort the whole test run).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "api/host.h"

namespace frame_test {

class RecordingCommandLine : public torvel::CommandLine {
public:
    std::deque<std::string> input;
    std::string output;
    bool ReadLine(std::string *line) override {
        if (input.empty()) return false;
        *line = input.front();
        input.pop_front();
        return true;
    }
    void Write(const std::string &bytes) override { output += bytes; }
};

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        torvel::Host &host = torvel::Host::Get();
        host.SetDrawing(torvel::Database::CreateEmpty());
        saved_io_ = host.io;
        host.io = &console_;
        bad_frees_ = host.badFrees;
    }
    void TearDown() override {
        torvel::Host &host = torvel::Host::Get();
        EXPECT_EQ(bad_frees_, host.badFrees) << "a block was freed twice or with the wrong function";
        host.io = saved_io_;
    }
    torvel::Host &host() { return torvel::Host::Get(); }

    RecordingCommandLine console_;

private:
    torvel::CommandLine *saved_io_ = nullptr;
    long bad_frees_ = 0;
};

}  // namespace frame_test
