// A copy of the screen's bottom layers (what it holds is CopyPlanner's to decide). Most frames queue the same
// background, boards and panels as the frame before, and only a few pictures on top move. When the quads a
// frame starts with are the same as the frame before's (same corners, colours, texture contents, program and
// blend), the screen is copied once they are drawn; the frames after that start with the same quads start
// from the copy (a memory copy on the GPU, no texel sampled) and draw only what comes after them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/frame_plan.h"

namespace twig {

class FrameCache {
public:
    using Entry = CopyPlanner::Entry;
    using Screen = CopyPlanner::Screen;
    using Plan = CopyPlanner::Plan;

    FrameCache() = default;
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;
    ~FrameCache();

    // Whether the GL can copy between framebuffers (OpenGL ES 3); without it every frame is
    // drawn whole.
    static bool available();
    // Decides the frame from its first quads (those that may be copied) and remembers them.
    // A frame that starts from the copy under a dimmer makes it the frame copy.
    Plan plan(std::vector<Entry> now, const Screen& screen);
    // Copies the held pixels onto the screen's framebuffer; false (nothing drawn) when the GL
    // refused, and the copy is let go of.
    bool restore();
    // Copies the screen's framebuffer as it stands: it holds the plan's first copyAt quads.
    void capture(size_t count);
    // The same, when it holds the plan's still quads alone.
    void captureStill();
    // The same into the copy under the dimmer, when the screen holds the plan's first underAt
    // quads; false when the GL refused.
    bool captureUnder(size_t count);
    void setUnderCopies(bool on) {
        planner_.setUnderCopies(on);
        if (!on) dropTarget(under_);
    }
    // Copies the screen's pixels [x, x+w) x [y, y+h) (from the screen's bottom-left) into the copy
    // where they belong: the mended part of a repair. False when the GL refused, and the copy is
    // let go of.
    bool captureBox(int x, int y, int w, int h);
    // Copies the screen's pixels [0, w) x [0, h) when only they hold the plan's first `count` quads
    // (the rest, `undrawn` in points, is drawn by the next frame's repair). False when the GL refused.
    bool capturePart(size_t count, int w, int h, Rect undrawn);
    bool repairsOn() const { return planner_.repairsOn(); }
    // Makes the copy's texture ahead of the frame that first copies into it.
    void prepare() {
        if (available()) makeTarget(copy_);
    }
    void setRepairs(bool on) { planner_.setRepairs(on); }
    void setHiddenChanges(bool on) { planner_.setHiddenChanges(on); }
    void setAboveMoving(bool on) { planner_.setAboveMoving(on); }
    // Lets go of the copy and what it held (a new screen, or quads drawn by other means).
    void drop() { planner_.drop(); }
    // The GL context went: the copy's names are forgotten, not deleted, and it holds nothing.
    void forgetGL();
    // GPU bytes the copy takes.
    size_t getBytes() const;

private:
    // A copy, in the screen's pixel order.
    struct Target {
        unsigned texture = 0, framebuffer = 0;
        int width = 0, height = 0;
    };
    bool makeTarget(Target& t);
    static void dropTarget(Target& t);
    bool captureInto(Target& t);

    CopyPlanner planner_;
    Target copy_, under_;
};

}  // namespace twig
