// Starting other programs from the child process of a test.
#pragma once
#include <unistd.h>

#include <string>
#include <vector>

namespace pw_test {

// In a forked child: becomes the program args[0] (looked up on PATH when it holds no slash) with
// these arguments; exits with 127 when it cannot.
[[noreturn]] inline void execOrExit(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

}  // namespace pw_test
