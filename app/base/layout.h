// Screen layout of the whole run, computed once at launch (GameApplication). Every scene lays
// itself out on a design frame of 1136 x 640 points centred on the screen.
#pragma once
#include "engine/base/types.h"

extern twig::Size CurscreenSize;
extern twig::Size deviceResolutionSize;
extern float designResolutionScale;
extern float deviceResolutionScale;
extern twig::Size ViewResolutionSize;
extern twig::Size screenSize;
extern float GameLayerPositionX;
extern float GameLayerPositionY;
extern float LongdeviceScaleXDiff;

extern const twig::Size designResolutionSize;

namespace layout {

// Orientation factors; exactly 1 after launch in both orientations.
float fx();
float fy();
// (fx + fy) / 2: the scale of full-screen backgrounds and corner buttons.
float uniformScale();
// A design point of the game layer or a popup layer.
twig::Vec2 designPoint(float x, float y);
// A view point of the scene layer: the frame stretched to the whole visible area.
twig::Vec2 viewPoint(float x, float y);
// Where the game layer and popup layers sit in the scene layer.
twig::Vec2 gameLayerOffset();
// Computes every global above from the view size in device pixels (launch steps 1, 2, 5 and 6).
void compute(float widthPx, float heightPx);
// Back to the values before launch (tests).
void resetForTests();

}  // namespace layout
