#include "screens/loading_screen.h"

#include "ads/ad_network.h"
#include "app/base/ad_space.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "app/base/scene_flow.h"
#include "engine/action/action.h"
#include "engine/scene/engine.h"
#include "engine/scene/progress_bar.h"
#include "engine/scene/sprite.h"
#include "screens/screen_parts.h"

using namespace twig;

namespace {
constexpr float kBarTime = 3.0f;
constexpr float kAdDelay = 2.3f;
}  // namespace

Scene* Loading_Screen::createScene() { return NodeFactory::sceneWith<Loading_Screen>(); }

Loading_Screen* Loading_Screen::create() { return NodeFactory::create<Loading_Screen>(); }

void Loading_Screen::init() {
    // Same look as the splash screen.
    bar_ = addLoadingLook(this);

    // The level select takes over the moment the bar is full.
    bar_->runAction(Sequence::create(ProgressFromTo::create(kBarTime, 0, 100), Call::create([] {
                                         Engine::getInstance().replaceScene(scene_flow::afterLoading());
                                     })));

    // Whatever the rate popup left behind, the next screen must take touches.
    isReviewRunning = false;

    // An interstitial, shortly before the bar is full.
    runAction(Sequence::create(Wait::create(kAdDelay),
                               Call::create([] { AdNetwork::getInstance()->showFullAd(); })));

    // Hangs just below the bottom edge.
    addAdSpace(this);

    // The level select's pictures are decoded while the bar fills.
    loadAhead(scene_flow::picturesAfterLoading());
}
