#include "app/base/layout.h"

twig::Size CurscreenSize{0, 0};
twig::Size deviceResolutionSize{1136, 640};
float designResolutionScale = 0;
float deviceResolutionScale = 0;
twig::Size ViewResolutionSize{1136, 640};
twig::Size screenSize{0, 0};
float GameLayerPositionX = 0;
float GameLayerPositionY = 0;
float LongdeviceScaleXDiff = 0;

const twig::Size designResolutionSize{1136, 640};

namespace layout {
namespace {
void setBeforeLaunch() {
    CurscreenSize = {0, 0};
    deviceResolutionSize = {1136, 640};
    designResolutionScale = deviceResolutionScale = 0;
    ViewResolutionSize = {1136, 640};
    screenSize = {0, 0};
    GameLayerPositionX = GameLayerPositionY = LongdeviceScaleXDiff = 0;
}
}  // namespace

float fx() { return screenSize.width / (screenSize.width < screenSize.height ? 640.0f : 1136.0f); }

float fy() { return screenSize.height / (screenSize.width < screenSize.height ? 1136.0f : 640.0f); }

float uniformScale() { return (fx() + fy()) / 2; }

twig::Vec2 designPoint(float x, float y) { return {x * fx(), y * fy()}; }

twig::Vec2 viewPoint(float x, float y) {
    return {x * ViewResolutionSize.width / screenSize.width,
            y * ViewResolutionSize.height / screenSize.height};
}

twig::Vec2 gameLayerOffset() { return {GameLayerPositionX * fx(), GameLayerPositionY * fy()}; }

void compute(float W, float H) {
    // Every launch starts from the values before launch: the steps below keep some of them, and
    // a second launch in the same process (the host made its activity anew) must not inherit the
    // offsets of the first screen.
    setBeforeLaunch();
    CurscreenSize = {W, H};
    deviceResolutionSize = CurscreenSize;
    designResolutionScale = designResolutionSize.width / designResolutionSize.height;
    deviceResolutionScale = W / H;
    // Greater-or-equal: a screen of exactly the design aspect takes the fixed-width case.
    bool fixedWidth = designResolutionScale >= deviceResolutionScale;
    if (fixedWidth)
        ViewResolutionSize.height = 1136.0f / W * H;
    else
        ViewResolutionSize.width = 640.0f / H * W;
    screenSize = W < H ? twig::Size(640, 1136) : twig::Size(1136, 640);
    if (fixedWidth) {
        GameLayerPositionY = (ViewResolutionSize.height - 640) / 2;
        ViewResolutionSize.width = 1136;
    } else {
        GameLayerPositionX = (ViewResolutionSize.width - 1136) / 2;
        ViewResolutionSize.height = 640;
        if (ViewResolutionSize.width > 1136 + 35) LongdeviceScaleXDiff = 35;
    }
}

void resetForTests() { setBeforeLaunch(); }

}  // namespace layout
