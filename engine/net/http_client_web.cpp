// HTTP in the web build: the browser's fetch. The page's thread is the game thread, so a reply is
// queued on the scheduler and its callback runs at the start of a frame, as on the desktop. A
// refused request (no network, the server's CORS, a timeout) is a reply of code 0.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "engine/net/http_client.h"
#include "engine/scene/engine.h"

namespace twig {

namespace {

// clang-format off
EM_JS(void, twig_http_send, (int token, int post, const char* url, const char* body, int bodySize, int timeoutMs,
                             int maxBytes), {
    Module.twigHttp = Module.twigHttp || {};
    const abort = new AbortController();
    Module.twigHttp[token] = abort;
    const timer = setTimeout(function() { abort.abort(); }, timeoutMs);
    const init = {method: post ? "POST" : "GET", redirect: "manual", signal: abort.signal, cache: "no-store"};
    if (post) {
        init.body = HEAPU8.slice(body, body + bodySize);
        init.headers = {"Content-Type": "application/x-www-form-urlencoded"};
    }
    const finish = function(code, text, error) {
        clearTimeout(timer);
        if (!Module.twigHttp[token]) return;  // cancelled
        delete Module.twigHttp[token];
        const bytes = new TextEncoder().encode(text);
        const ptr = _malloc(bytes.length + 1);
        HEAPU8.set(bytes, ptr);
        const eb = new TextEncoder().encode(error);
        const err = _malloc(eb.length + 1);
        HEAPU8.set(eb, err);
        HEAPU8[err + eb.length] = 0;
        Module["_twig_web_http_done"](token, code, ptr, bytes.length, err);
    };
    fetch(UTF8ToString(url), init).then(function(r) {
        if (r.type === "opaqueredirect") return finish(0, "", "redirect refused");
        const announced = Number(r.headers.get("Content-Length") || 0);
        if (announced > maxBytes) return finish(0, "", "reply longer than " + maxBytes + " bytes");
        return r.arrayBuffer().then(function(buf) {
            if (buf.byteLength > maxBytes) return finish(0, "", "reply longer than " + maxBytes + " bytes");
            finish(r.status, new TextDecoder().decode(buf), "");
        });
    }).catch(function(e) { finish(0, "", abort.signal.aborted ? "timed out" : String(e && e.message || e)); });
});

EM_JS(void, twig_http_cancel, (int token), {
    if (Module.twigHttp && Module.twigHttp[token]) {
        const abort = Module.twigHttp[token];
        delete Module.twigHttp[token];
        abort.abort();
    }
});
// clang-format on

// Each request under way: what hands its reply to the game thread, and the tokens' owner list.
struct Pending {
    std::function<void(const HttpResponse&)> deliver;
    std::vector<int>* tokens;
};
std::map<int, Pending>& pendingByToken() {
    static std::map<int, Pending> m;
    return m;
}
int g_nextToken = 1;

}  // namespace

struct HttpClient::Worker {
    std::vector<int> tokens;
    ~Worker() {
        for (int t : tokens) {
            twig_http_cancel(t);
            pendingByToken().erase(t);
        }
    }
};

// The reply from the page; the body and the error text are ours to free.
extern "C" EMSCRIPTEN_KEEPALIVE void twig_web_http_done(int token, int code, char* body, int size,
                                                        char* error) {
    auto& all = pendingByToken();
    auto it = all.find(token);
    HttpResponse response;
    response.code = code;
    response.body.assign(body, size_t(size));
    if (error) response.error = error;
    free(body);
    free(error);
    if (it == all.end()) return;
    Pending p = std::move(it->second);
    all.erase(it);
    std::erase(*p.tokens, token);
    p.deliver(response);
}

HttpClient::HttpClient()
    : worker_(std::make_unique<Worker>()), guard_(std::make_shared<Guard>(Guard{this})) {}

HttpClient::~HttpClient() {
    guard_->owner = nullptr;
    worker_.reset();
}

void HttpClient::send(HttpRequest request, Callback done) {
    ++pending_;
    const int token = g_nextToken++;
    auto guard = guard_;
    auto callback = std::make_shared<Callback>(std::move(done));
    auto deliver = [guard, callback](const HttpResponse& response) {
        Engine::getInstance().getScheduler().runOnGameThread([guard, callback, response] {
            HttpClient* client = guard->owner;
            if (!client) return;  // destroyed meanwhile: nobody to call back
            --client->pending_;
            if (*callback) (*callback)(client, response);
        });
    };
    pendingByToken()[token] = Pending{std::move(deliver), &worker_->tokens};
    worker_->tokens.push_back(token);
    if (request.httpsOnly && request.url.rfind("https://", 0) != 0) {
        char* body = static_cast<char*>(malloc(1));
        char* error = strdup("only https may be asked for");
        twig_web_http_done(token, 0, body, 0, error);
        return;
    }
    const bool post = request.method == HttpRequest::Method::Post;
    twig_http_send(token, post, request.url.c_str(), request.body.data(), int(request.body.size()),
                   int(request.totalTimeoutMs), int(request.maxReplyBytes));
}

}  // namespace twig
