// The desktop stand-in for the host activity, driven through CommanBridge as the game calls it.
#include "host/desktop/desktop_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/host_bridge.h"
#include "engine/base/clock.h"
#include "tests/support/files.h"
#include "tests/support/game_driver.h"

using pw_test::GameDriver;
using pw_test::readFile;
namespace fs = std::filesystem;

namespace {

// Drives the desktop host through the bridge the game uses and checks what reaches the player, the
// disk and the link opener. Desk joins a game driver to a DesktopHost whose hooks record notes,
// questions and quit calls, under a fixed clock and UTC, so that file names can be predicted.
// Calls go in through CommanBridge, and effects due at the next frame appear after a step of the
// driver. Links go to a shell script that records its arguments, which lets tests see exactly what
// was passed. The host bridge is global state, so each test that installs a host puts the driver's
// own back.
void writeFile(const fs::path& p, const std::string& text, bool executable = false) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    if (executable) fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
}

// Waits for a file a background process writes; false after a generous limit (never a timing check).
bool waitForFile(const fs::path& p) {
    // 1000 tries of 10 ms make about ten seconds. Existence alone counts, so the writer must make
    // the file appear complete, as FakeOpener does by renaming.
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(p)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Sets a variable for the life of the object, then restores the former value, or unsets it if
// there was none. Being process-wide, the change is also seen by programs started meanwhile.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    ScopedEnv(const char* n, const std::string& value) : name(n) {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* o = std::getenv(n)) old = o;
        setenv(n, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// An opener that waits for a go-ahead, then writes how many arguments it got and each one.
struct FakeOpener {
    fs::path dir, script, go, out;
    explicit FakeOpener(const fs::path& d) : dir(d), script(d / "opener"), go(d / "go"), out(d / "args") {
        // The arguments are written to a .part file that is then renamed, so whoever sees `args`
        // sees all of it. Its first line is the argument count: a link passed whole gives "1", one
        // split at a space gives more.
        writeFile(script,
                  "#!/bin/sh\n"
                  "while [ ! -e '" +
                      go.string() +
                      "' ]; do sleep 0.02; done\n"
                      "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                      out.string() +
                      ".part'\n"
                      "mv '" +
                      out.string() + ".part' '" + out.string() + "'\n",
                  true);
    }
};

// A game with the desktop host in place of the recorder, a scratch folder and a fixed clock.
struct Desk {
    // Declared first because `dir` and `pictures` are built from its data folder; members are
    // initialised in order of declaration.
    GameDriver g;
    fs::path dir = fs::path(g.dataDir()) / "desk";
    fs::path pictures = dir / "My Pictures";
    std::vector<std::string> notes;
    std::vector<bool> loading;
    std::vector<std::string> questions;
    std::function<void(bool)> answer;  // the question up, waiting for the player
    int quits = 0;
    std::unique_ptr<DesktopHost> host;
    std::optional<FakeOpener> opener;
    // Set before the constructor body runs, so the tzset there already finds UTC.
    ScopedEnv tz{"TZ", "UTC"};

    // With withOpener, links go to a FakeOpener in the scratch folder.
    explicit Desk(DesktopHostOptions o = {}, bool withOpener = false) {
        // Makes the C library take up the new TZ; without it, local time could still follow the
        // machine's zone and the expected 113045 in file names would not match.
        tzset();
        if (withOpener) {
            // The script must exist and its path be in the options before the host is built from
            // them.
            opener.emplace(dir / "opener");
            o.opener = opener->script.string();
        }
        // The clock counts in milliseconds, hence the factor. It does not advance, so every
        // picture saved in a test falls in the same second.
        twig::setWallClock([] { return int64_t(1718451045) * 1000; });  // 2024-06-15 11:30:45 UTC
        if (o.picturesDir.empty()) o.picturesDir = pictures.string();
        DesktopHostHooks h;
        // The answer callback is kept, not called, so the question stays open until the test calls
        // `answer`. The hooks capture `this`, which is why a Desk has to stay where it was built.
        h.ask = [this](const std::string& q, std::function<void(bool)> a) {
            questions.push_back(q);
            answer = std::move(a);
        };
        h.notify = [this](const std::string& t) { notes.push_back(t); };
        h.loadingIndicator = [this](bool on) { loading.push_back(on); };
        h.quit = [this] { ++quits; };
        host = std::make_unique<DesktopHost>(o, h);
        setHostBridge(host.get());
    }
    ~Desk() {
        // The destructor body runs before the members are destroyed, so the global bridge has let
        // go of `host` by the time it is deleted.
        setHostBridge(&g.host());
        twig::setWallClock(nullptr);
        tzset();
    }
    // Writes to the same path each time, as a capture that is replaced by the next one.
    fs::path picture(const std::string& bytes) {
        fs::path p = fs::path(g.dataDir()) / "Saved_Image.png";
        writeFile(p, bytes);
        return p;
    }
};

TEST(DesktopHost, ShareSavesANewlyNamedCopyNeverOverwritingAndThenEndsTheShare) {
    Desk d;
    ASSERT_FALSE(fs::exists(d.pictures)) << "the folder is made when needed";
    // Someone's file already has the name of the first share of this second.
    writeFile(d.pictures / "Pebblewick-20240615-113045-2.png", "theirs");

    // With the clock standing still, both shares want the same name. The first finds the plain one
    // free; the second finds it taken, finds -2 taken by the planted file, and settles on -3.
    std::vector<std::string> expected = {"Pebblewick-20240615-113045.png",
                                         "Pebblewick-20240615-113045-3.png"};
    for (size_t i = 0; i < expected.size(); ++i) {
        // Different bytes in each pass, so a copy left over from the first share could not pass
        // for the second.
        std::string bytes = "\x89PNG picture " + std::to_string(i);
        fs::path src = d.picture(bytes);
        isShareRunning = true;
        CommanBridge::getInstance()->openShareSheet(src.c_str());
        fs::path saved = d.pictures / expected[i];
        // Checked with no frame in between: the copy is finished when openShareSheet returns, and
        // only the end of the share waits for the step below.
        ASSERT_TRUE(fs::exists(saved)) << expected[i];
        EXPECT_EQ(readFile(saved), bytes);
        ASSERT_EQ(d.notes.size(), i + 1);
        EXPECT_NE(d.notes.back().find(saved.string()), std::string::npos)
            << "the player is told where it went";
        EXPECT_TRUE(d.g.logContains("Picture saved to " + saved.string()));
        EXPECT_TRUE(isShareRunning) << "the end of the share arrives like the phone's, at the next frame";
        d.g.step();
        EXPECT_FALSE(isShareRunning);
    }
    EXPECT_EQ(readFile(d.pictures / "Pebblewick-20240615-113045-2.png"), "theirs");
}

TEST(DesktopHost, ASaveOfAMissingPictureSaysSoAndStillEndsTheShare) {
    Desk d;
    isShareRunning = true;
    CommanBridge::getInstance()->openShareSheet((d.dir / "nothing-here.png").c_str());
    ASSERT_EQ(d.notes.size(), 1u);
    EXPECT_EQ(d.notes[0], "The picture could not be saved.");
    // is_empty throws on a missing folder, so this also requires the pictures folder to have been
    // made although the save failed.
    EXPECT_TRUE(fs::is_empty(d.pictures)) << "no half-written file is left behind";
    d.g.step();
    EXPECT_FALSE(isShareRunning);
}

// The capture swapped for a link during the share: what it points at (here a file of someone
// else's) never reaches the pictures folder.
TEST(DesktopHost, ACaptureThatIsALinkIsNotCopied) {
    Desk d;
    writeFile(d.dir / "secret", "another file's bytes");
    fs::path src = fs::path(d.g.dataDir()) / "Saved_Image.png";
    // create_symlink fails if the name is taken; remove does nothing when no capture is there.
    fs::remove(src);
    fs::create_symlink(d.dir / "secret", src);
    isShareRunning = true;
    CommanBridge::getInstance()->openShareSheet(src.c_str());
    ASSERT_EQ(d.notes.size(), 1u);
    EXPECT_EQ(d.notes[0], "The picture could not be saved.");
    // Unlike the missing-picture test, this accepts either outcome for the folder, absent or
    // empty, as long as no copy was made.
    EXPECT_TRUE(!fs::exists(d.pictures) || fs::is_empty(d.pictures));
    d.g.step();
    EXPECT_FALSE(isShareRunning) << "the share still ends";
}

TEST(DesktopHost, DirectSaveCopiesWithoutEndingAShare) {
    Desk d;
    fs::path src = d.picture("pixels");
    isShareRunning = true;
    CommanBridge::getInstance()->openSaveSheet(src.c_str());
    d.g.step();
    EXPECT_EQ(readFile(d.pictures / "Pebblewick-20240615-113045.png"), "pixels");
    // The flag was set by hand and is still up after a frame: openSaveSheet shares the copying but
    // does not signal the end of a share.
    EXPECT_TRUE(isShareRunning);
}

struct PicturesCase {
    const char* name;
    const char* toolOutput;  // what a fake xdg-user-dir prints; nullptr: no such tool
    const char* expectUnderHome;
};
// googletest uses this to print the parameter; otherwise it would show the struct's raw bytes,
// pointers included.
void PrintTo(const PicturesCase& c, std::ostream* os) { *os << c.name; }

class DesktopPictures : public ::testing::TestWithParam<PicturesCase> {};

TEST_P(DesktopPictures, FolderFromXdgUserDirElseHomePictures) {
    const PicturesCase& c = GetParam();
    fs::path root = pw_test::scratchDir("desk", c.name);
    fs::path home = root / "home", bin = root / "bin";
    fs::create_directories(home);
    fs::create_directories(bin);
    if (c.toolOutput) {
        std::string out = c.toolOutput;
        // Puts the scratch home in place of the word HOME, so "HOME/Bilder" becomes a full path.
        // Each search starts from the beginning, so the home path must not contain "HOME" itself
        // or the loop would not end.
        for (size_t at; (at = out.find("HOME")) != std::string::npos;) out.replace(at, 4, home.string());
        // The fake tool answers only when asked for PICTURES. It uses shell built-ins alone,
        // because PATH will hold nothing but `bin`.
        writeFile(bin / "xdg-user-dir", "#!/bin/sh\n[ \"$1\" = PICTURES ] || exit 1\necho '" + out + "'\n",
                  true);
    }
    ScopedEnv h("HOME", home.string());
    // With PATH cut down to this folder, an xdg-user-dir installed on the machine cannot be found,
    // and the NoTool case really has none.
    ScopedEnv p("PATH", bin.string());
    // A path below home is taken as given. The tool printing home itself counts as not configured,
    // and text that is no path is ignored; both lead to Pictures. None of these folders exists
    // beforehand, so the answer does not depend on that.
    EXPECT_EQ(DesktopHost::findPicturesDir(), (home / c.expectUnderHome).string());
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopPictures,
                         ::testing::Values(PicturesCase{"Configured", "HOME/Bilder", "Bilder"},
                                           PicturesCase{"Unconfigured", "HOME", "Pictures"},
                                           PicturesCase{"NoTool", nullptr, "Pictures"},
                                           PicturesCase{"Nonsense", "not a path", "Pictures"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopHost, LinksGoToTheOpenerAsOneArgumentInTheBackground) {
    Desk d({}, true);
    FakeOpener& opener = *d.opener;
    // Spaces, quotes and shell syntax must reach the opener untouched: no shell in between.
    const std::string link = "https://example.com/a b?q='x'&y=\"$(touch pwned)\";rm -rf / `id` *";
    // The script loops until `go` exists, so an openLink that waited for its opener would hang
    // here instead of returning.
    CommanBridge::getInstance()->openLink(link);
    // The opener is still waiting for its go-ahead, so the game was not held up by it.
    EXPECT_FALSE(fs::exists(opener.out));
    writeFile(opener.go, "");
    ASSERT_TRUE(waitForFile(opener.out));
    // The count of 1 shows that the spaces did not split the link, and the text itself that
    // nothing was expanded or unquoted.
    EXPECT_EQ(readFile(opener.out), "1\n" + link + "\n");
    // A shell run on the link would have executed the touch and left this file in the working
    // folder.
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    // Nothing of ours is left to reap: the opener was handed to init.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(DesktopHost, RateWithoutAnyOpenerLeavesThePopupAndTheStore) {
    DesktopHostOptions o;
    o.opener = "/nonexistent/xdg-open";
    Desk d(o);
    EXPECT_FALSE(d.host->openURL("https://example.com/"));
    // Asking for a rating goes through the same opener. As it cannot start, the stored flag must
    // stay 0, or the game would count the rating as dealt with.
    CommanBridge::getInstance()->giveRate();
    EXPECT_EQ(d.g.storeInt("isReviewCancle"), 0);
}

TEST(DesktopHost, ALinkThatLooksLikeAnOptionIsRefused) {
    Desk d({}, true);
    FakeOpener& opener = *d.opener;
    // Written up front, so an opener started later in the test finishes without waiting.
    writeFile(opener.go, "");
    // Passed on, this would be read by the opener as one of its own options instead of something
    // to open.
    EXPECT_FALSE(d.host->openURL("--help"));
    EXPECT_FALSE(d.host->openURL(""));
    // A space inside an otherwise proper link is no reason to refuse it; it goes through unchanged
    // as a single argument.
    EXPECT_TRUE(d.host->openURL("mailto:a@b.example?subject=Pebblewick Review &body=x"));
    ASSERT_TRUE(waitForFile(opener.out));
    EXPECT_EQ(readFile(opener.out), "1\nmailto:a@b.example?subject=Pebblewick Review &body=x\n");
}

TEST(DesktopHost, OfflineShowsTheNetworkMessageAndOpensNothing) {
    for (bool offline : {true, false}) {
        DesktopHostOptions o;
        o.offline = offline;
        // A new Desk for each pass, so the notes and the recorded arguments of one cannot show up
        // in the other.
        Desk d(o, true);
        FakeOpener& opener = *d.opener;
        writeFile(opener.go, "");
        EXPECT_EQ(CommanBridge::getInstance()->isInternetConnected(), !offline);
        CommanBridge::getInstance()->showMoreApps();
        EXPECT_EQ(d.notes.size(), offline ? 1u : 0u);
        if (offline) {
            EXPECT_NE(d.notes[0].find("No network"), std::string::npos);
            EXPECT_TRUE(d.g.logContains("No network connection"));
        } else {
            ASSERT_TRUE(waitForFile(opener.out));
            EXPECT_EQ(readFile(opener.out), std::string("1\n") + PW_PUBLISHER_LINK + "\n");
        }
    }
}

TEST(DesktopHost, ExitQuestionWaitsForTheAnswerAndQuitsOnYesOnly) {
    Desk d;
    CommanBridge::getInstance()->showExitDialog();
    ASSERT_EQ(d.questions, std::vector<std::string>{"Do you want to leave the game?"});
    ASSERT_TRUE(d.answer);
    // The call came back with the question still up: the game goes on meanwhile.
    d.g.advance(1.0);
    EXPECT_FALSE(d.host->quitRequested());
    // "No" closes the question without a trace: no quit request, no call of the quit hook, and the
    // dialog can be asked again.
    d.answer(false);
    EXPECT_FALSE(d.host->quitRequested());
    EXPECT_EQ(d.quits, 0);
    CommanBridge::getInstance()->showExitDialog();
    d.answer(true);
    EXPECT_TRUE(d.host->quitRequested());
    // One call in total, counted over both questions: the "no" added nothing and the "yes" called
    // the hook once.
    EXPECT_EQ(d.quits, 1);
}

TEST(DesktopHost, WithoutHooksTheExitQuestionIsAnsweredNo) {
    GameDriver g;
    // No hooks are given, so the host has nobody to ask. It must answer the question itself, and
    // "no" keeps the game running.
    DesktopHost host;
    setHostBridge(&host);
    CommanBridge::getInstance()->showExitDialog();
    // Has to return normally without a notify hook; calling an empty std::function would throw.
    CommanBridge::getInstance()->showNetworkErrorMessage();
    EXPECT_FALSE(host.quitRequested());
    EXPECT_TRUE(g.logContains("Exit dialog"));
    // The local host is destroyed at the end of the test, so the bridge is pointed back at the
    // driver's host first.
    setHostBridge(&g.host());
}

TEST(DesktopHost, LoadingIndicatorTakesItselfAwayAndARepeatKeepsItUp) {
    DesktopHostOptions o;
    o.loadingSeconds = 1.0f;
    Desk d(o);
    CommanBridge::getInstance()->showLoadingBar();
    EXPECT_TRUE(d.host->loadingShown());
    d.g.advance(0.5);
    // Restarts the one-second limit, moving the end from 1.0 to 1.5. At 1.4 the indicator is
    // therefore still up, and at 1.6 it is gone.
    CommanBridge::getInstance()->showLoadingBar();  // asked again half-way
    d.g.advance(0.9);
    EXPECT_TRUE(d.host->loadingShown());
    d.g.advance(0.2);
    EXPECT_FALSE(d.host->loadingShown());
    // The repeat reaches the hook as a second true, but there is a single false: the first
    // request's deadline does not fire by itself.
    EXPECT_EQ(d.loading, (std::vector<bool>{true, true, false}));
}

TEST(DesktopHost, TheHostSideAdNetworksAreMissing) {
    Desk d;
    // nullopt says that no such method exists, which the caller can tell apart from a method that
    // answered false.
    EXPECT_EQ(d.host->callStaticBool("showApplovinFullAd", "()Z"), std::nullopt);
    EXPECT_FALSE(d.host->callStaticVoid("appLovinBannerLoad", "()V", nullptr));
    EXPECT_FALSE(d.host->callStaticVoid("sharePhoto", "()V", nullptr)) << "the signature is part of the name";
    // The reverse mismatch: in JNI notation "()V" returns nothing while "()Z" returns a boolean,
    // so a boolean method asked for with "()V" is not found.
    EXPECT_EQ(d.host->callStaticBool("isConnected", "()V"), std::nullopt);
}

}  // namespace
