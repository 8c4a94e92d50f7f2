// Asynchronous HTTP(S) requests on libcurl. Transfers run on a worker thread of the client's own;
// each reply is handed to the game thread through the scheduler's queue and its callback runs
// there, at the start of a frame. Destroying the client (on the game thread) aborts what is under
// way at once, joins the worker, and no callback of it runs afterwards.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace twig {

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    // Sent as is; a POST with a body goes out as a form ("application/x-www-form-urlencoded").
    std::string body;
    // An extra certificate authority (PEM file) trusted besides the system's; empty: none.
    std::string extraCaFile;
    // Only https:// may be asked for, and redirects are not followed.
    bool httpsOnly = true;
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    // A reply body longer than this is refused (code 0) and nothing of it is handed on.
    size_t maxReplyBytes = 256 * 1024;
};

struct HttpResponse {
    // The HTTP status; 0 when no reply was taken (no network, refused certificate, timeout,
    // over-long body, cancelled).
    long code = 0;
    std::string body;
    // Why no reply was taken (code 0), for the log.
    std::string error;
};

class HttpClient {
public:
    using Callback = std::function<void(HttpClient* client, const HttpResponse& response)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the request; `done` runs later on the game thread, exactly once unless the client is
    // destroyed first.
    void send(HttpRequest request, Callback done);
    // Requests sent whose callback has not run yet (game thread).
    int pending() const { return pending_; }

private:
    struct Worker;
    struct Guard {
        HttpClient* owner;  // nulled by the destructor; read and written on the game thread only
    };
    std::unique_ptr<Worker> worker_;
    std::shared_ptr<Guard> guard_;
    int pending_ = 0;
};

}  // namespace twig
