#include "app/base/banner_room.h"

#include <cmath>

#include "app/base/comman_bridge.h"
#include "app/base/store_keys.h"
#include "engine/action/action.h"
#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"

namespace banner_room {

namespace {
// A banner is a strip; one that asks for half the screen or more is a fault of its reporter.
constexpr float kLeastRoom = 0.5f;
constexpr const char* kBandName = "BannerBand";
constexpr int kBandZ = 1 << 20;  // above every popup and the grown-ups' gate
}  // namespace

bool isSound(float r) { return std::isfinite(r) && r > kLeastRoom && r <= 1.0f; }

float ratio() {
    float r = CommanBridge::getInstance()->GetFloatUserDefault(store_keys::kAdScaleRatio);
    return isSound(r) ? r : 1.0f;
}

// Pictures that reach past the scene's bottom edge (backgrounds drawn for longer screens) would
// still show under the banner: a band of the bars' colour below the edge, above everything the
// scene holds, keeps the banner's strip clear of the game.
void placeBand(twig::Scene* scene, float r) {
    twig::Node* band = scene->getChildByName(kBandName);
    if (r >= 1.0f) {
        if (band) band->setVisible(false);
        return;
    }
    if (!band) {
        band = twig::SolidLayer::create(twig::Rgba8{0, 0, 0, 255});
        band->setName(kBandName);
        scene->addChild(band, kBandZ);
    }
    const twig::Size size = scene->getContentSize();
    // In the scene's own points: squeezed by r about its top, [-b / r, 0] lands on [0, b].
    const float below = size.height * (1.0f - r) / r;
    band->setContentSize(twig::Size(size.width, below));
    band->setPosition(twig::Vec2(0, -below));
    band->setVisible(true);
}

void squeeze(twig::Scene* scene, float r, float seconds) {
    if (!scene || !isSound(r)) return;
    // Pivot on the top edge: the bottom edge rises by the banner's whole height. Scaling about the
    // centre would leave half the banner over the game.
    scene->setAnchorPoint(twig::Vec2(0.5f, 1.0f));
    placeBand(scene, r);
    if (seconds > 0)
        scene->runAction(twig::ScaleTo::create(seconds, 1.0f, r));
    else
        scene->setScale(1.0f, r);
}

void applyToEveryScene() {
    twig::Engine::getInstance().setSceneStartHook([](twig::Scene* scene) { squeeze(scene, ratio(), 0); });
}

std::optional<float> ratioForHeight(float bannerPx, float screenPx, const char* from) {
    if (!(screenPx > 0)) return 1.0f;
    if (!std::isfinite(bannerPx) || bannerPx < 0 || bannerPx >= kLeastRoom * screenPx) {
        twig::log("AdNetwork", "Banner height %f from %s refused (screen %d pixels high)", double(bannerPx),
                  from, int(screenPx));
        return std::nullopt;
    }
    return 1.0f - bannerPx / screenPx;
}

}  // namespace banner_room
