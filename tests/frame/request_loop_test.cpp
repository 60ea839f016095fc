// Registration, dispatch and the request loop against the host linked into
// the test: the host records what sds_defun registered and names the
// function code that sds_getfuncode reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frame/command_table.h"
#include "frame/sds.h"
#include "api/coroutine.h"
#include "frame_fixture.h"

namespace {

class RequestLoopTest : public frame_test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ClearRegistrations();
        host().refuseDefunAt = 0;
    }
    void TearDown() override {
        host().refuseDefunAt = 0;
        host().currentFunction = -1;
        ClearRegistrations();
        HostFixture::TearDown();
    }
    void ClearRegistrations() {
        host().functions.clear();
        host().functionNames.clear();
        host().defunCalls = 0;
    }
};

TEST_F(RequestLoopTest, RegistrationUsesTheRowIndexAsFunctionCode) {
    int reported = 0;
    HostReportedInstance = &reported;
    DialogResourceModule = nullptr;
    EXPECT_EQ(0, RegisterCommands());
    EXPECT_EQ(&reported, DialogResourceModule);
    ASSERT_EQ(static_cast<size_t>(CommandCount), host().functions.size());
    EXPECT_EQ(0, host().functions.at("C:LMAN"));
    EXPECT_EQ(1, host().functions.at("C:-LMAN"));
    EXPECT_EQ(29, host().functions.at("C:REVCLOUD"));
    EXPECT_EQ(33, host().functions.at("C:GALLERY"));
    EXPECT_EQ(46, host().functions.at("C:DDC"));

    // A second load request registers the same table again.
    EXPECT_EQ(0, RegisterCommands());
    EXPECT_EQ(static_cast<size_t>(CommandCount), host().functions.size());
    EXPECT_EQ(46, host().functions.at("C:DDC"));
    HostReportedInstance = nullptr;
}

TEST_F(RequestLoopTest, ARefusedRegistrationStopsTheRest) {
    host().refuseDefunAt = 1;
    EXPECT_EQ(RTERROR, RegisterCommands());
    EXPECT_TRUE(host().functions.empty());

    ClearRegistrations();
    host().refuseDefunAt = 11;  // the row of code 10
    EXPECT_EQ(RTERROR, RegisterCommands());
    EXPECT_EQ(10u, host().functions.size());
    EXPECT_EQ(9, host().functions.at("C:LAYMRG"));
    EXPECT_EQ(0u, host().functions.count("C:LAYDEL"));
    EXPECT_EQ(0u, host().functions.count("C:DDC"));
}

TEST_F(RequestLoopTest, DispatchIgnoresCodesOutsideTheTable) {
    // Real handlers are run end to end with their families; a code the
    // table does not have runs nothing and prints nothing.
    for (int code : {CommandCount, -1, 1000, -5001}) {
        console_.output.clear();
        host().currentFunction = code;
        EXPECT_EQ(-1, DispatchCommand()) << "code " << code;
        EXPECT_EQ("", console_.output) << "code " << code;
    }
}

TEST_F(RequestLoopTest, RequestsOtherThanLoadAndCallGetNoAction) {
    host().currentFunction = 0;
    for (short request : {short(SDS_RQXUNLD), short(SDS_RQSAVE), short(SDS_RQEND), short(SDS_RQQUIT), short(0),
                          short(101), short(103), short(32767)}) {
        HandleRequest(request);
        EXPECT_EQ("", console_.output) << "request " << request;
        EXPECT_TRUE(host().functions.empty()) << "request " << request;
    }
    HandleRequest(SDS_RQXLOAD);
    EXPECT_EQ(static_cast<size_t>(CommandCount), host().functions.size());
    HandleRequest(SDS_RQXUNLD);  // unloading keeps everything as it is
    EXPECT_EQ(static_cast<size_t>(CommandCount), host().functions.size());
}

// The loop runs on a stack of its own, as under the real host: sds_link
// switches back to the test, and sds_exit never returns to the plug-in.
TEST_F(RequestLoopTest, ABrokenLinkIsReportedAndEndsThePlugIn) {
    host().currentFunction = -1;
    host().pluginDead = false;
    torvel::Coroutine loop([] { RequestLoop(1, InitArgs); }, 1u << 20);
    loop.Resume();  // up to the first sds_link
    EXPECT_FALSE(loop.Finished());
    EXPECT_EQ("", console_.output);

    host().linkError = -7;
    loop.Resume();
    EXPECT_TRUE(host().pluginDead);
    EXPECT_FALSE(loop.Finished());

    char linkError[128];
    std::snprintf(linkError, sizeof linkError, LinkErrorMessage, -7);
    EXPECT_EQ(0u, console_.output.find(linkError)) << console_.output;
    EXPECT_NE(std::string::npos, console_.output.find("status -1")) << console_.output;
    host().pluginDead = false;
    host().linkError = 0;
}

}  // namespace
