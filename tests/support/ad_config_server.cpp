/*
 * Runs the Python ad-configuration server as a child process and reads back what it was asked. The
 * constructor writes the reply into a private folder, forks and executes the server, then waits on
 * a pipe for the first line it prints, which carries the address and the certificate file. The
 * request log is parsed afresh on every call, and the destructor ends the child before it deletes
 * the folder they share.
 */
#include "tests/support/ad_config_server.h"

#include <fcntl.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/programs.h"

namespace fs = std::filesystem;

namespace pw_test {

namespace {
std::string makeDir() {
    static std::atomic<int> counter{0};
    fs::path dir = fs::temp_directory_path() /
                   ("pebblewick-adserver-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// Reads the server's first line; gives up after about 20 s of silence (a broken set-up).
std::string readFirstLine(int fd) {
    std::string line;
    // Only polls that bring nothing are counted, 200 of 100 ms each; a byte that arrives uses up
    // none of the allowance.
    for (int waits = 0; waits < 200;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            ++waits;
            continue;
        }
        char c;
        if (read(fd, &c, 1) != 1) break;
        if (c == '\n') break;
        line += c;
    }
    return line;
}
}  // namespace

AdConfigServer::AdConfigServer(const Reply& reply) : dir_(makeDir()) {
    std::string replyFile = dir_ + "/reply.json";
    std::ofstream(replyFile, std::ios::binary) << reply.body;
    std::vector<std::string> args = {"/usr/bin/python3",
                                     PW_TEST_SOURCE_DIR "/tools/ad_config_server/serve.py",
                                     "--port",
                                     "0",
                                     "--cert-dir",
                                     dir_ + "/cert",
                                     "--log",
                                     dir_ + "/requests.log",
                                     "--reply",
                                     replyFile,
                                     "--status",
                                     std::to_string(reply.status)};
    if (reply.hang) args.push_back("--hang");

    int out[2];
    // A failed pipe leaves url_ empty and pid_ at -1, so running() is false and the destructor has
    // no child to stop.
    if (pipe(out) != 0) return;
    std::string serverLog = dir_ + "/server.log";
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        int err = open(serverLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err >= 0) dup2(err, 2);
        close(out[0]);
        close(out[1]);
        execOrExit(args);
    }
    // The parent's copy of the write end has to go: while it is open, a server that died early
    // would give no end of file and the read would wait out the full allowance.
    close(out[1]);
    std::string line = readFirstLine(out[0]);
    close(out[0]);
    // "serving https://127.0.0.1:PORT ca=CERT"
    std::istringstream words(line);
    std::string serving, url, ca;
    words >> serving >> url >> ca;
    // Any other line leaves url_ empty. With "ca=/tmp/c.pem" as third word, caFile_ becomes
    // "/tmp/c.pem".
    if (serving == "serving" && ca.rfind("ca=", 0) == 0) {
        url_ = url;
        caFile_ = ca.substr(3);
    }
}

AdConfigServer::~AdConfigServer() {
    // The guard matters because kill() with -1 signals every process it may reach.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::vector<AdConfigServer::Request> AdConfigServer::requests() const {
    std::vector<Request> out;
    std::ifstream in(dir_ + "/requests.log");
    std::string line;
    while (std::getline(in, line)) {
        rapidjson::Document d;
        d.Parse(line.c_str());
        // A line that does not parse to an object, such as one still being written, is skipped.
        if (!d.IsObject()) continue;
        auto text = [&](const char* k) {
            auto it = d.FindMember(k);
            return it != d.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString())
                                                               : std::string();
        };
        out.push_back({text("method"), text("path"), text("body"), text("content_type")});
    }
    return out;
}

}  // namespace pw_test
