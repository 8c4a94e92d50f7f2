// The host activity's stand-in for the pebblewick program: what the phone's host does with its
// own user interface, done on a Linux desktop.
//   sharePhoto / ShareDirectPhoto  copy the picture into the pictures folder under a new name,
//                                  say where it went, then report the end of the share
//   SaveDirectPhoto                the same copy, without a share to end
//   showExitPop                    yes/no question; yes asks the program to quit
//   showLoadingBar                 an indicator that goes away by itself after a moment
//   showNetworkErrorMessage        a note that there is no network
//   showSaveErrorMessage           a note that this run's progress cannot be saved
//   isConnected                    true unless started with --offline
//   openURL                        xdg-open, in the background, the link as one argument
// The host-side ad networks are not here: their methods count as missing (the program puts the
// simulated ones of desktop_ads.h in front of this host).
//
// Wiring (the program): build the hooks from its window (the overlay drawn over the game; none of
// them blocks), create one DesktopHost before launching the game, setHostBridge(&host), and stop
// when quitRequested(). With no hooks (headless), notes become log lines and the exit question is
// answered no.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/base/host_bridge.h"

struct DesktopHostOptions {
    bool offline = false;
    // Where pictures go; empty: `xdg-user-dir PICTURES`, or $HOME/Pictures when that gives nothing.
    std::string picturesDir;
    // The program that opens links (looked up on PATH).
    std::string opener = "xdg-open";
    // How long the loading indicator stays up, in game seconds.
    float loadingSeconds = 1.5f;
};

struct DesktopHostHooks {
    // Asks a yes/no question without stopping the game; the answer comes later, on the game thread.
    std::function<void(const std::string& question, std::function<void(bool yes)> answer)> ask;
    // A short note that needs no answer (where a picture went, no network): a toast.
    std::function<void(const std::string& text)> notify;
    // The loading indicator goes on (true) or off (false).
    std::function<void(bool on)> loadingIndicator;
    // The player chose to leave; quitRequested() is true from now on as well.
    std::function<void()> quit;
};

class DesktopHost : public HostBridge {
public:
    explicit DesktopHost(DesktopHostOptions options = {}, DesktopHostHooks hooks = {});
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    bool callStaticVoid(const char* method, const char* signature, const char* arg) override;
    std::optional<bool> callStaticBool(const char* method, const char* signature) override;
    bool openURL(const std::string& url) override;

    bool quitRequested() const { return quit_; }
    bool loadingShown() const { return loading_; }

    // The folder pictures are saved to (resolved once, on first use).
    const std::string& picturesDir();
    // Copies a picture into picturesDir() as "Pebblewick-YYYYMMDD-HHMMSS.png" (local time of the
    // game's wall clock), adding "-2", "-3", ... rather than overwriting. The new path, or "".
    std::string savePicture(const std::string& source);

    // The user's pictures folder: `xdg-user-dir PICTURES` when it names a folder other than
    // $HOME, else $HOME/Pictures.
    static std::string findPicturesDir();
    // Starts argv[0] (looked up on PATH, no shell) with its own session, not waited for and never
    // left as a zombie. True when the program was started.
    static bool spawnDetached(const std::vector<std::string>& argv);

private:
    void sharePicture(const char* path, bool endsShare);
    void askToLeave();
    void showLoading();
    void say(const std::string& text);

    DesktopHostOptions opt_;
    DesktopHostHooks hooks_;
    std::string picturesDir_;
    bool quit_ = false;
    bool loading_ = false;
};
