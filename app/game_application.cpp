#include "app/game_application.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ads/ad_network.h"
#include "app/ad_hook.h"
#include "app/base/banner_room.h"
#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "app/base/scene_flow.h"
#include "app/base/sound_switches.h"
#include "app/base/store_keys.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/platform/platform_view.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/store/user_default.h"

using twig::Engine;

namespace {
std::unique_ptr<GameApplication>& owner() {
    static std::unique_ptr<GameApplication> app;
    return app;
}
}  // namespace

GameApplication* pebblewick_main() {
    twig::log("main", "pebblewick_main: creating the application");
    owner().reset();  // the old one first: only one application base exists at a time
    owner() = std::make_unique<GameApplication>();
    return owner().get();
}

GameApplication* pebblewick_application() { return owner().get(); }

void pebblewick_shutdown() {
    // A configuration request still under way is dropped here, so the exit never waits for it.
    AdNetwork::destroyInstance();
    owner().reset();
}

GameApplication::GameApplication() = default;

GameApplication::~GameApplication() { twig::AudioEngine::getInstance().end(); }

void GameApplication::initGLContextAttrs() {
    twig::GLContextAttrs attrs;
    attrs.red = attrs.green = attrs.blue = attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    attrs.multisamplingCount = 0;
    twig::PlatformView::setGLContextAttrs(attrs);
}

bool GameApplication::onLaunched() {
    auto& engine = Engine::getInstance();
    auto* bridge = CommanBridge::getInstance();

    // The layout is fixed once, from the frame the view has at launch.
    twig::PlatformView* view = engine.getView();
    if (!view) {
        // The host normally gives us a view; make one if it did not.
        view = twig::createWindowView("dodadovud", twig::Size(1136, 640));
        if (view) engine.setView(view);
    }
    twig::Size frame = view ? view->getFrameSize() : twig::Size(1136, 640);
    layout::compute(frame.width, frame.height);
    engine.setFrameInterval(1.0f / 60);
    bool fixedWidth = designResolutionScale >= deviceResolutionScale;
    if (view)
        view->setDesignResolutionSize(
            1136, 640,
            fixedWidth ? twig::ResolutionPolicy::FIXED_WIDTH : twig::ResolutionPolicy::FIXED_HEIGHT);
    engine.setContentScaleFactor(1);
    // Layout and the pixel test stay in points; only the pictures' texels follow the screen.
    if (view)
        twig::PictureCache::getInstance().choosePictureSet(std::max(view->getScaleX(), view->getScaleY()));

    // Every launch starts with the whole height: a banner shrinks it again when it comes.
    bridge->SetFloatUserDefault(store_keys::kAdScaleRatio, 1.0f);
    banner_room::applyToEveryScene();
    // First launch. The marker and the defaults land together: a kill between them would
    // leave a store whose next launch skips the defaults and reads the sound as off for good.
    // A store that has the marker but lacks some defaults (an older build was cut between them)
    // gets the missing ones on every launch; what is there stays.
    auto& store = twig::UserDefault::getInstance();
    const bool first = !bridge->GetBoolUserDefault(store_keys::kGameLaunchFirstTime);
    std::vector<std::string> levels;
    for (int n = 1; n <= 12; ++n) levels.push_back(store_keys::levelOpen(n));
    auto missing = [&](const std::string& key) { return first || !store.hasKey(key); };
    bool anyMissing = first || !store.hasKey(store_keys::kMusicOn) || !store.hasKey(store_keys::kSoundOn) ||
                      !store.hasKey(store_keys::kReviewCancle);
    for (const std::string& key : levels) anyMissing = anyMissing || !store.hasKey(key);
    if (anyMissing) {
        store.transaction([&] {
            if (first) bridge->SetBoolUserDefault(store_keys::kGameLaunchFirstTime, true);
            if (missing(store_keys::kMusicOn)) bridge->SetBoolUserDefault(store_keys::kMusicOn, true);
            if (missing(store_keys::kSoundOn)) bridge->SetBoolUserDefault(store_keys::kSoundOn, true);
            if (missing(store_keys::kReviewCancle)) bridge->SetIntUserDefault(store_keys::kReviewCancle, 0);
            for (const std::string& key : levels)
                if (missing(key)) bridge->SetIntUserDefault(key, 0);
        });
    }
    // Level 1 is always open.
    bridge->SetIntUserDefault(store_keys::levelOpen(1), 1);
    // A rate popup held back ("2") lasts one launch: it may show again from this one on.
    if (bridge->GetIntUserDefault(store_keys::kReviewCancle) == 2)
        bridge->SetIntUserDefault(store_keys::kReviewCancle, 0);
    // The sound switches as the child left them.
    isMusicOn = bridge->GetBoolUserDefault(store_keys::kMusicOn);
    setMusicStatus(isMusicOn);
    isSoundOn = bridge->GetBoolUserDefault(store_keys::kSoundOn);
    setSoundStatus(isSoundOn);
    engine.runFirstScene(scene_flow::atLaunch());
    return true;
}

void GameApplication::onBackground() {
    Engine::getInstance().stopFrames();
    twig::AudioEngine::getInstance().setBackgroundMusicVolume(0);
    twig::AudioEngine::getInstance().setEffectsVolume(0.001f);
}

void GameApplication::onForeground() {
    Engine::getInstance().startFrames();
    // Under a full-screen ad the game stays silent until the ad closes.
    if (isMusicOn && !adHook().fullScreenAdUp()) {
        twig::AudioEngine::getInstance().setBackgroundMusicVolume(bg_sound_volume);
        twig::AudioEngine::getInstance().setEffectsVolume(effect_sound_volume);
    }
}

void GameApplication::setMusicStatus(bool on) { sound_switches::setMusicStatus(on); }

void GameApplication::setSoundStatus(bool on) { sound_switches::setSoundStatus(on); }
