/*
 * Names the loading look's four pictures once, for both the list to decode ahead and the sprites
 * built from them, so the two stay in step.
 */
#include "screens/screen_parts.h"

#include "app/base/ad_space.h"
#include "app/base/layout.h"
#include "engine/render/texture.h"
#include "engine/scene/progress_bar.h"
#include "engine/scene/sprite.h"

using namespace twig;

namespace {
const char* const kLoadingBg = "Loading_BG.png";
const char* const kLoadingTitle = "Loading_Title.png";
const char* const kBarFrame = "Loading_Progress_back.png";
const char* const kBar = "Loading_Progress.png";
}  // namespace

// addLoadingLook does not draw the last entry; the splash adds its ad space with a separate call.
std::vector<std::string> loadingLookPictures() {
    return {kLoadingBg, kLoadingTitle, kBarFrame, kBar, adSpacePicture()};
}

void loadAhead(const std::vector<std::string>& pictures, bool urgent) {
    PictureCache::getInstance().prefetch(pictures, urgent);
}

ProgressBar* addLoadingLook(Node* layer) {
    auto* bg = Sprite::create(kLoadingBg);
    bg->setPosition(layout::viewPoint(568, 320));
    bg->setScale(layout::uniformScale());
    layer->addChild(bg, 0);

    auto* title = Sprite::create(kLoadingTitle);
    // Anchored at the middle of its bottom edge, so a taller title grows upwards from y 387.
    title->setAnchorPoint(Vec2(0.5f, 0.0f));
    title->setPosition(layout::viewPoint(568, 387));
    layer->addChild(title, 10);

    auto* frame = Sprite::create(kBarFrame);
    frame->setPosition(layout::viewPoint(568, 189));
    layer->addChild(frame, 10);

    auto* bar = ProgressBar::create(Sprite::create(kBar));
    bar->setPercentage(0);
    // Midpoint x 0 pins the left edge and rate (1, 0) changes the width alone: at 50 percent the
    // left half shows.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPosition(layout::viewPoint(568, 189));
    layer->addChild(bar, 10);
    return bar;
}
