// The ad configuration: the stored lists and interval at start-up, the one request per launch to
// a real HTTPS server on 127.0.0.1, and what each kind of reply leaves in the store and the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ads/ad_network.h"
#include "engine/base/log.h"
#include "screens/main_scrren.h"
#include "tests/support/ad_config_server.h"
#include "tests/support/game_driver.h"

namespace {

using pw_test::AdConfigServer;
using pw_test::GameDriver;
using Strings = std::vector<std::string>;

// Compared with the whole body received, so the order of the two fields counts as well.
const char* const kRequestBody = "platform=Android&package_name=" PW_APP_PACKAGE_ID;

// Counts the AdNetwork lines that contain `text` anywhere, so a prefix such as "Reward Ad
// Sequence" counts all the entries listed, and "AdCounter : " matches whatever the number is.
int linesWith(const GameDriver& g, const std::string& text) {
    int n = 0;
    for (auto& l : g.logs())
        if (l.tag == "AdNetwork" && l.text.find(text) != std::string::npos) ++n;
    return n;
}

// Rebuilds a list from its stored form: a `_counter` and entries numbered from 1. With a counter
// of 2 it reads key_1 and key_2 and ignores a key_3 left from a longer list; a counter of 0 gives
// an empty list.
Strings stored(const GameDriver& g, const std::string& key) {
    Strings out;
    for (int n = 1; n <= g.storeInt(key + "_counter"); ++n)
        out.push_back(g.storeString(key + "_" + std::to_string(n)));
    return out;
}

// Launches (or relaunches) against `server`, plays the splash through and waits for the reply to
// be handled. Real time passes for the reply, so each frame is followed by a short pause; the
// loop is bounded. Returns the layer's result lines in the log ("Succeeded" / "Failed").
struct Launch {
    // Only the "Succeeded" and "Failed" lines logged since this launch began, each ended by a
    // newline.
    std::string printed;
    std::string stdoutText;  // what went to standard output meanwhile: nothing, the log is on stderr
    // Stays false if the frame limit ran out before the reply was handled, so tests assert it
    // before looking at results.
    bool replied = false;
};

// A null `server` means an offline launch. With `trustServer` false the server's CA file is not
// passed on, so its certificate cannot be verified.
Launch launch(GameDriver* g, const AdConfigServer* server, bool trustServer = true, long timeoutMs = 5000) {
    AdServerOptions o;
    if (server) {
        o.baseUrl = server->url();
        if (trustServer) o.extraCaFile = server->caFile();
        o.totalTimeoutMs = timeoutMs;
    } else {
        o.offline = true;
    }
    // Has to be set before relaunch(), which boots the game with these options.
    GameDriver::adServerForNextBoot() = o;
    // One driver can be launched several times and its log keeps the earlier lines, so the loop
    // below waits for one line more than there were, not for the first one.
    int before = linesWith(*g, "AdCounter : ");
    const size_t logFrom = g->logs().size();
    testing::internal::CaptureStdout();
    g->relaunch();
    Launch l;
    // Sixty steps make a second of game time, so about 192 frames pass before 3.2 s. The other
    // 3800 or so pause 2 ms each, which gives at least 7.6 s of real time, more than the default
    // timeout of 5 s.
    for (int i = 0; i < 4000 && !l.replied; ++i) {
        g->step();
        l.replied = linesWith(*g, "AdCounter : ") > before;
        if (g->now() > 3.2) usleep(2000);
    }
    l.stdoutText = testing::internal::GetCapturedStdout();
    const auto& lines = g->logs();
    // Starting at `logFrom` keeps the result of an earlier launch out of `printed`.
    for (size_t i = logFrom; i < lines.size(); ++i)
        if (lines[i].tag == "AdNetwork" && (lines[i].text == "Succeeded" || lines[i].text == "Failed"))
            l.printed += lines[i].text + "\n";
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns a Launch.
    EXPECT_EQ(l.stdoutText, "");
    return l;
}

void expectOneRequest(const AdConfigServer& server) {
    auto requests = server.requests();
    // Guards the requests[0] below. A failure leaves only this helper; the calling test goes on.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/advertisement/ads/list");
    EXPECT_EQ(requests[0].body, kRequestBody);
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
}

// With nothing stored and no server, the defaults must be both in the globals the game reads and
// in the store, so that the next launch finds them.
TEST(AdConfig, FirstLaunchOfflineRunsOnOneAdMobPerKindAndThirtyFiveSeconds) {
    GameDriver g(568, 320);
    Launch l = launch(&g, nullptr);
    ASSERT_TRUE(l.replied);
    EXPECT_NE(l.printed.find("Failed"), std::string::npos);
    EXPECT_EQ(l.printed.find("Succeeded"), std::string::npos);
    for (auto* seq : {&bannerAdSequence, &intertialAdSequence, &rewardAdSequence})
        EXPECT_EQ(*seq, Strings{"ADMOB"});
    for (const char* key : {"bannerAdSequence", "intertialAdSequence", "rewardAdSequence"}) {
        EXPECT_EQ(g.storeInt(std::string(key) + "_counter"), 1) << key;
        EXPECT_EQ(stored(g, key), Strings{"ADMOB"}) << key;
    }
    EXPECT_EQ(g.storeInt("AD_SHOW_COUNTER"), 35);
    EXPECT_EQ(AD_SHOW_COUNTER, 35);
    // The log holds one request attempt even when offline, and the failure path still lists the
    // banner and interstitial entries and the timer.
    EXPECT_EQ(linesWith(g, "Get Ad Values Call"), 1);
    EXPECT_EQ(linesWith(g, "Banner Ad Sequence 0 : ADMOB"), 1);
    EXPECT_EQ(linesWith(g, "Intertial Ad Sequence 0 : ADMOB"), 1);
    EXPECT_EQ(linesWith(g, "Reward Ad Sequence"), 0) << "a failed request does not list the rewarded entries";
    EXPECT_EQ(linesWith(g, "AdCounter : 35"), 1);
}

// What a reply over the wire leaves behind, one case per row.
struct ReplyCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    AdConfigServer::Reply reply;
    bool succeeded;
    Strings banner, interstitial, rewarded;
    // Expected both in the global and in the store. It is 35 when the reply is refused or has no
    // "ads" object to read, and -1 when "ads" is there without an "adTimer".
    int timer;
    const char* logged;  // a line the layer must log ("" for none)
};

class AdConfigReply : public testing::TestWithParam<ReplyCase> {};

// Runs one row from an empty store to the reply and checks the globals, the store and the log
// against it. The server is made before the game and so outlives it.
TEST_P(AdConfigReply, StoresAndLogsWhatTheReplySays) {
    const ReplyCase& c = GetParam();
    AdConfigServer server(c.reply);
    ASSERT_TRUE(server.running());
    GameDriver g(568, 320);
    Launch l = launch(&g, &server);
    ASSERT_TRUE(l.replied);
    expectOneRequest(server);
    EXPECT_NE(l.printed.find(c.succeeded ? "Succeeded" : "Failed"), std::string::npos) << l.printed;
    EXPECT_EQ(l.printed.find(c.succeeded ? "Failed" : "Succeeded"), std::string::npos) << l.printed;
    EXPECT_EQ(bannerAdSequence, c.banner);
    EXPECT_EQ(intertialAdSequence, c.interstitial);
    EXPECT_EQ(rewardAdSequence, c.rewarded);
    EXPECT_EQ(stored(g, "bannerAdSequence"), c.banner);
    EXPECT_EQ(stored(g, "intertialAdSequence"), c.interstitial);
    EXPECT_EQ(stored(g, "rewardAdSequence"), c.rewarded);
    EXPECT_EQ(AD_SHOW_COUNTER, c.timer);
    EXPECT_EQ(g.storeInt("AD_SHOW_COUNTER"), c.timer);
    // The log numbers entries from 0 while the store numbers them from 1: banner[0] is logged as
    // "Banner Ad Sequence 0" and stored as bannerAdSequence_1.
    for (size_t i = 0; i < c.banner.size(); ++i)
        EXPECT_EQ(linesWith(g, "Banner Ad Sequence " + std::to_string(i) + " : " + c.banner[i]), 1);
    // Rewarded entries are listed only after a success, one line each.
    EXPECT_EQ(linesWith(g, "Reward Ad Sequence"), c.succeeded ? int(c.rewarded.size()) : 0);
    EXPECT_EQ(linesWith(g, "AdCounter : " + std::to_string(c.timer)), 1);
    if (*c.logged) {
        EXPECT_EQ(linesWith(g, c.logged), 1) << c.logged;
    }
    // The endpoint is a setting that stays out of the log.
    for (auto& line : g.logs()) EXPECT_EQ(line.text.find(server.url()), std::string::npos) << line.text;
}

// What a list holds when no reply has set it.
const Strings kAdmob = {"ADMOB"};

// The rows pin down these rules. Keys match in any case and the first match wins: "ADS" hides the
// later "ads" with its 99, and "45x" is read as 45. A list absent from the reply keeps its value,
// while an empty one empties it. An entry without a name becomes "ad_name Not Set". An empty body
// counts as success and changes nothing. A refused reply is dropped whole: the NumberName row
// carries a valid timer of "60", yet 35 stays.
INSTANTIATE_TEST_SUITE_P(
    Replies, AdConfigReply,
    testing::Values(
        ReplyCase{"TimerAndBannerOnly",
                  {R"({"status":1,"ads":{"adTimer":"60","bannerAdSequence":[{"ad_name":"UNITY","ad_id":"1"},)"
                   R"({"ad_name":"ADMOB","ad_id":"2"}]}})"},
                  true,
                  {"UNITY", "ADMOB"},
                  kAdmob,
                  kAdmob,
                  60,
                  ""},
        ReplyCase{
            "NamesInAnyCaseFirstMatchWins",
            {R"({"ADS":{"ADTIMER":"45x","BannerAdSequence":[{"AD_NAME":"KIDOZ"},{"Ad_Name":"STARTAPP"}],)"
             R"("bannerAdSequence":[{"ad_name":"ADMOB"}],"RewardedAdSequence":[{"ad_id":"9"}]},)"
             R"("ads":{"adTimer":"99"}})"},
            true,
            {"KIDOZ", "STARTAPP"},
            kAdmob,
            {"ad_name Not Set"},
            45,
            ""},
        ReplyCase{"LowerCaseNameKeptAsReceived",
                  {R"({"ads":{"adTimer":"35","intertialAdSequence":[{"ad_name":"admob"}]}})"},
                  true,
                  kAdmob,
                  {"admob"},
                  kAdmob,
                  35,
                  ""},
        ReplyCase{"EmptyListsAndMissingTimer",
                  {R"({"ads":{"bannerAdSequence":[],"intertialAdSequence":[],"rewardedAdSequence":[]}})"},
                  true,
                  {},
                  {},
                  {},
                  -1,
                  ""},
        ReplyCase{"EmptyBody", {""}, true, kAdmob, kAdmob, kAdmob, 35, ""},
        ReplyCase{"ServerError", {R"({"ads":{"adTimer":"60"}})", 500}, false, kAdmob, kAdmob, kAdmob, 35, ""},
        ReplyCase{"NotAnObject",
                  {R"(["ads"])"},
                  false,
                  kAdmob,
                  kAdmob,
                  kAdmob,
                  35,
                  "Ad configuration reply not used: not a JSON object"},
        ReplyCase{"NumberTimer",
                  {R"({"ads":{"adTimer":60,"bannerAdSequence":[{"ad_name":"UNITY"}]}})"},
                  false,
                  kAdmob,
                  kAdmob,
                  kAdmob,
                  35,
                  "Ad configuration reply not used: \"adTimer\" is not text"},
        ReplyCase{"NumberName",
                  {R"({"ads":{"adTimer":"60","bannerAdSequence":[{"ad_name":7}]}})"},
                  false,
                  kAdmob,
                  kAdmob,
                  kAdmob,
                  35,
                  "is not text"},
        ReplyCase{"NoAdsObject",
                  {R"({"status":1,"message":"none"})"},
                  false,
                  kAdmob,
                  kAdmob,
                  kAdmob,
                  35,
                  "Ad configuration reply not used: no \"ads\" object"},
        // 255 KB of empty entries: the list is cut to what a walk can use, with a line saying so.
        ReplyCase{"EightyFiveThousandEmptyEntries",
                  {[] {
                      std::string list = "{}";
                      // Starts at 1 because the list already holds one entry: 2 bytes and then
                      // 84,999 times 3 make 254,999 bytes for 85,000 entries.
                      for (int i = 1; i < 85000; ++i) list += ",{}";
                      return R"({"ads":{"adTimer":"40","bannerAdSequence":[)" + list + "]}}";
                  }()},
                  true,
                  Strings(32, "ad_name Not Set"),
                  kAdmob,
                  kAdmob,
                  40,
                  "bannerAdSequence list of 85000 entries cut to 32"},
        ReplyCase{"TenMegabytes",
                  {R"({"ads":{"adTimer":"60","pad":")" + std::string(10 << 20, 'x') + R"("}})"},
                  false,
                  kAdmob,
                  kAdmob,
                  kAdmob,
                  35,
                  "reply longer than"}),
    [](const testing::TestParamInfo<ReplyCase>& i) { return std::string(i.param.name); });

// However the request fails, the log says how in a few words and never names the server.
TEST(AdConfig, AFailedRequestLogsItsKindAndNeverTheEndpoint) {
    // `kind` is the text expected right after "Ad configuration request failed: ".
    struct Case {
        std::string url, kind;
    };
    // The .invalid domain is reserved and never resolves, so the first case fails at the name
    // lookup. The second relies on nothing listening on port 1 of the local machine.
    const Case cases[] = {
        {"https://no-such-host.pebblewick.invalid", "the server's name could not be looked up"},
        {"https://127.0.0.1:1", "no connection to the server"}};
    for (const Case& c : cases) {
        GameDriver g(568, 320);
        AdServerOptions o;
        o.baseUrl = c.url;
        o.totalTimeoutMs = 3000;
        GameDriver::adServerForNextBoot() = o;
        g.relaunch();
        // Each case has a driver of its own, so the first "AdCounter : " line marks the end of its
        // request.
        for (int i = 0; i < 4000 && linesWith(g, "AdCounter : ") == 0; ++i) {
            g.step();
            if (g.now() > 3.2) usleep(2000);
        }
        EXPECT_EQ(linesWith(g, "Ad configuration request failed: " + c.kind), 1) << c.url;
        const std::string host = c.url.substr(8);
        for (auto& line : g.logs()) EXPECT_EQ(line.text.find(host), std::string::npos) << line.text;
        // The setting is static and outlives the driver; without the reset a later game could boot
        // with this address.
        GameDriver::adServerForNextBoot() = AdServerOptions{};
    }
}

// The reply would set UNITY and 60. Without the CA file the TLS handshake fails before the HTTP
// request is sent, so the server records none and the defaults stay.
TEST(AdConfig, AServerThatIsNotTrustedIsRefused) {
    AdConfigServer server({R"({"ads":{"adTimer":"60","bannerAdSequence":[{"ad_name":"UNITY"}]}})"});
    ASSERT_TRUE(server.running());
    GameDriver g(568, 320);
    Launch l = launch(&g, &server, /*trustServer=*/false);
    ASSERT_TRUE(l.replied);
    EXPECT_NE(l.printed.find("Failed"), std::string::npos);
    EXPECT_TRUE(server.requests().empty()) << "nothing is sent to a server whose certificate fails";
    EXPECT_EQ(bannerAdSequence, kAdmob);
    EXPECT_EQ(g.storeInt("AD_SHOW_COUNTER"), 35);
}

// One driver is used throughout, since the store has to carry over from launch to launch. The
// counter alone decides how much of a list is read back.
TEST(AdConfig, AShrunkListLeavesOldEntriesStoredButUnread) {
    GameDriver g(568, 320);
    {
        AdConfigServer three({R"({"ads":{"adTimer":"35","bannerAdSequence":[{"ad_name":"ADMOB"},)"
                              R"({"ad_name":"KIDOZ"},{"ad_name":"STARTAPP"}]}})"});
        ASSERT_TRUE(launch(&g, &three).replied);
        EXPECT_EQ(stored(g, "bannerAdSequence"), (Strings{"ADMOB", "KIDOZ", "STARTAPP"}));
    }
    {
        AdConfigServer one({R"({"ads":{"adTimer":"35","bannerAdSequence":[{"ad_name":"KIDOZ"}]}})"});
        ASSERT_TRUE(launch(&g, &one).replied);
    }
    // The shorter list overwrites entry 1 and the counter but deletes nothing, so entry 3 of the
    // first reply is still there.
    EXPECT_EQ(g.storeInt("bannerAdSequence_counter"), 1);
    EXPECT_EQ(g.storeString("bannerAdSequence_1"), "KIDOZ");
    EXPECT_EQ(g.storeString("bannerAdSequence_3"), "STARTAPP") << "left in the store";
    // The next launch, offline, reads one entry back.
    ASSERT_TRUE(launch(&g, nullptr).replied);
    EXPECT_EQ(bannerAdSequence, Strings{"KIDOZ"});
}

// A reply may leave a list empty and the timer at 0 for the running launch, but neither lasts: the
// next start treats both as not set.
TEST(AdConfig, EmptiedListsComeBackAsAdMobAtTheNextLaunch) {
    GameDriver g(568, 320);
    {
        AdConfigServer server({R"({"ads":{"adTimer":"abc","rewardedAdSequence":[]}})"});
        ASSERT_TRUE(launch(&g, &server).replied);
        EXPECT_TRUE(rewardAdSequence.empty());
        EXPECT_EQ(g.storeInt("AD_SHOW_COUNTER"), 0) << "no leading digits gives 0";
    }
    ASSERT_TRUE(launch(&g, nullptr).replied);
    // A stored count of 0 brings back the default list, and a stored timer of 0 becomes 35, in the
    // store as well.
    EXPECT_EQ(rewardAdSequence, kAdmob);
    EXPECT_EQ(AD_SHOW_COUNTER, 35);
    EXPECT_EQ(g.storeInt("AD_SHOW_COUNTER"), 35);
}

// The server takes the request and holds back its reply. The 1.5 s timeout is real time and well
// inside the frame limit of launch(), so `replied` shows that the timeout was handled as a
// failure.
TEST(AdConfig, AServerThatNeverAnswersTimesOutWhileTheGamePlaysOn) {
    AdConfigServer server({"", 200, /*hang=*/true});
    ASSERT_TRUE(server.running());
    GameDriver g(568, 320);
    Launch l = launch(&g, &server, true, /*timeoutMs=*/1500);
    ASSERT_TRUE(l.replied) << "the timeout ends the request";
    EXPECT_NE(l.printed.find("Failed"), std::string::npos);
    // Shows that the request had reached the server, so the failure comes from the missing reply
    // and not from the connection.
    expectOneRequest(server);
    // The wait cost the game no frames: the splash moved on and the menu ran meanwhile.
    EXPECT_NE(g.findLayer<Main_Scrren>(), nullptr);
    EXPECT_GT(g.now(), 3.2);
    EXPECT_EQ(bannerAdSequence, kAdmob);
}

// Where the reply is read, held until the test lets it go. Made before the game, so that the
// game's end (which waits for the reader) comes first.
struct HeldReader {
    // Guards `reading`, `letGo` and `thread`, which the reading thread and the test share.
    std::mutex m;
    std::condition_variable cv;
    bool reading = false, letGo = false;
    // Set before `reading` under the same lock, so the test may read it once isReading() has
    // returned true.
    std::thread::id thread;
    // The hook captures `this`, so this object must outlive any reader that is inside it.
    HeldReader() {
        AdNetwork::setReplyReadHook([this] {
            std::unique_lock<std::mutex> lock(m);
            thread = std::this_thread::get_id();
            reading = true;
            cv.notify_all();
            // Bounded: a reader on the game thread would wait for the very frame it holds up.
            cv.wait_for(lock, std::chrono::seconds(10), [this] { return letGo; });
        });
    }
    // Takes the hook away so that a later reply does not call into a destroyed object.
    ~HeldReader() { AdNetwork::setReplyReadHook(nullptr); }
    bool isReading() {
        std::lock_guard<std::mutex> lock(m);
        return reading;
    }
    // May be called more than once, and before the reader arrives: the wait checks `letGo` first
    // and then returns at once. Setting the flag under the lock keeps the wake-up from being
    // missed between the reader's check and its sleep.
    void release() {
        {
            std::lock_guard<std::mutex> lock(m);
            letGo = true;
        }
        cv.notify_all();
    }
};

// The reply is read on a thread of its own: while it is read the game draws its frames and has
// taken nothing of it, and what it says is taken on the game thread once it is read.
TEST(AdConfig, TheReplyIsReadOffTheGameThreadWhileTheFramesGoOnAndTakenOnIt) {
    AdConfigServer server({R"({"ads":{"adTimer":"50","bannerAdSequence":[{"ad_name":"UNITY"}]}})"});
    ASSERT_TRUE(server.running());
    HeldReader reader;
    GameDriver g(568, 320);
    // Declared after the game and so destroyed before it. If an assertion ends the test early, the
    // reader is let go first; otherwise the game's end would wait for it until the 10 s limit.
    struct LetGo {
        HeldReader& r;
        ~LetGo() { r.release(); }
    } letGoAtTheEnd{reader};
    // Declared before the sink, which writes to it by reference and is removed first.
    std::thread::id tookOn;
    // Removes the log sink on each way out of the test, as its lambda refers to a local variable.
    struct Sink {
        int id;
        ~Sink() { twig::removeLogSink(id); }
    } sink{twig::addLogSink([&tookOn](const std::string& tag, const std::string& line) {
        if (tag == "AdNetwork" && line == "Succeeded") tookOn = std::this_thread::get_id();
    })};
    AdServerOptions o;
    o.baseUrl = server.url();
    o.extraCaFile = server.caFile();
    GameDriver::adServerForNextBoot() = o;
    g.relaunch();
    // Stops when the reader is inside the hook, not when a result is logged, because no result can
    // come while the reader is held.
    for (int i = 0; i < 4000 && !reader.isReading(); ++i) {
        g.step();
        if (g.now() > 3.2) usleep(2000);
    }
    ASSERT_TRUE(reader.isReading()) << "the reply came";
    EXPECT_NE(reader.thread, std::this_thread::get_id()) << "read on the game thread";
    const double heldAt = g.now();
    // Sixty frames should move the game clock by one second. They must take less than the reader's
    // 10 s limit in real time, or the reply would go on by itself.
    g.step(60);
    EXPECT_NEAR(g.now() - heldAt, 1.0, 0.01) << "a second of frames while the reply is read";
    // The reply says 50 and UNITY; the values from the start must still be in place.
    EXPECT_EQ(AD_SHOW_COUNTER, 35) << "nothing of it taken before it is read";
    EXPECT_EQ(bannerAdSequence, kAdmob);
    EXPECT_EQ(linesWith(g, "Succeeded"), 0);

    reader.release();
    // Frames have to be stepped for the result to appear, since it is taken on the game thread.
    // The pauses give the reader at least 2 s in all to finish.
    for (int i = 0; i < 2000 && linesWith(g, "Succeeded") == 0; ++i) {
        g.step();
        usleep(1000);
    }
    EXPECT_EQ(AD_SHOW_COUNTER, 50);
    EXPECT_EQ(bannerAdSequence, Strings{"UNITY"});
    EXPECT_EQ(g.storeInt("AD_SHOW_COUNTER"), 50);
    EXPECT_EQ(tookOn, std::this_thread::get_id()) << "taken on the game thread";
}

// The relaunch comes while the server is still holding the request open. The old launch must end
// without waiting for it, and its result must not reach the new one.
TEST(AdConfig, LeavingWithARequestUnderWayNeitherWaitsNorCallsBack) {
    AdConfigServer server({"", 200, /*hang=*/true});
    ASSERT_TRUE(server.running());
    GameDriver g(568, 320);
    AdServerOptions o;
    o.baseUrl = server.url();
    o.extraCaFile = server.caFile();
    // Ten minutes, so the timeout cannot be what ends the request during the test.
    o.totalTimeoutMs = 600000;
    GameDriver::adServerForNextBoot() = o;
    g.relaunch();
    // Takes the game past the splash, to where the request is sent.
    g.advance(3.2);
    // No frames are stepped here: the request reaches the server without the game thread's help.
    // The wait is limited to about 10 s.
    for (int i = 0; i < 2000 && server.requests().empty(); ++i) usleep(5000);
    ASSERT_EQ(server.requests().size(), 1u) << "the request is under way";
    ASSERT_NE(AdNetwork::existing(), nullptr);

    g.relaunch();  // the old launch ends with its request open
    EXPECT_EQ(AdNetwork::existing(), nullptr) << "the new launch has not reached its ad start yet";
    // One second is well short of the 3.2 s the first launch was given to reach its request, so an
    // "AdCounter : " line here could only come from the old one.
    g.advance(1.0);
    EXPECT_EQ(linesWith(g, "AdCounter : "), 0) << "no reply reached the new launch";
}

}  // namespace
