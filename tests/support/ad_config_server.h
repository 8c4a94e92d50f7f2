// The testers' ad-configuration server (tools/ad_config_server/serve.py) run by a test: HTTPS on
// 127.0.0.1 with a certificate made when it starts, answering every request with one reply and
// logging each request it reads. Stopped (and its files removed) by the destructor.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace pw_test {

class AdConfigServer {
public:
    struct Reply {
        std::string body;  // the bytes of the reply
        int status = 200;
        bool hang = false;  // read the request, then never answer
    };
    explicit AdConfigServer(const Reply& reply);
    ~AdConfigServer();
    AdConfigServer(const AdConfigServer&) = delete;
    AdConfigServer& operator=(const AdConfigServer&) = delete;

    bool running() const { return !url_.empty(); }
    const std::string& url() const { return url_; }  // https://127.0.0.1:PORT
    const std::string& caFile() const { return caFile_; }
    // The requests read so far: method, path and body of each.
    struct Request {
        std::string method, path, body, contentType;
    };
    std::vector<Request> requests() const;

private:
    std::string dir_, url_, caFile_;
    pid_t pid_ = -1;
};

}  // namespace pw_test
