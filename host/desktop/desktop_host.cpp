#include "host/desktop/desktop_host.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/native_entry.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/safe_file.h"
#include "engine/scene/engine.h"

namespace fs = std::filesystem;

namespace {

const char* const kLoadingKey = "desktop-host-loading";

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Runs a program without a shell and returns what it printed (first line), or "" on any failure.
std::string firstLineOf(const std::vector<std::string>& args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return "";
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Both pipe ends close themselves at exec, but the copy made by dup2 does not inherit that
        // flag, so the program keeps its standard output.
        dup2(out[1], STDOUT_FILENO);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) dup2(devnull, STDERR_FILENO), dup2(devnull, STDIN_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent's write end has to go first, or read() would never see the end of the output.
    close(out[1]);
    std::string text;
    if (pid > 0) {
        char buf[512];
        ssize_t n;
        // Reads to the end though just one line is kept: a program with more to print could
        // otherwise block on a full pipe and waitpid would hang.
        while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) text.append(buf, size_t(n));
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text.clear();
    }
    close(out[0]);
    return text.substr(0, text.find('\n'));
}

// More than any screen's capture takes as a PNG.
constexpr size_t kMaxPictureBytes = size_t(256) << 20;

}  // namespace

DesktopHost::DesktopHost(DesktopHostOptions options, DesktopHostHooks hooks)
    : opt_(std::move(options)), hooks_(std::move(hooks)), picturesDir_(opt_.picturesDir) {}

DesktopHost::~DesktopHost() { twig::Engine::getInstance().getScheduler().unschedule(kLoadingKey, this); }

bool DesktopHost::callStaticVoid(const char* method, const char* signature, const char* arg) {
    const bool takesText = is(signature, "(Ljava/lang/String;)V");
    if (takesText && is(method, "sharePhoto")) {
        sharePicture(arg, true);
    } else if (takesText && is(method, "ShareDirectPhoto")) {
        sharePicture(arg, true);
    } else if (takesText && is(method, "SaveDirectPhoto")) {
        sharePicture(arg, false);
    } else if (is(signature, "()V") && is(method, "showExitPop")) {
        askToLeave();
    } else if (is(signature, "()V") && is(method, "showLoadingBar")) {
        showLoading();
    } else if (is(signature, "()V") && is(method, "showNetworkErrorMessage")) {
        twig::log("desktop", "No network connection");
        say("No network connection. Please try again later.");
    } else if (is(signature, "()V") && is(method, "showSaveErrorMessage")) {
        say("Progress cannot be saved.");
    } else {
        return false;
    }
    return true;
}

std::optional<bool> DesktopHost::callStaticBool(const char* method, const char* signature) {
    if (is(method, "isConnected") && is(signature, "()Z")) return !opt_.offline;
    return std::nullopt;
}

bool DesktopHost::openURL(const std::string& url) {
    // xdg-open would read a leading '-' as an option of its own.
    if (url.empty() || url[0] == '-') {
        twig::log("desktop", "Not opening \"%s\"", url.c_str());
        return false;
    }
    bool ok = spawnDetached({opt_.opener, url});
    twig::log("desktop", ok ? "Opening %s" : "Could not start the link opener for %s", url.c_str());
    return ok;
}

const std::string& DesktopHost::picturesDir() {
    // Empty means not looked up yet; findPicturesDir() gives a non-empty path, so the lookup runs
    // at most once.
    if (picturesDir_.empty()) picturesDir_ = findPicturesDir();
    return picturesDir_;
}

std::string DesktopHost::findPicturesDir() {
    const char* homeEnv = std::getenv("HOME");
    std::string home = homeEnv && *homeEnv ? homeEnv : fs::temp_directory_path().string();
    std::string xdg = firstLineOf({"xdg-user-dir", "PICTURES"});
    // Without a configured folder it answers $HOME itself.
    if (!xdg.empty() && xdg[0] == '/' &&
        fs::path(xdg).lexically_normal() != fs::path(home).lexically_normal())
        return xdg;
    return (fs::path(home) / "Pictures").string();
}

std::string DesktopHost::savePicture(const std::string& source) {
    std::error_code ec;
    fs::path dir = picturesDir();
    fs::create_directories(dir, ec);
    std::time_t t = std::time_t(twig::wallClockSeconds());
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "Pebblewick-%Y%m%d-%H%M%S", &local);
    // Read without following a link: one swapped in for the capture during the share must not
    // put another file's bytes into the pictures folder.
    std::optional<std::string> bytes = twig::readFileNoLinks(source, kMaxPictureBytes);
    if (!bytes) return "";
    for (int n = 1; n < 1000; ++n) {
        fs::path target = dir / (std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") + ".png");
        // A name already there, even one made a moment ago by someone else, is never replaced;
        // the picture appears whole or not at all.
        switch (twig::writeFileNew(target.string(), *bytes, nullptr, 0644)) {
            case twig::NewFile::Written:
                return target.string();
            case twig::NewFile::Taken:
                continue;
            case twig::NewFile::Failed:
                return "";
        }
    }
    return "";
}

void DesktopHost::sharePicture(const char* path, bool endsShare) {
    std::string saved = path ? savePicture(path) : "";
    if (!saved.empty()) {
        twig::log("desktop", "Picture saved to %s", saved.c_str());
        say("Picture saved to " + saved);
    } else {
        twig::log("desktop", "Could not save the picture %s to %s", path ? path : "(none)",
                  picturesDir().c_str());
        say("The picture could not be saved.");
    }
    // The share flow is over either way; the game must not wait for it.
    if (endsShare) native_entry::saveShareCallback();
}

void DesktopHost::askToLeave() {
    if (!hooks_.ask) {
        twig::log("desktop", "Exit dialog: no window to ask in; staying");
        return;
    }
    // The answer may come long after this returns and uses this object, so the host must outlive
    // the question. quit_ is set before the hook, so whatever the hook runs already sees
    // quitRequested() true.
    hooks_.ask("Do you want to leave the game?", [this](bool leave) {
        if (!leave) return;
        quit_ = true;
        if (hooks_.quit) hooks_.quit();
    });
}

void DesktopHost::showLoading() {
    loading_ = true;
    if (hooks_.loadingIndicator) hooks_.loadingIndicator(true);
    // Asking again while it is up keeps it up for the full time from now.
    twig::Engine::getInstance().getScheduler().scheduleOnce(
        [this](float) {
            loading_ = false;
            if (hooks_.loadingIndicator) hooks_.loadingIndicator(false);
        },
        this, opt_.loadingSeconds, kLoadingKey);
}

void DesktopHost::say(const std::string& text) {
    if (hooks_.notify) hooks_.notify(text);
}

// Forks twice and reports back over a pipe. The caller waits for the short-lived middle child and
// then for the pipe, which closes at exec, so it blocks until the program has started or failed
// but not while it runs.
bool DesktopHost::spawnDetached(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty()) return false;
    // Everything the children use is made before fork: after it only async-signal-safe calls.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child == 0) {
        // The middle child leaves at once, so the opener belongs to init and is reaped there.
        pid_t grandchild = fork();
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        setsid();  // a Ctrl-C on the game's terminal does not close the browser
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, STDIN_FILENO);
        execvp(argv[0], argv.data());
        int e = errno;
        ssize_t ignored = write(err[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    close(err[1]);
    if (child < 0) {
        close(err[0]);
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The pipe closes without a word when exec succeeds; a failed exec writes its errno.
    int e = 0;
    ssize_t n;
    while ((n = read(err[0], &e, sizeof e)) < 0 && errno == EINTR) {
    }
    close(err[0]);
    // Both tests are needed: a failed second fork also leaves the pipe empty, so n is 0 there too.
    return forked && n == 0;
}
