// The engine owns the frame loop: the running scene, scene changes and fades, the scheduler,
// the actions, the event dispatcher and the renderer. One frame:
//   1. a scene change asked for earlier takes effect;
//   2. queued cross-thread calls, then actions, then timers advance by dt;
//   3. the scene is drawn; a requested screen capture is written and its callback called;
//   4. objects released during the frame are deleted.
// Touches and keys are delivered by the platform before a frame (PlatformView's input entry points).
#pragma once
#include <functional>
#include <string>

#include "engine/action/action_manager.h"
#include "engine/base/scheduler.h"
#include "engine/event/event_dispatcher.h"
#include "engine/render/render_options.h"
#include "engine/render/renderer.h"
#include "engine/scene/frame_clock.h"

namespace twig {

class PlatformView;
class Scene;
class Touch;

class Engine {
public:
    static Engine& getInstance();

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    EventDispatcher& getEventDispatcher() { return dispatcher_; }
    Renderer& getRenderer() { return renderer_; }

    // What the renderer saves, handed over by the host at start (the default saves everything).
    void setRenderOptions(const RenderOptions& options);
    const RenderOptions& getRenderOptions() const { return options_; }
    // Frames that drew and presented nothing because nothing changed (since the start).
    uint64_t getKeptFrames() const { return keptFrames_; }
    // Frames drawn in part and not presented (a big frame drawn over two ticks).
    uint64_t getHeldBackFrames() const { return heldBackFrames_; }
    // The next frame is drawn and presented even if nothing changed (what is shown was lost).
    void forgetShownFrame() { shownValid_ = false; }

    // The host's calls when the GL context goes and comes back (a phone's surface destroyed, a
    // browser's context lost): loseContext() when it is gone (nothing is deleted; no frame is
    // drawn until it is back), restoreContext() once the new one is current: every texture,
    // program, render target and buffer is made again, and the scene goes on.
    void loseContext();
    void restoreContext();
    bool isContextLost() const { return contextLost_; }

    void setView(PlatformView* view);
    PlatformView* getView() const { return view_; }
    // The visible area in points (the design size after its fit policy).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return Vec2(); }
    void setContentScaleFactor(float f) { contentScale_ = f; }
    float getContentScaleFactor() const { return contentScale_; }

    void runFirstScene(Scene* scene);
    // Takes effect at the start of the next frame.
    void replaceScene(Scene* scene);
    // The old scene darkens over half the time, the new one brightens over the other half. The new
    // scene runs (actions, timers) from the start; no touch or key reaches either until the end.
    void replaceSceneWithFade(Scene* scene, float duration);
    Scene* getRunningScene() const { return running_; }
    bool isInTransition() const { return transitionIn_ != nullptr; }

    void setFrameInterval(float seconds) { interval_ = seconds; }
    float getFrameInterval() const { return interval_; }
    void startFrames() { animating_ = true; }
    void stopFrames() { animating_ = false; }
    bool isRunningFrames() const { return animating_; }

    // One frame of dt seconds. With the animation stopped nothing advances or draws.
    void runFrame(float dt);
    // One frame starting at `seconds` on a monotonic clock: it advances by the time since the
    // frame before, clamped to FrameClock::kMaxStep (the first by the animation interval). For
    // hosts that show frames in real time; tests and fixed-frame runs call runFrame(1/60).
    void runFrameAt(double seconds);
    uint64_t getTotalFrames() const { return frames_; }
    // Virtual time: the sum of the dt of every frame that ran.
    double getTotalTime() const { return time_; }

    // Writes the next drawn frame to `file` (PNG; relative names go to the writable path) and then
    // calls back with success and the full path, on the game thread.
    void captureScreen(const std::string& file, std::function<void(bool, const std::string&)> done);
    // Hands the next drawn frame's pixels (straight-alpha RGBA rows, top row first) to `done`.
    void captureScreenPixels(std::function<void(const std::string& rgba, int width, int height)> done);

    // Called with each scene as it starts (before it enters), so something that holds for every
    // screen, such as the room a banner leaves, is there from its first frame.
    void setSceneStartHook(std::function<void(Scene*)> hook) { sceneStartHook_ = std::move(hook); }

    // Ends the running scene and forgets every timer, action, listener and texture (tests, exit).
    void reset();

    uint32_t nextDrawOrder() { return ++drawCounter_; }

    // With rasterising off, frames still build their draw queue (it orders touches) but only a
    // frame with a capture pending reaches the GPU. Tests that never look at pixels run faster.
    void setRasterizing(bool on) { rasterizing_ = on; }
    bool isRasterizing() const { return rasterizing_; }

private:
    Engine();
    void setNextScene();
    void endScene(Scene*& scene);
    void drawScene();
    void drawFadeOverlay(uint8_t alpha);

    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher dispatcher_;
    Renderer renderer_;
    PlatformView* view_ = nullptr;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    float nextFade_ = 0;
    std::function<void(Scene*)> sceneStartHook_;
    // During a fade: the scene leaving (running_) and the one coming (transitionIn_).
    Scene* transitionIn_ = nullptr;
    double transitionElapsed_ = 0, transitionDuration_ = 0;
    float interval_ = 1.0f / 60;
    FrameClock clock_;
    float contentScale_ = 1;
    bool animating_ = true;
    bool rasterizing_ = true;
    bool sceneEnded_ = false;
    RenderOptions options_;
    bool contextLost_ = false;
    // The digest of the frame on the screen, when it had one (no custom command).
    uint64_t shownDigest_ = 0;
    bool shownValid_ = false;
    uint64_t keptFrames_ = 0;
    uint64_t heldBackFrames_ = 0;
    uint64_t frames_ = 0;
    double time_ = 0;
    uint32_t drawCounter_ = 0;
    std::string captureFile_;
    std::function<void(bool, const std::string&)> captureDone_;
    std::function<void(const std::string&, int, int)> pixelsDone_;
};

}  // namespace twig
