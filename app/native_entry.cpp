/*
 * Queues host calls as closures for the game thread, where they reach the bridge, the stored
 * banner ratio, the running scene and the ad hook. A banner's height becomes a view ratio, and its
 * removal restores full height. Two build constants are answered directly, without the queue.
 */
#include "app/native_entry.h"

#include <functional>
#include <optional>

#include "app/ad_hook.h"
#include "app/base/banner_room.h"
#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "app/base/store_keys.h"
#include "engine/action/action.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"

using twig::Engine;

namespace {
// The scheduler's queue is the only thing here touched off the game thread.
void onGameThread(std::function<void()> fn) {
    Engine::getInstance().getScheduler().runOnGameThread(std::move(fn));
}
}  // namespace

namespace native_entry {

void saveShareCallback() {
    onGameThread([] { CommanBridge::getInstance()->shareDone(); });
}

void volumeOff() {
    onGameThread([] { CommanBridge::getInstance()->volumeOff(); });
}

void volumeOn() {
    onGameThread([] { CommanBridge::getInstance()->volumeOn(); });
}

// The ad events below go to the ad layer through the ad hook.
void resetviewscale(float bannerHeightPx) {
    // The height is captured by value because the closure runs after this call has returned.
    onGameThread([bannerHeightPx] {
        std::optional<float> ratio =
            banner_room::ratioForHeight(bannerHeightPx, CurscreenSize.height, "the host");
        // An empty ratio scales nothing; the ad hook is told to refuse host banners instead.
        if (ratio)
            adHook().setViewScaleRatio(*ratio, 2);
        else
            adHook().refuseHostBanners();
    });
}

void resetviewscale1() {
    onGameThread([] {
        auto* bridge = CommanBridge::getInstance();
        // Exact comparison works because full height is written as the literal 1.0f, here and at
        // launch. A repeated call leaves the store and scene alone.
        if (bridge->GetFloatUserDefault(store_keys::kAdScaleRatio) == 1.0f) return;
        bridge->SetFloatUserDefault(store_keys::kAdScaleRatio, 1.0f);
        banner_room::squeeze(Engine::getInstance().getRunningScene(), 1.0f, 1.0f);
    });
}

void failedToLoadBanner() {
    onGameThread([] { adHook().showBannerAdWithSequence(); });
}

void rewardAdSuccessCallback() {
    onGameThread([] { adHook().rewardAdSuccess(); });
}

void rewardAdFailedCallback() {
    // No reward is reported on this path.
    onGameThread([] { adHook().showRewardAdWithSequence(); });
}

void whenCloseFullAd() {
    onGameThread([] { adHook().whenCloseFullAd(); });
}

const char* initScaleVal() { return PW_APPLOVIN_SDK_KEY; }
const char* initStartApp() { return PW_STARTAPP_APP_ID; }

}  // namespace native_entry
