/*
 * Runs HTTP transfers on one worker thread per client and hands the replies back on the game
 * thread. send wraps a request in a Transfer and queues it; the worker gives it a curl easy
 * handle, drives it through the multi handle and lets finish fill in the response. The deliver
 * function then posts it to the scheduler, where the shared Guard tells whether the client still
 * exists. The mutex covers the queue and the stop flag, while active_ belongs to the worker until
 * it is joined.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/scene/engine.h"

namespace twig {

namespace {

// libcurl's global setup has to precede its other calls and should not run twice at once, so
// clients created later reuse the first one's setup.
void globalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One request and its reply as the worker sees them.
struct Transfer {
    HttpRequest request;
    HttpClient::Callback done;
    HttpResponse response;
    CURL* easy = nullptr;
    bool tooLong = false;
    // libcurl keeps the address of this buffer for the whole transfer, so a Transfer must stay put
    // in memory; holding it by unique_ptr lets active_ shift its elements freely.
    char error[CURL_ERROR_SIZE] = {0};
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // The body arrives in pieces, so the limit is tested against the running total before
    // appending. With a limit of 262144 and 262000 bytes held, a piece of 144 still fits and one
    // of 145 ends the transfer.
    if (t->response.body.size() + n > t->request.maxReplyBytes) {
        t->tooLong = true;
        return 0;  // aborts the transfer with a write error
    }
    t->response.body.append(data, n);
    return n;
}

void configure(Transfer& t) {
    CURL* e = t.easy;
    const HttpRequest& r = t.request;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which does not go together with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A name lookup still running when the client goes is left behind rather than waited for.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, r.totalTimeoutMs);
    // A server that announces a longer body is refused before it sends it.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.maxReplyBytes));
    if (r.httpsOnly) curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    if (!r.extraCaFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, r.extraCaFile.c_str());
    if (r.method == HttpRequest::Method::Post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // libcurl does not copy these bytes, so request.body must stay unchanged until the
        // transfer ends. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
    }
}

void finish(Transfer& t, CURLcode rc) {
    if (rc == CURLE_OK) {
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.response.code);
        return;
    }
    // Part of the body may have arrived before the failure; it is dropped so that code 0 comes
    // with an empty body.
    t.response.code = 0;
    t.response.body.clear();
    // The limit can be hit in two ways: writeBody's own abort reaches us as a plain write error,
    // hence the tooLong flag, while an announced length has its own curl code. For other failures
    // the general text for the code stands in when the error buffer is empty.
    if (t.tooLong || rc == CURLE_FILESIZE_EXCEEDED)
        t.response.error = "reply longer than " + std::to_string(t.request.maxReplyBytes) + " bytes";
    else
        t.response.error = t.error[0] ? t.error : curl_easy_strerror(rc);
}

}  // namespace

// The worker thread: one multi handle for every transfer of the client. Stopping wakes its poll,
// so an exit never waits for a slow server.
struct HttpClient::Worker {
    using Deliver = std::function<void(std::unique_ptr<Transfer>)>;

    explicit Worker(Deliver deliver) : deliver_(std::move(deliver)) {
        // The multi handle must exist before the thread starts, because run uses it without a
        // check.
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { run(); });
    }

    // The worker may be asleep in cv_ when idle or in curl_multi_poll when busy, so both are
    // woken. The handles are freed only after the join, when no other thread can be using them.
    // Transfers still in queued_ have no easy handle yet and simply go away with the queue.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        curl_multi_wakeup(multi_);
        thread_.join();
        for (auto& t : active_) {
            curl_multi_remove_handle(multi_, t->easy);
            curl_easy_cleanup(t->easy);
        }
        curl_multi_cleanup(multi_);
    }

    void add(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard<std::mutex> lock(m_);
            queued_.push_back(std::move(t));
        }
        cv_.notify_all();
        // Ends a poll already under way, so a new request need not wait for it to time out; if the
        // worker is between polls, the next one returns at once.
        curl_multi_wakeup(multi_);
    }

private:
    void run() {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_);
                // Sleeps only while there is nothing to do. With transfers active the condition
                // already holds, and the poll at the end of the loop does the pacing.
                cv_.wait(lock, [this] { return stop_ || !queued_.empty() || !active_.empty(); });
                if (stop_) return;
                while (!queued_.empty()) {
                    std::unique_ptr<Transfer> t = std::move(queued_.front());
                    queued_.pop_front();
                    t->easy = curl_easy_init();
                    configure(*t);
                    curl_multi_add_handle(multi_, t->easy);
                    active_.push_back(std::move(t));
                }
            }
            int running = 0;
            // Called without the lock, so send on the game thread is not held up by network work.
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                for (size_t i = 0; i < active_.size(); ++i) {
                    if (active_[i]->easy != msg->easy_handle) continue;
                    std::unique_ptr<Transfer> t = std::move(active_[i]);
                    active_.erase(active_.begin() + long(i));
                    // finish comes first because it reads the status from the easy handle, and msg
                    // is no longer valid once that handle is removed from the multi handle.
                    finish(*t, msg->data.result);
                    curl_multi_remove_handle(multi_, t->easy);
                    curl_easy_cleanup(t->easy);
                    t->easy = nullptr;
                    deliver_(std::move(t));
                    break;
                }
            }
            // The wait ends early on socket activity or a wakeup; one second is only the upper
            // bound.
            if (!active_.empty()) curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    Deliver deliver_;
    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::unique_ptr<Transfer>> queued_;
    std::vector<std::unique_ptr<Transfer>> active_;  // worker thread only
    bool stop_ = false;
};

HttpClient::HttpClient() : guard_(std::make_shared<Guard>(Guard{this})) {
    globalInitOnce();
    // The worker's function captures the guard rather than this, since a reply queued on the
    // scheduler can outlive the client.
    std::shared_ptr<Guard> guard = guard_;
    worker_ = std::make_unique<Worker>([guard](std::unique_ptr<Transfer> t) {
        // Worker thread: only the queue is touched here. The transfer travels as a shared pointer
        // because the queue holds copyable functions.
        std::shared_ptr<Transfer> done(std::move(t));
        Engine::getInstance().getScheduler().runOnGameThread([guard, done] {
            HttpClient* client = guard->owner;
            if (!client) return;  // destroyed meanwhile: nobody to call back
            // Changed only on the game thread, so it needs no lock. It drops before the callback,
            // which therefore sees a count without its own request, and the client is not touched
            // after that call.
            --client->pending_;
            if (done->done) done->done(client, done->response);
        });
    });
}

HttpClient::~HttpClient() {
    // Cleared before the worker is joined, so replies already queued, or delivered during the
    // join, find no owner and do nothing.
    guard_->owner = nullptr;
    worker_.reset();
}

void HttpClient::send(HttpRequest request, Callback done) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    ++pending_;
    worker_->add(std::move(t));
}

}  // namespace twig
