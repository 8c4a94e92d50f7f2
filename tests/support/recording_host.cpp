/*
 * Answers the game's calls into the host from a method table and the test's settings, and records
 * each one with its outcome before returning. Calls that find no method are recorded too, so a
 * test can tell a failed call from one never made. The lock is taken by the calling and reading
 * methods, while the private helpers rely on their caller holding it.
 */
#include "tests/support/recording_host.h"

#include "engine/scene/engine.h"

namespace pw_test {

const std::vector<std::pair<std::string, std::string>>& RecordingHost::knownMethods() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"sharePhoto", "(Ljava/lang/String;)V"},
        {"SaveDirectPhoto", "(Ljava/lang/String;)V"},
        {"ShareDirectPhoto", "(Ljava/lang/String;)V"},
        {"isConnected", "()Z"},
        {"showExitPop", "()V"},
        {"showLoadingBar", "()V"},
        {"showNetworkErrorMessage", "()V"},
        {"showSaveErrorMessage", "()V"},
        {"showApplovinFullAd", "()Z"},
        {"showApplovinRewardAd", "()Z"},
        {"appLovinBannerLoad", "()V"},
        {"appLovinBannerUnLoad", "()V"},
        {"startAppBannerLoad", "()V"},
        {"startAppBannerUnLoad", "()V"},
        {"KidozBannerLoad", "()V"},
        {"KidozBannerUnLoad", "()V"},
    };
    return table;
}

// The missing set is checked by name alone, then name and signature must both match:
// showApplovinFullAd with "()V" is not found, because the table has "()Z".
bool RecordingHost::known(const std::string& method, const std::string& signature) const {
    if (missing_.count(method)) return false;
    for (auto& [m, s] : knownMethods())
        if (m == method && s == signature) return true;
    return false;
}

// Called with m_ held; the mutex is not recursive, so locking here again would deadlock.
void RecordingHost::record(HostCall c) {
    c.time = twig::Engine::getInstance().getTotalTime();
    calls_.push_back(std::move(c));
}

bool RecordingHost::callStaticVoid(const char* method, const char* signature, const char* arg) {
    std::lock_guard<std::mutex> lock(m_);
    HostCall c{method, signature, arg ? std::optional<std::string>(arg) : std::nullopt};
    c.found = known(c.method, c.signature);
    record(c);
    return c.found;
}

// An empty optional means the method was not found, which differs from a method that answered
// false.
std::optional<bool> RecordingHost::callStaticBool(const char* method, const char* signature) {
    std::lock_guard<std::mutex> lock(m_);
    HostCall c{method, signature, std::nullopt};
    c.found = known(c.method, c.signature);
    // Only isConnected has an answer of its own; the ad queries say "nothing shown".
    c.result = c.found && ((c.method == "isConnected" && connected_) || shows_.count(c.method) > 0);
    record(c);
    if (!c.found) return std::nullopt;
    return c.result;
}

// The accept function runs with m_ held, so it must not call back into this host. Without one,
// links are accepted unless "openURL" is set missing.
bool RecordingHost::openURL(const std::string& url) {
    std::lock_guard<std::mutex> lock(m_);
    HostCall c{"openURL", "", url};
    c.found = !missing_.count("openURL");
    c.result = c.found && (!accept_ || accept_(url));
    record(c);
    return c.result;
}

void RecordingHost::setMissing(const std::string& method, bool missing) {
    std::lock_guard<std::mutex> lock(m_);
    if (missing)
        missing_.insert(method);
    else
        missing_.erase(method);
}

// Returns a copy, so later calls cannot disturb a test going through the list.
std::vector<HostCall> RecordingHost::calls() const {
    std::lock_guard<std::mutex> lock(m_);
    return calls_;
}

std::vector<HostCall> RecordingHost::callsOf(const std::string& method) const {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<HostCall> out;
    for (auto& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}

// Takes no lock itself, since callsOf does.
int RecordingHost::count(const std::string& method) const { return int(callsOf(method).size()); }

std::vector<std::string> RecordingHost::openedURLs() const {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<std::string> out;
    for (auto& c : calls_)
        if (c.method == "openURL" && c.result) out.push_back(*c.arg);
    return out;
}

std::vector<std::string> RecordingHost::triedURLs() const {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<std::string> out;
    for (auto& c : calls_)
        if (c.method == "openURL") out.push_back(*c.arg);
    return out;
}

std::vector<std::string> RecordingHost::methodNames() const {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<std::string> out;
    for (auto& c : calls_) out.push_back(c.method);
    return out;
}

// Drops only the records; the answers the test has set stay.
void RecordingHost::clear() {
    std::lock_guard<std::mutex> lock(m_);
    calls_.clear();
}

}  // namespace pw_test
