/*
 * Connects one WebView to the browser: it makes the canvas's WebGL 2 context and turns page events
 * into touches, back keys and pause changes. The C callbacks find the view through g_view, which
 * create sets before it registers them, and return when it is null. Mouse and touch events meet in
 * touchEvent, which maps page positions to frame pixels by the place fitToPage last stored.
 * Resizing, turning and hiding the page all end in updatePaused, and while paused_ is set, touches
 * and keys are dropped. Losing the context is a separate state: it stops touches but does not
 * pause.
 */
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/web_view.h"
#include "engine/render/gl.h"

namespace twig {
namespace {

// The callbacks are registered without user data, so this pointer is their way to the view. The
// view's destructor clears it.
WebView* g_view = nullptr;
// The mouse is one more finger, with an id no touch of the browser takes.
constexpr intptr_t kMouseFinger = -1;

// Passed as a plain int to touchEvent and mouseEvent; touchEvent treats a value it does not name
// as a cancel.
enum Phase { Began, Moved, Ended, Cancelled };

// The page's size in CSS pixels.
// clang-format off
EM_JS(double, twig_page_width, (), { return window.innerWidth || document.documentElement.clientWidth; });
EM_JS(double, twig_page_height, (), { return window.innerHeight || document.documentElement.clientHeight; });

// Centres the canvas in the page at the largest size that fits; writes its place back.
EM_JS(void, twig_fit_canvas, (const char* selector, double frameW, double frameH, float* out), {
    const canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return;
    const vw = window.innerWidth, vh = window.innerHeight;
    const scale = Math.min(vw / frameW, vh / frameH);
    const w = frameW * scale, h = frameH * scale;
    const left = (vw - w) / 2, top = (vh - h) / 2;
    canvas.style.position = "fixed";
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
    canvas.style.left = left + "px";
    canvas.style.top = top + "px";
    HEAPF32[(out >> 2) + 0] = left;
    HEAPF32[(out >> 2) + 1] = top;
    HEAPF32[(out >> 2) + 2] = w;
    HEAPF32[(out >> 2) + 3] = h;
});
// clang-format on

// The browser's back action comes back to the page as a history step; one extra entry keeps the
// page where it is, and each back is handed to the game as the back key.
// clang-format off
EM_JS(void, twig_watch_history, (), {
    if (!history.state || !history.state.twig) history.pushState({twig: 1}, "");
    window.addEventListener("popstate", function() {
        // Going back has used up the extra entry, so it is pushed again first; without it the next
        // back would leave the page.
        history.pushState({twig: 1}, "");
        Module["_twig_web_back"]();
    });
});
// clang-format on

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!g_view) return EM_FALSE;
    int phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Began
                : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Moved
                : type == EMSCRIPTEN_EVENT_TOUCHEND  ? Ended
                                                     : Cancelled;
    // The event also lists fingers that did not change, so they are filtered out below. The three
    // arrays share one index per finger.
    std::vector<intptr_t> ids;
    std::vector<float> xs, ys;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        ids.push_back(intptr_t(t.identifier));
        xs.push_back(float(t.clientX));
        ys.push_back(float(t.clientY));
    }
    g_view->touchEvent(phase, int(ids.size()), ids.data(), xs.data(), ys.data());
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!g_view) return EM_FALSE;
    // The button field tells something only for a press or a release, so moves pass whatever it
    // holds.
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    int phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN   ? Began
                : type == EMSCRIPTEN_EVENT_MOUSEMOVE ? Moved
                                                     : Ended;
    g_view->mouseEvent(phase, float(e->clientX), float(e->clientY));
    // Only the press on the canvas is kept from the browser; moves and releases are heard on the
    // whole window and stay usable by the page.
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (!g_view) return EM_FALSE;
    // Both keys are kept from the browser even when the view ignores them because it is paused.
    // Other keys keep their usual effect.
    bool back = std::strcmp(e->key, "Escape") == 0 || std::strcmp(e->key, "Backspace") == 0;
    g_view->keyEvent(type == EMSCRIPTEN_EVENT_KEYDOWN, e->key);
    return back ? EM_TRUE : EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (g_view) g_view->visibility(e->hidden != 0);
    return EM_FALSE;
}

// Fitting also works out upright_ again, so a resize alone can pause or resume the game. If a turn
// brings this event and the orientation one, the second finds no change and calls nobody.
EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    if (g_view) g_view->fitToPage();
    return EM_FALSE;
}

EM_BOOL onOrientation(int, const EmscriptenOrientationChangeEvent*, void*) {
    if (g_view) g_view->fitToPage();
    return EM_FALSE;
}

EM_BOOL contextLostEvent(int, const void*, void*) {
    if (g_view) g_view->contextEvent(true);
    return EM_TRUE;  // asks the browser for the context back
}

EM_BOOL contextRestoredEvent(int, const void*, void*) {
    if (g_view) g_view->contextEvent(false);
    return EM_TRUE;
}

}  // namespace

// The popstate handler calls this by name from JavaScript. C linkage keeps the name plain, and
// KEEPALIVE keeps the linker from dropping a function that no C++ code calls.
extern "C" EMSCRIPTEN_KEEPALIVE void twig_web_back() {
    if (g_view) g_view->backAction();
}

WebView* WebView::create(const std::string& name, const std::string& canvasSelector) {
    // A page of 390 x 844 CSS pixels at ratio 3 gives a frame of 2532 x 1170, whether the phone
    // starts upright or not.
    const double dpr = emscripten_get_device_pixel_ratio();
    const double cssW = twig_page_width(), cssH = twig_page_height();
    // Landscape whichever way the device is held when the game starts.
    const Size frame(float(std::lround(std::max(cssW, cssH) * dpr)),
                     float(std::lround(std::min(cssW, cssH) * dpr)));
    if (frame.width < 1 || frame.height < 1) {
        log("twig", "web view: the page has no size");
        return nullptr;
    }
    const char* sel = canvasSelector.c_str();
    // This sets the pixels of the drawing buffer; the size the canvas takes on the page is its CSS
    // size, set by fitToPage.
    emscripten_set_canvas_element_size(sel, int(frame.width), int(frame.height));

    // WebGL takes only yes or no for depth, stencil and antialiasing, so the wanted bit and sample
    // counts become flags and the browser picks the numbers.
    const GLContextAttrs& want = getGLContextAttrs();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = want.depth > 0;
    attrs.stencil = want.stencil > 0;
    attrs.antialias = want.multisamplingCount > 0;
    attrs.premultipliedAlpha = EM_TRUE;
    // The canvas does not keep its contents once they are shown, so a frame cannot build on the
    // pixels of the one before.
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.enableExtensionsByDefault = EM_TRUE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(sel, &attrs);
    if (ctx <= 0) {
        log("twig", "web view: no WebGL 2 context on %s (%d)", sel, int(ctx));
        return nullptr;
    }
    // From here the view owns the context and destroys it in its destructor.
    auto* view = new WebView(name, canvasSelector, frame, intptr_t(ctx));
    view->makeCurrent();
    // No callback is set yet, so a page that starts upright pauses the view without a call to
    // onBackground; paused() tells the host.
    view->fitToPage();
    g_view = view;

    emscripten_set_touchstart_callback(sel, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(sel, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(sel, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(sel, nullptr, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(sel, nullptr, EM_TRUE, onMouse);
    // Moves and the release are followed outside the canvas too, as a finger would be.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onResize);
    emscripten_set_orientationchange_callback(nullptr, EM_TRUE, onOrientation);
    emscripten_set_webglcontextlost_callback(sel, nullptr, EM_TRUE, contextLostEvent);
    emscripten_set_webglcontextrestored_callback(sel, nullptr, EM_TRUE, contextRestoredEvent);
    twig_watch_history();
    log("twig", "web view: %dx%d device pixels at ratio %.2f", int(frame.width), int(frame.height), dpr);
    return view;
}

WebView::WebView(std::string name, std::string selector, Size frame, intptr_t context)
    : PlatformView(std::move(name), frame), selector_(std::move(selector)), context_(context) {}

// The pointer is cleared only if it is still this view's, so destroying an older view leaves a
// newer one connected.
WebView::~WebView() {
    if (g_view == this) g_view = nullptr;
    if (context_) emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
}

void WebView::makeCurrent() {
    if (context_) emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
}

void WebView::pollEvents() {}  // the browser calls us back itself, between frames

// The smaller of the two ratios sets the scale. A 2532 x 1170 frame fills an 844 x 390 page at one
// third; on a 390 x 844 page it becomes about 390 x 180, some 332 down from the top.
void WebView::fitToPage() {
    // These values stand if the selector finds no canvas, since the script then returns without
    // writing.
    float place[4] = {0, 0, 1, 1};
    twig_fit_canvas(selector_.c_str(), frame_.width, frame_.height, place);
    left_ = place[0];
    top_ = place[1];
    // Kept above zero because toFrame divides by both sizes.
    cssWidth_ = place[2] > 0 ? place[2] : 1;
    cssHeight_ = place[3] > 0 ? place[3] : 1;
    // A square page counts as landscape. This must be set before updatePaused reads it.
    upright_ = twig_page_height() > twig_page_width();
    updatePaused();
}

// With the canvas at 0, 0 and 844 x 390 in size, a 2532 x 1170 frame maps the point 422, 195 to
// 1266, 585. The y still grows downwards, and a point off the canvas falls outside the frame, as
// nothing is clamped.
Vec2 WebView::toFrame(float clientX, float clientY) const {
    return Vec2((clientX - left_) * frame_.width / cssWidth_, (clientY - top_) * frame_.height / cssHeight_);
}

void WebView::touchEvent(int phase, int count, const intptr_t ids[], const float clientX[],
                         const float clientY[]) {
    if (count <= 0 || paused() || lost_) return;
    std::vector<float> xs(static_cast<size_t>(count)), ys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Vec2 p = toFrame(clientX[i], clientY[i]);
        xs[size_t(i)] = p.x;
        ys[size_t(i)] = p.y;
    }
    switch (phase) {
        case Began:
            handleTouchesBegin(count, ids, xs.data(), ys.data());
            break;
        case Moved:
            handleTouchesMove(count, ids, xs.data(), ys.data());
            break;
        case Ended:
            handleTouchesEnd(count, ids, xs.data(), ys.data());
            break;
        default:
            handleTouchesCancel(count, ids, xs.data(), ys.data());
    }
}

// mouseDown_ lets moves through only between a press and its release, so hovering never reaches
// the game. A second press before the release is ignored, so the one mouse id does not begin
// twice.
void WebView::mouseEvent(int phase, float clientX, float clientY) {
    if (phase == Began) {
        if (mouseDown_) return;
        mouseDown_ = true;
    } else if (!mouseDown_) {
        return;  // a hover, or the end of a press that began elsewhere
    } else if (phase == Ended) {
        mouseDown_ = false;
    }
    intptr_t id = kMouseFinger;
    touchEvent(phase, 1, &id, &clientX, &clientY);
}

void WebView::keyEvent(bool down, const char* key) {
    if (paused()) return;
    if (std::strcmp(key, "Escape") == 0 || std::strcmp(key, "Backspace") == 0) {
        if (backKeyFilter && backKeyFilter(down)) return;
        if (down)
            handleKeyPressed(kKeyBack);
        else
            handleKeyReleased(kKeyBack);
    }
}

// A history step has no release of its own, so press and release are sent together. A filter that
// takes the press also gets the release, and its second answer does not matter.
void WebView::backAction() {
    if (paused()) return;
    if (backKeyFilter && backKeyFilter(true)) {
        backKeyFilter(false);
        return;
    }
    handleKeyPressed(kKeyBack);
    handleKeyReleased(kKeyBack);
}

void WebView::visibility(bool hidden) {
    hidden_ = hidden;
    updatePaused();
}

void WebView::updatePaused() {
    bool paused = hidden_ || upright_;
    // Callbacks follow changes only: a page hidden while already upright stays paused without a
    // second call, and showing it still upright resumes nothing.
    if (paused == paused_) return;
    paused_ = paused;
    // A finger on the glass when the page goes is lifted for the game.
    if (paused && mouseDown_) {
        mouseDown_ = false;
        // Sent straight to the handler, because touchEvent would drop it now that paused_ is set.
        // The position is a placeholder, not where the mouse was.
        intptr_t id = kMouseFinger;
        float x = 0, y = 0;
        handleTouchesCancel(1, &id, &x, &y);
    }
    if (paused && onBackground) onBackground();
    if (!paused && onForeground) onForeground();
}

// lost_ changes before the callbacks run, so isOpenGLReady already answers for the new state
// inside them. A repeated event is ignored.
void WebView::contextEvent(bool lost) {
    if (lost == lost_) return;
    lost_ = lost;
    log("twig", "web view: the WebGL context %s", lost ? "was lost" : "is back");
    if (lost) {
        if (onContextLost) onContextLost();
        return;
    }
    // The context must be current before the host makes its GL objects again in onContextRestored.
    makeCurrent();
    if (onContextRestored) onContextRestored();
}

}  // namespace twig

namespace twig {

// The page's canvas is the web build's only window.
PlatformView* createWindowView(const std::string& name, Size, bool) {
    // The asked size and flag are unused, as create measures the page. Its nullptr on failure goes
    // on to the caller.
    return WebView::create(name, "#screen");
}

}  // namespace twig
