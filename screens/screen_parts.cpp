#include "screens/screen_parts.h"

#include "app/layout.h"
#include "engine/scene/progress_timer.h"
#include "engine/scene/sprite.h"

using namespace twig;

ProgressTimer* addLoadingLook(Node* layer) {
    auto* bg = Sprite::create("Loading_BG.png");
    bg->setPosition(layout::viewPoint(568, 320));
    bg->setScale(layout::uniformScale());
    layer->addChild(bg, 0);

    auto* title = Sprite::create("Loading_Title.png");
    title->setAnchorPoint(Vec2(0.5f, 0.0f));
    title->setPosition(layout::viewPoint(568, 387));
    layer->addChild(title, 10);

    auto* frame = Sprite::create("Loading_Progress_back.png");
    frame->setPosition(layout::viewPoint(568, 189));
    layer->addChild(frame, 10);

    auto* bar = ProgressTimer::create(Sprite::create("Loading_Progress.png"));
    bar->setPercentage(0);
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPosition(layout::viewPoint(568, 189));
    layer->addChild(bar, 10);
    return bar;
}
