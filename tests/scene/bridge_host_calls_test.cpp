// CommanBridge's calls into the host activity: method names, JNI signatures and arguments, the
// network check in front of every link, and a host that lacks methods or is not there at all.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/host_bridge.h"
#include "tests/support/game_driver.h"

using pw_test::GameDriver;
using pw_test::HostCall;

namespace {

CommanBridge* bridge() { return CommanBridge::getInstance(); }

struct CallCase {
    const char* name;
    std::function<void()> op;
    const char* method;
    const char* signature;
    // Empty for a method that takes no argument, and compared as an optional, so an unexpected
    // argument fails the case just as a wrong one does.
    std::optional<std::string> arg;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the type. Without it a failure would print the raw bytes of the case.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class BridgeHostCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(BridgeHostCall, ReachesTheHostMethodWithItsSignatureAndArgument) {
    const CallCase& c = GetParam();
    GameDriver g;
    // Drops whatever starting the game recorded, so the exact count of one below belongs to the
    // operation alone.
    g.host().clear();
    c.op();
    auto calls = g.host().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, c.method);
    EXPECT_EQ(calls[0].signature, c.signature);
    EXPECT_EQ(calls[0].arg, c.arg);
    EXPECT_TRUE(calls[0].found);

    // The same call to a host that lacks the method is skipped without a trace in the game.
    g.host().setMissing(c.method);
    g.host().clear();
    size_t logLines = g.logs().size();
    c.op();
    // The recording host notes the attempt even when the method is missing and marks it as not
    // found, so the count is still 1. This is an assertion because the next line reads the first
    // call.
    ASSERT_EQ(g.host().count(c.method), 1);
    EXPECT_FALSE(g.host().calls()[0].found);
    EXPECT_EQ(g.logs().size(), logLines) << "a missing host method is skipped silently";
}

const char* kPicture = "/data/pebblewick/Saved_Image.png";

// The cases are built before the tests run, so each operation is a lambda that fetches the bridge
// only once the driver exists. In the signatures, V is a void result and Z a boolean; a letter
// that differs from the Java method makes the JNI lookup fail. The accented file name checks that
// non-ASCII text arrives unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, BridgeHostCall,
    ::testing::Values(
        CallCase{"ShareSheet", [] { bridge()->openShareSheet(kPicture); }, "sharePhoto",
                 "(Ljava/lang/String;)V", kPicture},
        CallCase{"SaveSheet", [] { bridge()->openSaveSheet(kPicture); }, "SaveDirectPhoto",
                 "(Ljava/lang/String;)V", kPicture},
        CallCase{"DirectShare", [] { bridge()->openSave_Direct_Sheet("über ünïcode.png"); },
                 "ShareDirectPhoto", "(Ljava/lang/String;)V", "über ünïcode.png"},
        CallCase{"LoadingBar", [] { bridge()->showLoadingBar(); }, "showLoadingBar", "()V", std::nullopt},
        CallCase{"ExitDialog", [] { bridge()->showExitDialog(); }, "showExitPop", "()V", std::nullopt},
        CallCase{"NetworkMessage", [] { bridge()->showNetworkErrorMessage(); }, "showNetworkErrorMessage",
                 "()V", std::nullopt},
        CallCase{"NetworkQuery", [] { bridge()->isInternetConnected(); }, "isConnected", "()Z",
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct LinkCase {
    const char* name;
    // `hasQuery` and `hasMessage` say whether the host has the method at all. Without the query,
    // `connected` has no effect.
    bool hasQuery, connected, hasMessage;
    // `asksMessage` means the call was attempted, so it is true even when the host has no such
    // method, as in NoQueryNoMessage.
    bool opens, asksMessage;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class BridgeOpenLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(BridgeOpenLink, OpensOnlyWithANetworkAndElseSaysSo) {
    const LinkCase& c = GetParam();
    GameDriver g;
    g.host().setMissing("isConnected", !c.hasQuery);
    g.host().setMissing("showNetworkErrorMessage", !c.hasMessage);
    g.host().setConnected(c.connected);
    // The space in the link is deliberate: the host must receive the text exactly as given,
    // without escaping.
    const std::string link = "https://play.google.com/store/apps/details?id=com.example.other game";

    for (auto [op, expectLink] :
         {std::pair<std::function<void()>, std::string>{[&] { bridge()->openLink(link); }, link},
          {[] { bridge()->showMoreApps(); }, PW_PUBLISHER_LINK}}) {
        // Cleared for each of the two operations, so the counts and the single opened link belong
        // to the one just run.
        g.host().clear();
        op();
        std::vector<std::string> names = g.host().methodNames();
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names[0], "isConnected") << "the network is asked first";
        EXPECT_EQ(g.host().count("openURL"), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(g.host().openedURLs(), std::vector<std::string>{expectLink});
        }
        EXPECT_EQ(g.host().count("showNetworkErrorMessage"), c.asksMessage ? 1 : 0);
    }
}

// The two NoQuery cases leave the host connected on purpose: the link still stays shut, which
// shows that a missing answer is taken as offline.
INSTANTIATE_TEST_SUITE_P(Cases, BridgeOpenLink,
                         ::testing::Values(LinkCase{"Online", true, true, true, true, false},
                                           LinkCase{"Offline", true, false, true, false, true},
                                           LinkCase{"NoQueryCountsAsOffline", false, true, true, false, true},
                                           LinkCase{"NoQueryNoMessage", false, true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BridgeHost, LinkRefusedByTheDeviceIsIgnored) {
    GameDriver g;
    g.host().setAcceptURL([](const std::string&) { return false; });
    bridge()->openLink("https://example.invalid/");
    // The refused attempt is recorded once, so the bridge does not try again.
    EXPECT_EQ(g.host().count("openURL"), 1);
    EXPECT_EQ(g.host().count("showNetworkErrorMessage"), 0) << "being online, there is nothing to tell";
}

TEST(BridgeHost, NetworkQueryAnswersWhatTheHostSays) {
    GameDriver g;
    // Going on, off and on again shows that the answer is asked for each time and not remembered.
    // The last value is true, so the false after the method goes missing cannot be a leftover.
    for (bool on : {true, false, true}) {
        g.host().setConnected(on);
        EXPECT_EQ(bridge()->isInternetConnected(), on);
    }
    g.host().setMissing("isConnected");
    EXPECT_FALSE(bridge()->isInternetConnected());
}

TEST(BridgeHost, WithoutAnyHostEveryCallIsSkipped) {
    GameDriver g;
    // The driver's own host is only unplugged here, not destroyed, and is put back below. The
    // checks in between are expectations rather than assertions, so a failure cannot skip that
    // step.
    HostBridge* saved = hostBridge();
    setHostBridge(nullptr);
    bridge()->openShareSheet(kPicture);
    bridge()->showLoadingBar();
    bridge()->showExitDialog();
    bridge()->openLink("https://example.invalid/");
    bridge()->showMoreApps();
    bridge()->giveRate();
    bridge()->contactUs();
    EXPECT_FALSE(bridge()->isInternetConnected());
    // One frame, so that anything a call might have put off would run while there is still no
    // host.
    g.step();
    EXPECT_EQ(g.storeInt("isReviewCancle"), 0) << "no opener: nothing opened, nothing stored";
    setHostBridge(saved);
    EXPECT_TRUE(g.host().calls().empty());
}

TEST(BridgeHost, ShareDoneEndsTheShare) {
    GameDriver g;
    // Set by hand, as no share is started here; the test covers only the end of one.
    isShareRunning = true;
    bridge()->shareDone();
    EXPECT_FALSE(isShareRunning);
}

TEST(BridgeHost, HostClassNameIsTheBuildSetting) {
    // Two names for the same class path; the comparison is by content, not by pointer. JNI looks
    // classes up as "a/b/C", so a dotted name would not be found.
    EXPECT_STREQ(AppActivityClassName, PW_HOST_ACTIVITY_CLASS);
    EXPECT_STREQ(AppActivityClassName1, PW_HOST_ACTIVITY_CLASS);
    EXPECT_EQ(std::string(AppActivityClassName).find('.'), std::string::npos)
        << "JNI names are slash-separated";
}

}  // namespace
