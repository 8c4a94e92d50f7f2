// The view over a surface the host owns (a phone's GL surface view): the host made the context,
// makes it current on its GL thread and shows each frame after the draw call returns, so this
// view neither switches contexts nor swaps. It draws into the framebuffer that was bound when the
// host handed the surface over (0 on a phone).
//
// The game is laid out once for the surface it started on. When the host's surface takes another
// size (system bars, a split screen, a phone unfolding), the game draws that first screen into a
// picture of its own and each frame shows it scaled to fit the surface, centred, with bars where
// the shapes differ, as the desktop window does; touches go back through the same fit.
#pragma once
#include "engine/platform/platform_view.h"

namespace pw_jni {

// A view (owned by nothing until retained) of widthPx x heightPx over the context current on the calling
// thread; nullptr when no context is current there.
twig::PlatformView* createSurfaceView(int widthPx, int heightPx);

// GL thread: the host's surface is now widthPx x heightPx. A view that is not a surface view, or a
// size of no pixels, changes nothing.
void resizeSurface(twig::PlatformView* view, int widthPx, int heightPx);

// A point on the host's surface (pixels, origin top-left) on the game's screen; false when it lies
// on a bar beside the game.
bool surfaceToScreen(const twig::PlatformView* view, twig::Vec2 surfacePx, twig::Vec2& screenPx);

// Whether the calling thread has a GL context current.
bool hasCurrentContext();

// GL thread: whether the context current now is the one the view draws with. A phone makes a new
// context when its GL thread starts again or it wakes from sleep, and the new one's handle may be
// the old one's address again: a small texture of the view's own, missing in any other context,
// tells them apart.
bool isViewsContext(const twig::PlatformView* view);

// GL thread, between the engine's loseContext and restoreContext: the view draws with the context
// current now, into the framebuffer bound now.
void adoptContext(twig::PlatformView* view);

}  // namespace pw_jni
