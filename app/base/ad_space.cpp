/*
 * Builds the placeholder sprite and places it through the layout globals, so layout::compute()
 * must run first: viewPoint() divides by screenSize.
 */
#include "app/base/ad_space.h"

#include "app/base/layout.h"
#include "engine/scene/sprite.h"

const char* adSpacePicture() { return "Ad_Size.png"; }

twig::Sprite* addAdSpace(twig::Node* layer) {
    auto* adSpace = twig::Sprite::create(adSpacePicture());
    adSpace->setAnchorPoint(twig::Vec2(0.5f, 1.0f));
    // In landscape, 568 of 1136 gives half the view width.
    adSpace->setPosition(layout::viewPoint(568, 0));
    layer->addChild(adSpace, 10000);
    return adSpace;
}
