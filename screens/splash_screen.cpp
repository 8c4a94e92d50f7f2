#include "screens/splash_screen.h"

#include <cstdio>

#include "app/base/ad_space.h"
#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "app/base/scene_flow.h"
#include "effects/spine_helper.h"
#include "engine/action/action.h"
#include "engine/scene/engine.h"
#include "engine/scene/progress_bar.h"
#include "engine/scene/sprite.h"
#include "engine/skeleton/atlas.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/skeleton/skeleton_renderer.h"
#include "screens/screen_parts.h"

using namespace twig;

Scene* SplashScreen::createScene() { return NodeFactory::sceneWith<SplashScreen>(); }

SplashScreen* SplashScreen::create() { return NodeFactory::create<SplashScreen>(); }

void SplashScreen::init() {
    // A launch runs one splash, which fills the list once. The host may launch the game again in
    // the same process; that splash starts from an empty list, so the menu never counts a game twice.
    More_App_Link.clear();
    // No rate popup is up as a launch begins; one left by an earlier launch went with its scene.
    isReviewRunning = false;

    bar_ = addLoadingLook(this);

    bar_->runAction(ProgressFromTo::create(3.0f, 0, 100));
    scheduleOnce([this](float) { Load_Spine_Data(); }, 0.5f, "Load_Spine_Data");
    scheduleOnce([this](float) { gotoHome(); }, 3.0f, "gotoHome");

    addAdSpace(this);
}

namespace {
// The other games behind the main menu's more-apps icon, in the order of their icon pictures.
const char* const kMoreAppLinks[] = {PW_MORE_APP_LINK_1, PW_MORE_APP_LINK_2, PW_MORE_APP_LINK_3,
                                     PW_MORE_APP_LINK_4, PW_MORE_APP_LINK_5, PW_MORE_APP_LINK_6,
                                     PW_MORE_APP_LINK_7, PW_MORE_APP_LINK_8, PW_MORE_APP_LINK_9};

struct Character {
    const char* json;
    const char* atlas;
};
const Character kCharacters[] = {{"Tiger.json", "Tiger.atlas"},
                                 {"Girl.json", "Girl.atlas"},
                                 {"Cow.json", "Cow.atlas"},
                                 {"Bird.json", "Bird.atlas"}};
}  // namespace

// Everything here runs in one frame on the game thread: that frame simply lasts as long as it takes.
void SplashScreen::Load_Spine_Data() {
    for (const char* link : kMoreAppLinks) More_App_Link.emplace_back(link);

    auto* bridge = CommanBridge::getInstance();
    char name[32];
    for (int n = 1; n <= 12; ++n) {
        std::snprintf(name, sizeof name, "Appri_Sound_%d.mp3", n);
        bridge->preloadSEffect(name);
    }

    // Skeleton data is slow to read, so each character is read once per process and shared.
    for (const Character& c : kCharacters) Spine_Helper::loadIntoCache(c.json, c.atlas);

    // Their pages, then the menu's pictures, decoded ahead of the menu.
    std::vector<std::string> pictures;
    for (const Character& c : kCharacters)
        if (SkeletonRenderer* r = findCachedSkeleton(c.atlas))
            if (const SkeletonData* data = r->getSkeletonData(); data && data->getAtlas())
                for (const auto& page : data->getAtlas()->getPages()) pictures.push_back(page->path);
    for (const std::string& f : scene_flow::picturesAfterSplash()) pictures.push_back(f);
    loadAhead(pictures);
}

void SplashScreen::gotoHome() {
    auto* bridge = CommanBridge::getInstance();
    bridge->initAdKit();
    bridge->loadAdKit();
    Engine::getInstance().replaceScene(scene_flow::afterSplash());
}
