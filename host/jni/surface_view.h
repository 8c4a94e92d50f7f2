// The view over a surface the host owns (a phone's GL surface view): the host made the context,
// makes it current on its GL thread and shows each frame after the draw call returns, so this
// view neither switches contexts nor swaps. It draws into the framebuffer that was bound when the
// host handed the surface over (0 on a phone).
#pragma once
#include "engine/platform/platform_view.h"

namespace pw_jni {

// A view (owned by nothing until retained) of widthPx x heightPx over the context current on the calling
// thread; nullptr when no context is current there.
twig::PlatformView* createSurfaceView(int widthPx, int heightPx);

}  // namespace pw_jni
