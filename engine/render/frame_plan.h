// What a frame's quads cost and what of them can be spared, decided without GL: which quads fall
// off the target or under an opaque quad drawn after them, how a picture goes out (its
// see-through margins left out, a one-colour picture as a flat colour, an opaque picture or a big
// picture's opaque middle unblended), and which of the frame's first quads the frame copy spares.
// The renderer keeps the queue, the batches and the GL calls, and asks these.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/base/types.h"
#include "engine/render/picture_extent.h"
#include "engine/render/renderer.h"

namespace twig {

// The part of a quad's area inside [0,w] x [0,h] (a target of that many points), or a negative
// value when none of it is (or it has no area at all). Exact for upright quads; a turned one
// counts its area scaled by how much of its box is inside.
double visibleArea(const Quad& q, Size target);

// Quads queued one after another with one state, as the hiding check sees them.
struct QueuedRun {
    size_t first = 0, count = 0;
    // Drawn without blending by a program of ours (a game program might discard): an upright
    // quad of it replaces every pixel of its box.
    bool replaces = false;
    // A custom command (no quads): it may switch the target, so covers end at it.
    bool custom = false;
};

// For each of quads[from, to) of the runs: whether a quad queued after it (and before any custom
// command, when customsCount) covers it wholly. Only big covers count, and a few of them.
std::vector<bool> findHidden(std::span<const QueuedRun> runs, std::span<const Quad> quads, size_t from,
                             size_t to, bool customsCount);
// The same, with the box (points) of the quad that covers each hidden one; an empty rect for the
// others.
std::vector<Rect> findCovers(std::span<const QueuedRun> runs, std::span<const Quad> quads, size_t from,
                             size_t to, bool customsCount);

// Whether every corner is opaque white: the colour multiply changes nothing, and the bare texture
// fetch draws the same pixels for much less.
bool needsNoTint(std::span<const Quad> quads);

// The area of the quads whose boxes meet `box`, in points: how much an opaque quad over it hides.
double areaUnder(std::span<const Quad> quads, const Rect& box);

// One picture as a sprite places it: the texels it shows, stretched to its size and carried by
// its transform, tinted and blended, with what the upload found in them.
struct PictureDraw {
    AffineTransform transform;
    Size size;         // points the shown texels stretch over
    Rect rect;         // texels shown, in texture pixels, origin top-left
    Size textureSize;  // in pixels
    bool flipX = false, flipY = false;
    Rgb8 color;
    uint8_t opacity = 255;
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    bool opaque = false, uniform = false;
    Rgba8 uniformColor;  // premultiplied, when uniform
    PictureExtent extent;
};

// The quad of part of the picture: texels (inside p.rect) placed where the whole quad shows them.
Quad pictureQuad(const PictureDraw& p, const Rect& texels);
inline Quad pictureQuad(const PictureDraw& p) { return pictureQuad(p, p.rect); }

// A piece of a picture to queue: its quad and blend, and whether it is a flat colour (no texture,
// the colour in its corners).
struct PicturePiece {
    Quad quad;
    BlendFunc blend;
    bool flat = false;
};
// At most: an opaque middle and the four bands of its rim.
constexpr int kMaxPicturePieces = 5;

// How a picture drawn by the standard program goes out for the least work that draws the same
// pixels; `below` are the quads queued under it since the last custom command (an opaque middle
// is drawn apart only where it hides more than a layer). Returns the count of pieces (none when
// nothing of the picture shows).
int planPicture(const PictureDraw& p, std::span<const Quad> below, PicturePiece out[kMaxPicturePieces]);

// The frame copy's bookkeeping: which of a frame's first quads (those that may come from a
// copy) are the same as what the copy holds, and when to copy the screen again. The copy's
// pixels themselves are FrameCache's.
class CopyPlanner {
public:
    // One quad as it reaches the screen: everything that decides its pixels.
    struct Entry {
        Quad quad{};
        const void* texture = nullptr;
        uint64_t textureVersion = 0;
        const void* program = nullptr;
        BlendFunc blend;
        // Its visible area in points (not part of the comparison).
        double area = 0;
        // The box of an opaque quad queued after it that covers it wholly this frame (empty when
        // it shows): nothing of it reaches the screen.
        Rect hiddenUnder;
        // Frames it has stayed the same for, the planner's count (not part of the comparison).
        unsigned still = 0;
        bool sameAs(const Entry& o) const;
        // Whether a copy that holds `held` where this quad is draws this frame's pixels: the
        // same quad, or both wholly under the cover that hides this one (what differs never
        // shows).
        bool standsFor(const Entry& held) const;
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
    // copyAt (when more than fromCopy), the screen is copied again. When `repair`, the copy held a
    // few quads that changed (a slot refilled, a picture shown in a basket): it is copied back,
    // the first fromCopy quads are drawn again inside each of `repairBoxes` (points, around what
    // changed where it shows; none when nothing of it shows) and the copy taken again there.
    // When `fromUnder`, the frame starts from the copy under a dimmer instead (its first
    // fromCopy quads), and that copy becomes the frame copy. When underAt is set (at least
    // fromCopy, less than copyAt), the screen is also copied under the dimmer once the first
    // underAt quads are drawn.
    //
    // When `apart`, the copy holds only the still quads of the frame's first moving.size() (those
    // whose `moving` is false), however high in the stack they lie. With fromCopy equal to
    // moving.size(), it is copied back (and first mended inside repairBoxes, when `repair`, by the
    // still quads alone); otherwise the still quads are drawn alone and copied (copiedStill), over
    // the copy of the first fromCopy quads (all still) when there are some. The moving quads are
    // then drawn over it, and inside each of `overlapBoxes` (where a still quad above a moving one
    // meets it) every one of those quads is drawn again in its order.
    struct Plan {
        size_t fromCopy = 0;
        size_t copyAt = 0;
        bool repair = false;
        std::vector<Rect> repairBoxes;
        bool fromUnder = false;
        size_t underAt = 0;
        // Quads the copy holds that changed wholly under a cover: the copy kept what it held.
        size_t hiddenChanges = 0;
        bool apart = false;
        std::vector<bool> moving;
        std::vector<Rect> overlapBoxes;
    };

    // Decides the frame from its first quads and remembers them. A new screen forgets the copy.
    Plan plan(std::vector<Entry> now, const Screen& screen);
    // Whether a copy whose quads changed in a few places is mended rather than drawn anew.
    void setRepairs(bool on) { repairs_ = on; }
    // Whether a dimmer over the whole screen (a popup's see-through backdrop) keeps a second
    // copy of what is under it (on screens up to 16 MiB a copy): when the dimmer goes, the frame
    // starts from that copy instead of being drawn whole.
    // Off, a change wholly under an opaque quad counts as any other (the copy misses or is
    // mended).
    void setHiddenChanges(bool on) { hiddenChanges_ = on; }
    void setUnderCopies(bool on) {
        unders_ = on;
        if (!on) under_.clear();
    }
    // The screen was copied when it held the last plan's first `count` quads.
    void copied(size_t count);
    // The same for the copy under the dimmer.
    void copiedUnder(size_t count);
    // Whether the copy may hold still quads above ones that move (their own, drawn apart from
    // the moving ones), rather than only the quads below the lowest one that moves (needs repairs).
    void setAboveMoving(bool on) { above_ = on; }
    // The screen was copied when it held the last plan's still quads alone.
    void copiedStill();
    bool holdsUnder() const { return !under_.empty(); }
    bool repairsOn() const { return repairs_; }
    // The screen was copied when it held the last plan's first `count` quads outside `undrawn`
    // (points) alone: the next frame draws that part as one more repair box (a big frame drawn
    // over two ticks).
    void copiedOutside(size_t count, Rect undrawn);
    bool holdsUndrawn() const { return undrawn_.has_value(); }
    // The copy holds nothing (it failed, or quads were drawn by other means).
    void drop();
    // Forgets the screen too (the GL context went).
    void reset();
    const Screen& screen() const { return screen_; }
    bool holdsAny() const { return !held_.empty(); }

private:
    std::vector<Entry> previous_;  // the frame before's first quads
    std::vector<Entry> held_;      // what the copy holds
    std::vector<Entry> under_;     // what the copy under a dimmer holds
    std::optional<Rect> undrawn_;  // where it holds nothing yet
    Screen screen_;
    bool repairs_ = true, unders_ = true, hiddenChanges_ = true;
    bool above_ = true;
    // The copy holds still quads apart from moving ones (held_ is those still quads).
    bool apart_ = false;
    std::vector<Entry> still_;  // the last plan's still quads, when drawn apart

    // The repair of a copy that holds `held_` for a frame that starts with `now`, if one pays;
    // with `undrawn`, that part too, whatever it costs (nothing cheaper is left).
    bool planRepair(const std::vector<Entry>& now, Plan& p, const std::optional<Rect>& undrawn = {}) const;
    // The plan that draws the still quads apart from the moving ones, if it pays against copying
    // only what lies below the lowest that moves.
    bool planApart(const std::vector<Entry>& now, Plan& p);
};

}  // namespace twig
