// Ad plug-ins for tests: they record every call the ad layer makes and send the networks' events
// when the test says so. Installing one replaces the empty plug-in; the destructor puts it back.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "ads/ad_plugins.h"

namespace pw_test {

// "audience child-directed under-age" with the flags that are set.
inline std::string audienceCall(const AdAudience& a) {
    return std::string("audience") + (a.childDirected ? " child-directed" : "") +
           (a.underAgeOfConsent ? " under-age" : "");
}

class ScriptedAdmob : public AdmobPlugin {
public:
    ScriptedAdmob() { setAdmobPlugin(this); }
    ~ScriptedAdmob() override { setAdmobPlugin(nullptr); }

    void setAudience(const AdAudience& a) override { record(audienceCall(a)); }
    void init(const AdmobUnits& units) override { record("init"); }
    void setListener(AdmobListener* l) override { listener = l; }
    void cache(const std::string& name) override { record("cache " + name); }
    bool available(const std::string& name) override { return loaded.count(name) > 0; }
    void show(const std::string& name) override { record("show " + name); }
    void hide(const std::string& name) override { record("hide " + name); }
    float bannerHeightPx(const std::string&) override { return bannerHeight; }

    // The network's side: an ad arrives, fails, covers the screen, pays out, goes away.
    void load(const std::string& name);
    void failToLoad(const std::string& name);
    void present(const std::string& name);
    void earn(const std::string& name);
    void dismiss(const std::string& name);

    int count(const std::string& call) const;

    std::set<std::string> loaded;
    float bannerHeight = 100;
    AdmobListener* listener = nullptr;
    std::vector<std::string> calls;

private:
    void record(std::string call) { calls.push_back(std::move(call)); }
};

class ScriptedUnityAds : public UnityAdsPlugin {
public:
    ScriptedUnityAds() { setUnityAdsPlugin(this); }
    ~ScriptedUnityAds() override { setUnityAdsPlugin(nullptr); }

    void setAudience(const AdAudience& a) override { calls.push_back(audienceCall(a)); }
    void init(const std::string& gameId) override { calls.push_back("init"); }
    void setListener(UnityAdsListener* l) override { listener = l; }
    bool isReady(const std::string& placement) override { return ready.count(placement) > 0; }
    void show(const std::string& placement) override { calls.push_back("show " + placement); }

    void finish(const std::string& placement, UnityAdsFinishState state) {
        if (listener) listener->unityAdsDidFinish(placement, state);
    }
    int count(const std::string& call) const;

    std::set<std::string> ready;
    UnityAdsListener* listener = nullptr;
    std::vector<std::string> calls;
};

}  // namespace pw_test
