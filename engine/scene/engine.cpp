/*
 * Drives the game frame by frame. A scene change only parks the new scene in next_; the next
 * runFrame() enters it, advances the scheduler, draws through drawScene() and then deletes what
 * was released. The reference taken when a scene is parked moves with it from next_ to running_,
 * by way of transitionIn_ in a fade, until endScene() gives it up. shownValid_ says whether
 * shownDigest_ describes the picture on the screen: a change of view, context or options clears
 * it, so that the next frame is not skipped as already shown.
 */
#include "engine/scene/engine.h"

#include <algorithm>

#include "engine/audio/audio_engine.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/platform/platform_view.h"
#include "engine/render/program.h"
#include "engine/render/render_context.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace twig {

namespace {
// Building a scene decodes its pictures into big buffers that are freed again; the allocator
// keeps those pages (and the last scene's) resident until it is told to give them back.
void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
}  // namespace

Engine& Engine::getInstance() {
    static Engine* d = new Engine();  // lives to the end of the process
    return *d;
}

Engine::Engine() {
    // This hook is how actions advance: runFrame() only updates the scheduler, which calls it with
    // the frame's dt.
    scheduler_.addUpdateHook(&actions_, -1000, [this](float dt) { actions_.update(dt); });
    // The renderer's buffers and frame copy are made again when next needed.
    RenderContext::getInstance().addOwner(
        &renderer_, [this] { renderer_.forgetGL(); }, nullptr);
}

void Engine::setRenderOptions(const RenderOptions& options) {
    options_ = options;
    renderer_.setSavingWork(options.savingWork);
    renderer_.setFrameCopies(options.frameCopies);
    renderer_.setCopyRepairs(options.copyRepairs);
    renderer_.setUnderCopies(options.underCopies);
    renderer_.setHiddenChanges(options.hiddenChanges);
    renderer_.setCopyAboveMoving(options.copyAboveMoving);
    shownValid_ = false;
}

void Engine::loseContext() {
    // A second loss before the restore does nothing, so the owners are told once.
    if (contextLost_) return;
    contextLost_ = true;
    renderer_.clear();
    RenderContext::getInstance().lose();
    shownValid_ = false;
}

void Engine::restoreContext() {
    // The view's context has to be current before restore(), because GL objects are made in
    // whichever context is current.
    if (view_) view_->makeCurrent();
    RenderContext::getInstance().restore();
    contextLost_ = false;
    shownValid_ = false;
    if (view_) {
        const Size f = view_->getFrameSize();
        renderer_.setDefaultFramebuffer(view_->getDefaultFramebuffer(), int(f.width), int(f.height));
    }
}

void Engine::setView(PlatformView* view) {
    shownValid_ = false;
    // Retained before the old one is released, so setting the same view again cannot drop its last
    // reference in between.
    if (view) view->retain();
    safeRelease(view_);
    view_ = view;
    if (view_) {
        view_->makeCurrent();
        Size f = view_->getFrameSize();
        renderer_.setDefaultFramebuffer(view_->getDefaultFramebuffer(), int(f.width), int(f.height));
    }
}

Size Engine::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(1136, 640); }

void Engine::runFirstScene(Scene* scene) { replaceScene(scene); }

void Engine::replaceScene(Scene* scene) { replaceSceneWithFade(scene, 0); }

void Engine::replaceSceneWithFade(Scene* scene, float duration) {
    if (!scene) return;
    // The new scene is retained before the parked one is let go, so asking twice for the same
    // scene is harmless. A second request before the next frame replaces the first, whose scene
    // then never enters.
    scene->retain();
    safeRelease(next_);
    next_ = scene;
    nextFade_ = duration;
}

// Gives up the engine's reference and nulls the caller's pointer; a null scene is ignored.
// onExit() runs only for a scene that is running, while cleanup() runs for both. sceneEnded_
// leaves the freeing of pictures and sounds to the end of runFrame().
void Engine::endScene(Scene*& s) {
    if (!s) return;
    sceneEnded_ = true;
    if (s->isRunning()) s->onExit();
    s->cleanup();
    s->release();
    s = nullptr;
}

void Engine::setNextScene() {
    if (!next_) return;
    Scene* scene = next_;
    // Emptied before the hook and onEnter() run, so a scene change asked for inside them is parked
    // for the following frame and not lost.
    next_ = nullptr;
    if (sceneStartHook_) sceneStartHook_(scene);
    // A new change during a fade cuts the fade short.
    if (transitionIn_) {
        endScene(running_);
        running_ = transitionIn_;
        transitionIn_ = nullptr;
        dispatcher_.setEnabled(true);
    }
    // With no running scene there is nothing to darken, so even a change with a fade enters at
    // once. During a fade both scenes are entered; without one the old scene ends before the new
    // one enters.
    if (nextFade_ > 0 && running_) {
        transitionIn_ = scene;
        transitionElapsed_ = 0;
        transitionDuration_ = nextFade_;
        dispatcher_.setEnabled(false);
        transitionIn_->onEnter();
    } else {
        endScene(running_);
        running_ = scene;
        running_->onEnter();
    }
}

void Engine::runFrame(float dt) {
    if (!animating_) return;
    setNextScene();
    ++frames_;
    time_ += dt;
    scheduler_.update(dt);
    // The fade ends before drawing, so its last frame shows the new scene with no overlay. With a
    // duration of 1 and a dt of 0.25, three frames are drawn as fade and the fourth ends the old
    // scene.
    if (transitionIn_) {
        transitionElapsed_ += dt;
        if (transitionElapsed_ >= transitionDuration_) {
            endScene(running_);
            running_ = transitionIn_;
            transitionIn_ = nullptr;
            dispatcher_.setEnabled(true);
        }
    }
    drawScene();
    Ref::drainDeferred();
    if (sceneEnded_) {
        // The pictures only the scene that ended showed go with it.
        sceneEnded_ = false;
        // Comes after drainDeferred(): until the ended scene's nodes are deleted, their textures
        // are still in use. The heap is trimmed last, once these buffers are free.
        PictureCache::getInstance().dropUnusedTextures();
        AudioEngine::getInstance().releaseUnpreloadedEffects();
        releaseFreedMemory();
    }
}

void Engine::runFrameAt(double seconds) {
    if (!animating_) {
        // Time spent stopped (in the background) is not played on return.
        clock_.reset();
        return;
    }
    runFrame(clock_.step(seconds, interval_));
}

// Black is already premultiplied at every alpha, since its colour channels stay 0. The blend
// leaves 1 - alpha/255 of the scene: alpha 127 keeps about half.
void Engine::drawFadeOverlay(uint8_t alpha) {
    if (alpha == 0) return;
    Size s = getVisibleSize();
    auto v = [&](float x, float y) { return Vertex{x, y, 0, 0, 0, alpha, 0, 0}; };
    Quad q{v(0, 0), v(s.width, 0), v(0, s.height), v(s.width, s.height)};
    renderer_.addQuads(nullptr, ProgramCache::getInstance().positionColor(), BlendFunc::ALPHA_PREMULTIPLIED,
                       &q, 1);
}

void Engine::drawScene() {
    if (!view_ || !view_->isOpenGLReady()) return;
    // A pending capture forces drawing even with rasterising off. While the context is lost it
    // stays pending, since the return for frames without raster comes before the capture code.
    const bool capturing = captureDone_ || pixelsDone_;
    // Without a context the scene is still visited (the draw order decides who hears a touch
    // first) but nothing reaches the GL.
    bool raster = (rasterizing_ || capturing) && !contextLost_;
    if (!contextLost_) {
        view_->makeCurrent();
        view_->placeScreen(renderer_);
    }
    renderer_.setProjectionSize(getVisibleSize());
    if (raster)
        renderer_.beginFrame(false);
    else
        renderer_.resetStats();
    // Restarted each frame, so the first nextDrawOrder() of a visit gives 1.
    drawCounter_ = 0;
    AffineTransform identity;
    if (transitionIn_) {
        // For a fade of 1 second, t = 0.25 draws the old scene under alpha 127 and t = 0.75 the
        // new one under 127. At t = 0.5 the new scene is under alpha 255, so the switch happens in
        // full black. The duration is above 0 here, as setNextScene() starts no other fade.
        double half = transitionDuration_ / 2;
        double t = transitionElapsed_;
        if (t < half) {
            if (running_) running_->visit(renderer_, identity, 255);
            drawFadeOverlay(uint8_t(std::clamp(t / half, 0.0, 1.0) * 255));
        } else {
            transitionIn_->visit(renderer_, identity, 255);
            drawFadeOverlay(uint8_t(std::clamp(1.0 - (t - half) / half, 0.0, 1.0) * 255));
        }
    } else if (running_) {
        running_->visit(renderer_, identity, 255);
    }
    if (!raster) {
        renderer_.clear();
        shownValid_ = false;
        return;
    }
    if (options_.keepUnchangedFrames) {
        // The same queue on the same screen draws the same pixels: the screen keeps showing them.
        uint64_t digest = 0;
        // A queue without a digest can neither match nor be matched by the next frame. The digest
        // is stored before the frame is drawn, so the held-back path below has to withdraw it.
        const bool digested = renderer_.queueDigest(digest);
        const bool viewKeeps = view_->keepsShownFrame(renderer_);
        const bool same = digested && shownValid_ && digest == shownDigest_;
        shownDigest_ = digest;
        shownValid_ = digested;
        if (same && viewKeeps && !capturing) {
            renderer_.dropFrame();
            ++keptFrames_;
            return;
        }
    }
    // A frame a capture waits for is drawn whole: it is the one read.
    renderer_.setMayHoldBack(options_.twoTickFrames && !capturing && view_->showsFrameBeforeUntilPresented());
    renderer_.renderFrame();
    if (renderer_.wasHeldBack()) {
        // Part of the frame is drawn; the screen goes on showing the one before until the next tick.
        shownValid_ = false;
        ++heldBackFrames_;
        return;
    }
    if (captureDone_) {
        // Callback and file name are taken out of the members first, so the callback may itself
        // ask for another capture. It is called on failure too, with ok false.
        auto done = std::move(captureDone_);
        std::string file = captureFile_;
        captureDone_ = nullptr;
        std::string rgba;
        int w = 0, h = 0;
        bool ok = renderer_.readScreenPixels(rgba, w, h) &&
                  writePNG(file, reinterpret_cast<const unsigned char*>(rgba.data()), w, h);
        if (!ok) log("twig", "captureScreen: cannot write %s", file.c_str());
        done(ok, file);
    }
    if (pixelsDone_) {
        auto done = std::move(pixelsDone_);
        pixelsDone_ = nullptr;
        std::string rgba;
        int w = 0, h = 0;
        // A failed read hands over an empty string, never half-filled rows.
        if (!renderer_.readScreenPixels(rgba, w, h)) rgba.clear();
        done(rgba, w, h);
    }
    // The captures read the frame before this call, because a swap need not preserve the back
    // buffer.
    view_->swapBuffers();
}

void Engine::captureScreen(const std::string& file, std::function<void(bool, const std::string&)> done) {
    captureFile_ =
        (!file.empty() && file.front() == '/') ? file : Files::getInstance().getWritableFolder() + file;
    // A second request before the next drawn frame replaces the first, whose callback is then
    // never called.
    captureDone_ = std::move(done);
}

void Engine::captureScreenPixels(std::function<void(const std::string&, int, int)> done) {
    pixelsDone_ = std::move(done);
}

// The parked scene never entered, so it is only released. Draining after the scenes and actions
// go, and again after listeners and timers, deletes what they let go of before the textures are
// dropped. The view, render options, start hook and frame interval are kept.
void Engine::reset() {
    safeRelease(next_);
    endScene(transitionIn_);
    endScene(running_);
    dispatcher_.setEnabled(true);
    captureDone_ = nullptr;
    pixelsDone_ = nullptr;
    actions_.removeAllActions();
    Ref::drainDeferred();
    dispatcher_.removeAllEventListeners();
    scheduler_.unscheduleAll();
    Ref::drainDeferred();
    PictureCache::getInstance().dropAllTextures();
    frames_ = 0;
    time_ = 0;
    shownValid_ = false;
    clock_ = FrameClock();
    animating_ = true;
    rasterizing_ = true;
}

}  // namespace twig
