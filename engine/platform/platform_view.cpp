/*
 * Fits the design frame to the surface and turns raw platform input into engine events. Touch
 * positions arrive in view pixels, are converted to GL points with the current scale and design
 * size, and go to the engine's dispatcher as one batch per call. The Touch objects live in a map
 * shared by every view, from their begin until their end or cancel has been dispatched.
 */
#include "engine/platform/platform_view.h"

#include <map>
#include <memory>
#include <vector>

#include "engine/event/touch.h"
#include "engine/scene/engine.h"

namespace twig {
namespace {
// WindowView reads these while it opens its window, so they must be set before that view is
// created.
GLContextAttrs g_attrs;
// Touches in progress, by id.
std::map<intptr_t, std::unique_ptr<Touch>>& liveTouches() {
    static std::map<intptr_t, std::unique_ptr<Touch>> m;
    return m;
}
}  // namespace

void PlatformView::setGLContextAttrs(const GLContextAttrs& attrs) { g_attrs = attrs; }
const GLContextAttrs& PlatformView::getGLContextAttrs() { return g_attrs; }

void PlatformView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    policy_ = policy;
    // One scale serves both axes, so the picture is never stretched; the other design side is
    // recomputed. A 1136 wide design on a 2272 x 1536 frame gives scale 2 and a design of 1136 x
    // 768, whatever height was passed.
    if (policy == ResolutionPolicy::FIXED_WIDTH) {
        scaleX_ = scaleY_ = frame_.width / width;
        design_ = Size(width, frame_.height / scaleY_);
    } else {
        scaleX_ = scaleY_ = frame_.height / height;
        design_ = Size(frame_.width / scaleX_, height);
    }
}

// The y axis flips about the fitted design height: with scale 2 and height 768, view pixel (100,
// 36) becomes point (50, 750).
Vec2 PlatformView::viewToGL(Vec2 px) const { return Vec2(px.x / scaleX_, design_.height - px.y / scaleY_); }
Vec2 PlatformView::glToView(Vec2 pt) const { return Vec2(pt.x * scaleX_, (design_.height - pt.y) * scaleY_); }

// An id given twice in one call counts once (the first): a second Touch for the same finger
// would free the one already handed out.
static bool seenBefore(const intptr_t ids[], int i) {
    for (int k = 0; k < i; ++k)
        if (ids[k] == ids[i]) return true;
    return false;
}

void PlatformView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        if (seenBefore(ids, i)) continue;
        Vec2 px(xs[i], ys[i]);
        auto& slot = liveTouches()[ids[i]];
        slot = std::make_unique<Touch>(ids[i], px, viewToGL(px));
        touches.push_back(slot.get());
    }
    Engine::getInstance().getEventDispatcher().dispatchTouches(EventDispatcher::TouchPhase::Began, touches);
}

// Moves the stored Touch in place, so listeners keep seeing the object they got at begin. Unknown
// ids are skipped, and the dispatch still happens if that leaves the list empty.
static void moveOrEnd(PlatformView* view, EventDispatcher::TouchPhase phase, int num, const intptr_t ids[],
                      const float xs[], const float ys[]) {
    std::vector<Touch*> touches;
    auto& live = liveTouches();
    for (int i = 0; i < num; ++i) {
        if (seenBefore(ids, i)) continue;
        auto it = live.find(ids[i]);
        if (it == live.end()) continue;  // began before the listener could see it
        Vec2 px(xs[i], ys[i]);
        it->second->moveTo(px, view->viewToGL(px));
        touches.push_back(it->second.get());
    }
    Engine::getInstance().getEventDispatcher().dispatchTouches(phase, touches);
    // Erasing frees the Touch, so it waits until the listeners have returned from the dispatch
    // above. Erasing by key makes repeated or unknown ids harmless.
    if (phase == EventDispatcher::TouchPhase::Ended || phase == EventDispatcher::TouchPhase::Cancelled)
        for (int i = 0; i < num; ++i) live.erase(ids[i]);
}

void PlatformView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    moveOrEnd(this, EventDispatcher::TouchPhase::Moved, num, ids, xs, ys);
}
void PlatformView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    moveOrEnd(this, EventDispatcher::TouchPhase::Ended, num, ids, xs, ys);
}
void PlatformView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    moveOrEnd(this, EventDispatcher::TouchPhase::Cancelled, num, ids, xs, ys);
}
void PlatformView::handleKeyPressed(int keyCode) {
    Engine::getInstance().getEventDispatcher().dispatchKey(true, keyCode);
}
void PlatformView::handleKeyReleased(int keyCode) {
    Engine::getInstance().getEventDispatcher().dispatchKey(false, keyCode);
}

}  // namespace twig
