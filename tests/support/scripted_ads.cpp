/*
 * Plays the ad network's part in a test by passing events straight to the listener the ad layer
 * has set, if there is one. Loading and failing update the loaded set first, so a listener that
 * asks available() during the callback already gets the new state.
 */
#include "tests/support/scripted_ads.h"

#include <algorithm>

namespace pw_test {

void ScriptedAdmob::load(const std::string& name) {
    loaded.insert(name);
    if (listener) listener->adViewDidReceiveAd(name);
}

void ScriptedAdmob::failToLoad(const std::string& name) {
    loaded.erase(name);
    if (listener) listener->adViewDidFailToReceiveAdWithError(name, "no fill");
}

void ScriptedAdmob::present(const std::string& name) {
    if (listener) listener->adViewWillPresentScreen(name);
}

void ScriptedAdmob::earn(const std::string& name) {
    if (listener) listener->reward(name, "coins", 1);
}

void ScriptedAdmob::dismiss(const std::string& name) {
    if (!listener) return;
    listener->adViewWillDismissScreen(name);
    listener->adViewDidDismissScreen(name);
}

int ScriptedAdmob::count(const std::string& call) const {
    return int(std::count(calls.begin(), calls.end(), call));
}
int ScriptedUnityAds::count(const std::string& call) const {
    return int(std::count(calls.begin(), calls.end(), call));
}

}  // namespace pw_test
