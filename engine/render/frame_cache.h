// A copy of the screen's bottom layers. Most frames queue the same background, boards and panels
// as the frame before, and only a few pictures on top move. When the quads a frame starts with are
// the same as the frame before's (same corners, colours, texture contents, program and blend), the
// screen is copied once they are drawn; the frames after that start with the same quads start
// from the copy (a memory copy on the GPU, no texel sampled) and draw only what comes after them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/renderer.h"

namespace twig {

class FrameCache {
public:
    // One quad as it reaches the screen: everything that decides its pixels.
    struct Entry {
        Quad quad;
        const void* texture = nullptr;
        uint64_t textureVersion = 0;
        const void* program = nullptr;
        BlendFunc blend;
        // Its visible area in points (not part of the comparison).
        double area = 0;
        bool sameAs(const Entry& o) const;
    };
    // The screen the quads land on: a change of any of it makes the copy useless.
    struct Screen {
        unsigned framebuffer = 0;
        int width = 0, height = 0;
        // Where the screen sits in its framebuffer, and whether the copy holds it rows reversed.
        int x = 0, y = 0;
        bool reversed = false;
        Size projection;
        RgbaF clear;
        bool operator==(const Screen& o) const;
    };
    // What a frame does: its first fromCopy quads come from the copy; after drawing up to
    // copyAt (when more than fromCopy), the screen is copied again.
    struct Plan {
        size_t fromCopy = 0;
        size_t copyAt = 0;
    };

    FrameCache() = default;
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;
    ~FrameCache();

    // Whether the GL can copy between framebuffers (OpenGL ES 3); without it every frame is
    // drawn whole.
    static bool available();
    // Decides the frame from its first quads (those that may be copied) and remembers them.
    Plan plan(std::vector<Entry> now, const Screen& screen);
    // Copies the held pixels onto the screen's framebuffer; false (nothing drawn) when the GL
    // refused, and the copy is let go of.
    bool restore();
    // Copies the screen's framebuffer as it stands: it holds the plan's first copyAt quads.
    void capture(size_t count);
    // Lets go of the copy and what it held (a new screen, or quads drawn by other means).
    void drop();
    // The GL context went: the copy's names are forgotten, not deleted, and it holds nothing.
    void forgetGL();
    // GPU bytes the copy takes.
    size_t getBytes() const;

private:
    bool makeCopyTarget();
    void dropCopyTarget();

    std::vector<Entry> previous_;  // the frame before's first quads
    std::vector<Entry> held_;      // what the copy holds
    Screen screen_;
    unsigned texture_ = 0, framebuffer_ = 0;  // the copy, in the screen's pixel order
    int width_ = 0, height_ = 0;
};

}  // namespace twig
