// The JNI bridge inside a real JVM. The JVM's HostActivity stand-in (HostActivity.java.in) loads
// libpebblewick_jni.so, which this program links too, so the game the driver runs is the one the
// JVM talks to. Checked: the host methods' names, signatures and strings as Java receives them, a
// missing or throwing method, calls from a thread the JVM does not know, and every native called
// from a Java thread with its effect on the game thread at the next frame.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/ad_hook.h"
#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/host_bridge.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "host/jni/jni_host.h"
#include "tests/jni/test_jvm.h"
#include "tests/support/game_driver.h"

// Under the sanitisers: the JVM keeps its heap to the end, so no leak report; and it handles
// SIGSEGV itself (safepoints, null checks), so its handlers must be allowed to win.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:allow_user_segv_handler=1"; }

using namespace twig;
using pw_jni_test::Jvm;
using pw_jni_test::jvm;
using pw_jni_test::toStd;
using pw_test::GameDriver;

namespace {

struct Call {
    std::string name, signature;
    std::optional<std::string> arg;
    std::string thread;
};

// Turns each pair of hex digits into one byte, so "2f74" becomes "/t". A last digit without a
// partner is dropped, empty input gives an empty string, and a pair that does not start with a hex
// digit makes std::stoi throw.
std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<std::string> split(const std::string& s, char sep) {
    // Starting with one empty field keeps out.back() valid from the first character on. Empty
    // fields are kept too: "a||b" gives "a", "", "b", so a record whose argument is the empty
    // string still has its four fields.
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Notes each hook call by name together with the thread it ran on. The two vectors grow in step,
// so the order of calls and the thread of each can be checked after the frame.
struct RecordingAdHook : AdHook {
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    // A value no reset in these tests produces, so a hook that was not called shows.
    float ratio = -1;
    void note(const char* e) {
        events.push_back(e);
        threads.push_back(std::this_thread::get_id());
    }
    void setViewScaleRatio(float r, int source) override {
        ratio = r;
        // The source goes into the recorded name, so the comparison of events also fails when the
        // ratio comes with a source other than 2.
        note(source == 2 ? "setViewScaleRatio/2" : "setViewScaleRatio/other");
    }
    void showBannerAdWithSequence() override { note("showBannerAdWithSequence"); }
    void rewardAdSuccess() override { note("rewardAdSuccess"); }
    void showRewardAdWithSequence() override { note("showRewardAdWithSequence"); }
    void whenCloseFullAd() override { note("whenCloseFullAd"); }
};

class JniBridge : public ::testing::Test {
protected:
    void SetUp() override {
        Jvm& j = jvm();
        // A fatal failure here keeps the test body from running, so no test uses env or host when
        // the JVM did not start. TearDown() still runs, and resetting an empty g does no harm.
        ASSERT_TRUE(j.error.empty()) << j.error;
        env = j.env;
        host = j.host;
        g = std::make_unique<GameDriver>(2340, 1080);
        setHostBridge(&pw_jni::host());  // the driver installs its recorder; this test is about JNI
        // These are static fields of the Java class and the JVM is shared by the tests, so a value
        // set by one test would last into the next. The final takeCalls() throws away what was
        // recorded up to here, so each test counts its own calls alone.
        setField("connected", true);
        setField("acceptLinks", true);
        setField("loadingBarThrows", false);
        takeCalls();
    }
    void TearDown() override {
        // A test's hook is a local of its body and is already destroyed by now. The pointer is
        // cleared before the driver goes, so that nothing run while the game shuts down can reach
        // it.
        setAdHook(nullptr);
        g.reset();
    }

    void setField(const char* name, bool v) {
        jfieldID f = env->GetStaticFieldID(host, name, "Z");
        ASSERT_NE(f, nullptr) << name;
        env->SetStaticBooleanField(host, f, v ? JNI_TRUE : JNI_FALSE);
    }

    // Fetches and empties the Java side's list of calls, so a second take without a call in
    // between returns nothing. The tests lean on this to tie calls to the operation just before.
    std::vector<Call> takeCalls() {
        jmethodID m = env->GetStaticMethodID(host, "takeCalls", "()[Ljava/lang/String;");
        auto arr = static_cast<jobjectArray>(env->CallStaticObjectMethod(host, m));
        std::vector<Call> out;
        for (jsize i = 0, n = env->GetArrayLength(arr); i < n; ++i) {
            auto s = static_cast<jstring>(env->GetObjectArrayElement(arr, i));
            auto f = split(toStd(env, s), '|');
            // This thread does not return into Java, which is when local references would be freed
            // by themselves, so each one is released by hand or they would pile up over the run.
            env->DeleteLocalRef(s);
            // A record of another shape fails the test and is skipped, which keeps the indexing of
            // f[0] to f[3] below in range.
            if (f.size() != 4) {
                ADD_FAILURE() << "bad record";
                continue;
            }
            // "-" stands for no argument, while an empty field decodes to an empty string. As the
            // text travels in hex, a '|' inside an argument cannot be mistaken for a separator,
            // and bytes beyond ASCII come through unchanged.
            out.push_back(
                {f[0], f[1], f[2] == "-" ? std::nullopt : std::optional<std::string>(fromHex(f[2])), f[3]});
        }
        env->DeleteLocalRef(arr);
        return out;
    }

    // Has Java call the native named by which on a thread of its own and returns the result as
    // text; the tests expect "" from natives that return nothing. arg matters to natives that take
    // a number.
    std::string callFromJavaThread(const char* which, float arg = 0) {
        jmethodID m =
            env->GetStaticMethodID(host, "callFromJavaThread", "(Ljava/lang/String;F)Ljava/lang/String;");
        jstring w = env->NewStringUTF(which);
        auto r = static_cast<jstring>(env->CallStaticObjectMethod(host, m, w, jfloat(arg)));
        env->DeleteLocalRef(w);
        // Checked before r is touched: with an exception pending, the result is meaningless and
        // most JNI calls are not allowed. The word returned matches no expected result, so the
        // caller's check fails.
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            env->ExceptionClear();
            return "exception";
        }
        std::string out = toStd(env, r);
        env->DeleteLocalRef(r);
        return out;
    }

    // Asks the JVM by thread name, so it can tell whether a native thread that was attached under
    // that name is still known there.
    bool threadAlive(const char* name) {
        jmethodID m = env->GetStaticMethodID(host, "threadAlive", "(Ljava/lang/String;)Z");
        jstring s = env->NewStringUTF(name);
        bool r = env->CallStaticBooleanMethod(host, m, s) == JNI_TRUE;
        env->DeleteLocalRef(s);
        return r;
    }

    // A JNIEnv belongs to one thread. The helpers above use this one, so they must be called on
    // the test's own thread, not from a std::thread started in a test.
    JNIEnv* env = nullptr;
    jclass host = nullptr;
    std::unique_ptr<GameDriver> g;
};

TEST_F(JniBridge, LoadingTheLibraryInstallsTheJniHostInTheOneGameCopy) {
    // Two copies would each have their own globals, and the bridge installed when Java loads the
    // library would not be the one this program calls.
    EXPECT_EQ(pw_jni::javaVM(), jvm().vm) << "the JVM and this program must share one copy of the library";
    EXPECT_EQ(jvm().bridgeAfterLoad, &pw_jni::host()) << "JNI_OnLoad installs the host bridge";
}

// One operation of CommanBridge, the answers the Java side gives meanwhile, and the calls it must
// lead to, in order.
struct HostCase {
    const char* name;
    std::function<void()> op;
    bool connected, acceptLinks;
    std::vector<std::pair<std::string, std::optional<std::string>>> expect;  // method, argument
};

// The signature expected for each host method. A name not listed here counts as taking nothing and
// returning nothing, so a new method of another shape needs its own line.
std::string sig(const std::string& method) {
    if (method == "isConnected") return "()Z";
    if (method == "openURL") return "(Ljava/lang/String;)Z";
    if (method == "sharePhoto" || method == "SaveDirectPhoto" || method == "ShareDirectPhoto")
        return "(Ljava/lang/String;)V";
    return "()V";
}

TEST_F(JniBridge, EveryHostOperationReachesItsJavaMethodWithItsSignatureAndText) {
    auto* b = CommanBridge::getInstance();
    const char* pic = "/data/user/0/com.pebblewick.sorting/files/Saved_Image.png";
    const std::string store = PW_STORE_LINK, publisher = PW_PUBLISHER_LINK;
    // The link is compared character by character, spaces included: the text must reach Java
    // unescaped.
    const std::string mail = std::string("mailto:") + PW_SUPPORT_MAIL + "?cc=&subject=" + PW_DISPLAY_TITLE +
                             " Review &body=Write us your valuable review";
    // The last cases follow the fallbacks: with no connection, "more apps" shows the network
    // message and opens no link; with links refused, "contact" tries the mail link first and then
    // the store.
    std::vector<HostCase> cases = {
        {"share", [&] { b->openShareSheet(pic); }, true, true, {{"sharePhoto", pic}}},
        {"save", [&] { b->openSaveSheet(pic); }, true, true, {{"SaveDirectPhoto", pic}}},
        {"direct share", [&] { b->openSave_Direct_Sheet(pic); }, true, true, {{"ShareDirectPhoto", pic}}},
        {"loading bar", [&] { b->showLoadingBar(); }, true, true, {{"showLoadingBar", std::nullopt}}},
        {"exit", [&] { b->showExitDialog(); }, true, true, {{"showExitPop", std::nullopt}}},
        {"no network",
         [&] { b->showNetworkErrorMessage(); },
         true,
         true,
         {{"showNetworkErrorMessage", std::nullopt}}},
        {"more apps online",
         [&] { b->showMoreApps(); },
         true,
         true,
         {{"isConnected", std::nullopt}, {"openURL", publisher}}},
        {"more apps offline",
         [&] { b->showMoreApps(); },
         false,
         true,
         {{"isConnected", std::nullopt}, {"showNetworkErrorMessage", std::nullopt}}},
        {"rate refused", [&] { b->giveRate(); }, true, false, {{"openURL", store}}},
        {"contact, no mail app, no store",
         [&] { b->contactUs(); },
         true,
         false,
         {{"openURL", mail}, {"openURL", store}}},
    };
    for (auto& c : cases) {
        setField("connected", c.connected);
        setField("acceptLinks", c.acceptLinks);
        c.op();
        auto calls = takeCalls();
        // Fatal, because the loop below indexes c.expect by the position in calls.
        ASSERT_EQ(calls.size(), c.expect.size()) << c.name;
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].name, c.expect[i].first) << c.name;
            EXPECT_EQ(calls[i].signature, sig(c.expect[i].first)) << c.name;
            EXPECT_EQ(calls[i].arg, c.expect[i].second) << c.name;
            EXPECT_EQ(calls[i].thread, "main") << "called on the calling thread's environment";
        }
        EXPECT_FALSE(env->ExceptionCheck()) << c.name;
    }
    // The answer must follow the Java field both ways, so a constant result or one kept from an
    // earlier call would fail.
    for (bool on : {true, false}) {
        setField("connected", on);
        EXPECT_EQ(b->isInternetConnected(), on);
    }
    EXPECT_EQ(g->storeInt("isReviewCancle"), 0) << "refused links store nothing";
}

// The data folder gone under the running game, a file where it was: the host activity is asked
// once to tell the player that the progress cannot be saved, however many writes follow.
TEST_F(JniBridge, ProgressThatCannotBeSavedReachesTheHostActivityOnce) {
    auto* b = CommanBridge::getInstance();
    std::filesystem::remove_all(g->dataDir());
    // With a plain file under that name the folder cannot simply be made again, so the write below
    // has nowhere to go.
    std::ofstream(g->dataDir()) << "a file where the data folder was";
    b->SetIntUserDefault("Is_Level_Open_2", 1);
    auto calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "showSaveErrorMessage");
    EXPECT_EQ(calls[0].signature, "()V");
    EXPECT_EQ(calls[0].arg, std::nullopt);
    EXPECT_EQ(g->storeInt("Is_Level_Open_2"), 1) << "the run keeps it";
    // Two more writes, one of another type, and some frames: neither a later write nor a retry in
    // between may bring the message up again.
    b->SetIntUserDefault("Is_Level_Open_3", 1);
    b->SetBoolUserDefault("isMusicOn", false);
    g->step(30);
    EXPECT_TRUE(takeCalls().empty()) << "once a run";
}

TEST_F(JniBridge, TextBeyondTheBasicPlaneAndBrokenBytesArriveAsJavaText) {
    struct Case {
        std::string sent, received;
    };
    // The frog is four bytes in UTF-8 and a surrogate pair in Java, and must survive the trip both
    // ways. Each broken byte becomes one replacement character (EF BF BD): one for the lone FF,
    // two for the cut-off E2 82. The empty text must arrive as an empty string, not as null.
    for (const Case& c : {Case{"/sdcard/Pictures/Frosch \xF0\x9F\x90\xB8 gr\xC3\xBC"
                               "n.png",
                               "/sdcard/Pictures/Frosch \xF0\x9F\x90\xB8 gr\xC3\xBC"
                               "n.png"},
                          Case{"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
                          Case{"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"}, Case{"", ""}}) {
        CommanBridge::getInstance()->openShareSheet(c.sent.c_str());
        auto calls = takeCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].arg, c.received);
    }
}

TEST_F(JniBridge, MissingMethodsAndWrongSignaturesAreSkippedSilently) {
    auto& h = pw_jni::host();
    // Counted before the failing calls, so the comparison below shows that they logged nothing.
    size_t logLines = g->logs().size();
    EXPECT_FALSE(h.callStaticVoid("KidozBannerUnLoad", "()V", nullptr));
    EXPECT_FALSE(h.callStaticVoid("sharePhoto", "()V", nullptr)) << "same name, other signature";
    // The bool variant answers nullopt when the method could not be called, so the caller can tell
    // that from a host that said false.
    EXPECT_EQ(h.callStaticBool("isConnected", "()V"), std::nullopt);
    EXPECT_EQ(h.callStaticBool("showApplovinInterstitialAd", "()Z"), std::nullopt);
    EXPECT_FALSE(env->ExceptionCheck()) << "no NoSuchMethodError left pending";
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(g->logs().size(), logLines);

    // The ad layer's host methods answer as the host says; the next call works as usual.
    EXPECT_EQ(h.callStaticBool("showApplovinFullAd", "()Z"), std::optional<bool>(true));
    // A false that Java really returned: the optional holds a value, unlike in the failed lookups
    // above.
    EXPECT_EQ(h.callStaticBool("showApplovinRewardAd", "()Z"), std::optional<bool>(false));
    EXPECT_TRUE(h.callStaticVoid("KidozBannerLoad", "()V", nullptr));
    auto calls = takeCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].name, "KidozBannerLoad");
}

TEST_F(JniBridge, AHostMethodThatThrowsLeavesNothingPending) {
    // The call is recorded although the method throws, so it is still counted below.
    setField("loadingBarThrows", true);
    CommanBridge::getInstance()->showLoadingBar();
    EXPECT_FALSE(env->ExceptionCheck());
    // A second call right after the throw shows that the bridge is still usable; an exception left
    // pending would get in its way.
    CommanBridge::getInstance()->showExitDialog();
    auto calls = takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "showLoadingBar");
    EXPECT_EQ(calls[1].name, "showExitPop");
}

TEST_F(JniBridge, AThreadTheJvmDoesNotKnowIsAttachedForTheCallAndDetachedWhenItEnds) {
    std::thread t([] {
        CommanBridge::getInstance()->openShareSheet("/tmp/from-native-thread.png");
        CommanBridge::getInstance()->isInternetConnected();
    });
    // Joined before anything is read: both calls are then recorded, and the detaching that comes
    // with the thread's end is over, so threadAlive() cannot still find it.
    t.join();
    auto calls = takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].thread, "pebblewick-game");
    EXPECT_EQ(calls[0].arg, std::optional<std::string>("/tmp/from-native-thread.png"));
    EXPECT_EQ(calls[1].thread, "pebblewick-game") << "attached once, used for every call";
    EXPECT_FALSE(threadAlive("pebblewick-game")) << "detached when the thread ended";
}

TEST_F(JniBridge, NativesCalledFromAJavaThreadActOnTheGameThreadAtTheNextFrame) {
    RecordingAdHook hook;
    setAdHook(&hook);
    // The driver steps the game on the test's own thread, so that is the game thread here.
    const auto gameThread = std::this_thread::get_id();

    isShareRunning = true;
    EXPECT_EQ(callFromJavaThread("saveShareCallback"), "");
    // The native has returned but its work is only queued: the flag changes when the next step
    // runs the queue, not on the Java thread. The other natives below are checked in the same way.
    EXPECT_TRUE(isShareRunning);
    g->step();
    EXPECT_FALSE(isShareRunning);

    // Emptied so that the volume events found afterwards come from volumeOff and not from the
    // start of the game.
    g->clearSounds();
    EXPECT_EQ(callFromJavaThread("volumeOff"), "");
    EXPECT_TRUE(g->sounds().empty());
    g->step();
    auto fx = g->soundsOf(AudioEvent::EffectsVolume), music = g->soundsOf(AudioEvent::MusicVolume);
    ASSERT_FALSE(fx.empty());
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(fx.back().event.value, 0.0f);
    EXPECT_EQ(music.back().event.value, 0.0f);
    EXPECT_EQ(callFromJavaThread("volumeOn"), "");
    g->step();
    // Turning the volume on brings back a level for each channel, 0.5 for effects and 0.01 for
    // music, not full volume.
    EXPECT_EQ(g->soundsOf(AudioEvent::EffectsVolume).back().event.value, 0.5f);
    EXPECT_EQ(g->soundsOf(AudioEvent::MusicVolume).back().event.value, 0.01f);

    // All five are called before a single step, so the list below also proves that one frame runs
    // everything queued, in the order of the calls. A failed banner or reward ad leads to the
    // hook's matching "WithSequence" method.
    for (const char* n : {"resetviewscale", "failedToLoadBanner", "rewardAdSuccessCallback",
                          "rewardAdFailedCallback", "whenCloseFullAd"})
        EXPECT_EQ(callFromJavaThread(n, 100), "") << n;
    EXPECT_TRUE(hook.events.empty());
    g->step();
    EXPECT_EQ(hook.events,
              (std::vector<std::string>{"setViewScaleRatio/2", "showBannerAdWithSequence", "rewardAdSuccess",
                                        "showRewardAdWithSequence", "whenCloseFullAd"}));
    for (auto id : hook.threads) EXPECT_EQ(id, gameThread);
    // The 100 passed above is measured against the height of 1080 given to the driver in SetUp():
    // 1 - 100 / 1080 is about 0.907.
    EXPECT_FLOAT_EQ(hook.ratio, 1 - 100.0f / 1080);

    // These two return a value, so they answer at once and need no frame.
    EXPECT_EQ(callFromJavaThread("initScaleVal"), PW_APPLOVIN_SDK_KEY);
    EXPECT_EQ(callFromJavaThread("initStartApp"), PW_STARTAPP_APP_ID);
}

TEST_F(JniBridge, ViewScaleResetFromTheHostScalesTheRunningSceneBack) {
    Scene* s = Scene::create();
    Engine::getInstance().replaceScene(s);
    // One frame lets the new scene become the running one, which is the scene the reset acts on.
    g->step();
    // Scene and store are both put at 0.9, so the test can see each of them return to 1.
    s->setScale(1.0f, 0.9f);
    CommanBridge::getInstance()->SetFloatUserDefault("AdScaleRatio", 0.9f);
    EXPECT_EQ(callFromJavaThread("resetviewscale1"), "");
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    g->step();
    EXPECT_EQ(g->storeFloat("AdScaleRatio"), 1.0f);
    // The stored ratio is 1 after one frame, while the scene gets there through an action. It must
    // be over within the second that follows and leave the scale at exactly 1.
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    g->advance(1.0);
    EXPECT_EQ(s->getScaleY(), 1.0f);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

}  // namespace
