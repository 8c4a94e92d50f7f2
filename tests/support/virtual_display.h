// A virtual X display (Xvfb) for a whole test program, on a display number the server picks
// itself. Started without resets: a server left without clients starts over, and hangs up on
// whoever connects meanwhile (a game starting then finds no display).
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "tests/support/programs.h"

namespace pw_test {

class VirtualDisplay : public ::testing::Environment {
public:
    // screen: "WxHxDEPTH". With asDisplay, DISPLAY names it in this process too.
    explicit VirtualDisplay(std::string screen, bool asDisplay = false)
        : screen_(std::move(screen)), asDisplay_(asDisplay) {}

    // ":N", once the environment is set up.
    static const std::string& name() { return name_; }

    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen("/dev/null", "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0) _exit(126);
            dup2(fds[1], 3);
            execOrExit({"Xvfb", "-displayfd", "3", "-screen", "0", screen_, "-nolisten", "tcp", "-noreset"});
        }
        close(fds[1]);
        char buf[32] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        ASSERT_GT(n, 0) << "Xvfb did not start (install xvfb)";
        const std::string got(buf, size_t(n));
        name_ = ":" + got.substr(0, got.find('\n'));
        if (asDisplay_) setenv("DISPLAY", name_.c_str(), 1);
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    std::string screen_;
    bool asDisplay_;
    pid_t pid_ = -1;
    static inline std::string name_;
};

}  // namespace pw_test
