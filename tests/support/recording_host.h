// A host activity for tests: records every call the game makes into the host, with its method,
// JNI signature and argument, and answers as the test tells it (network, links, missing methods).
#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/base/host_bridge.h"

namespace pw_test {

struct HostCall {
    std::string method;     // "sharePhoto", "isConnected", ... or "openURL" for the URL opener
    std::string signature;  // JNI signature; empty for openURL
    std::optional<std::string> arg;
    bool found = true;    // false: the method was missing and the call skipped
    bool result = false;  // the answer of a boolean method or of openURL
    double time = 0;      // virtual seconds of the game's clock when it was called
};

class RecordingHost : public HostBridge {
public:
    // The host methods the phone's host activity has, with their signatures. A call whose name or
    // signature is not in this table counts as missing, as it would over JNI.
    static const std::vector<std::pair<std::string, std::string>>& knownMethods();

    bool callStaticVoid(const char* method, const char* signature, const char* arg) override;
    std::optional<bool> callStaticBool(const char* method, const char* signature) override;
    bool openURL(const std::string& url) override;

    // Answers
    void setConnected(bool on) { connected_ = on; }
    // A missing method is skipped; "openURL" here makes the URL opener refuse everything.
    void setMissing(const std::string& method, bool missing = true);
    // An ad query ("showApplovinFullAd", "showApplovinRewardAd") answering that its ad is up.
    void setShows(const std::string& method, bool shows = true) {
        std::lock_guard<std::mutex> lock(m_);
        if (shows)
            shows_.insert(method);
        else
            shows_.erase(method);
    }
    // Which links the device accepts (default: all).
    void setAcceptURL(std::function<bool(const std::string&)> accept) { accept_ = std::move(accept); }

    // Records
    std::vector<HostCall> calls() const;
    std::vector<HostCall> callsOf(const std::string& method) const;
    int count(const std::string& method) const;
    // Links the device accepted, in order.
    std::vector<std::string> openedURLs() const;
    // Every link the game tried to open, accepted or not, in order.
    std::vector<std::string> triedURLs() const;
    // Method names in call order (found or not).
    std::vector<std::string> methodNames() const;
    void clear();

private:
    bool known(const std::string& method, const std::string& signature) const;
    void record(HostCall c);
    mutable std::mutex m_;
    std::vector<HostCall> calls_;
    std::set<std::string> missing_;
    std::set<std::string> shows_;
    bool connected_ = true;
    std::function<bool(const std::string&)> accept_;
};

}  // namespace pw_test
