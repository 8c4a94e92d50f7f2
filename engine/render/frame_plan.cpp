#include "engine/render/frame_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace twig {

double visibleArea(const Quad& q, Size target) {
    const float w = target.width, h = target.height;
    const float xs[4] = {q.bl.x, q.br.x, q.tl.x, q.tr.x}, ys[4] = {q.bl.y, q.br.y, q.tl.y, q.tr.y};
    const float minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const float minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    if (maxX <= 0 || maxY <= 0 || minX >= w || minY >= h) return -1;
    const double box = double(maxX - minX) * double(maxY - minY);
    if (box <= 0) return -1;
    const double inside =
        double(std::min(maxX, w) - std::max(minX, 0.0f)) * double(std::min(maxY, h) - std::max(minY, 0.0f));
    const double area = std::abs(double(q.br.x - q.bl.x) * double(q.tl.y - q.bl.y) -
                                 double(q.br.y - q.bl.y) * double(q.tl.x - q.bl.x));
    return area > 0 ? area * inside / box : -1;
}

namespace {

struct Box {
    float x0, y0, x1, y1;
    bool contains(const Box& b) const { return b.x0 >= x0 && b.y0 >= y0 && b.x1 <= x1 && b.y1 <= y1; }
};

Box boxOf(const Quad& q) {
    return {std::min({q.bl.x, q.br.x, q.tl.x, q.tr.x}), std::min({q.bl.y, q.br.y, q.tl.y, q.tr.y}),
            std::max({q.bl.x, q.br.x, q.tl.x, q.tr.x}), std::max({q.bl.y, q.br.y, q.tl.y, q.tr.y})};
}

// An upright quad covers every pixel of its box.
bool isUpright(const Quad& q) {
    return (q.bl.x == q.tl.x && q.br.x == q.tr.x && q.bl.y == q.br.y && q.tl.y == q.tr.y) ||
           (q.bl.y == q.tl.y && q.br.y == q.tr.y && q.bl.x == q.br.x && q.tl.x == q.tr.x);
}

// Covers smaller than this (in points) are not worth the comparisons; a few big ones do the work.
constexpr float kMinCoverArea = 32 * 32;
constexpr size_t kMaxCovers = 16;

}  // namespace

namespace {

// From the last run back: whatever queued before a cover inside its box never shows. found(i, cover)
// for each hidden quad.
template <class Found>
void eachHidden(std::span<const QueuedRun> runs, std::span<const Quad> quads, size_t from, size_t to,
                bool customsCount, Found found) {
    std::vector<Box> covers;
    for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
        if (r->custom) {
            if (customsCount) covers.clear();
            continue;
        }
        const size_t first = std::max(r->first, from), end = std::min(r->first + r->count, to);
        for (size_t i = end; i-- > first;) {
            const Box box = boxOf(quads[i]);
            const auto cover =
                std::find_if(covers.begin(), covers.end(), [&](const Box& k) { return k.contains(box); });
            if (cover != covers.end()) {
                found(i, *cover);
                continue;
            }
            if (r->replaces && covers.size() < kMaxCovers && isUpright(quads[i]) &&
                (box.x1 - box.x0) * (box.y1 - box.y0) >= kMinCoverArea)
                covers.push_back(box);
        }
    }
}

}  // namespace

std::vector<bool> findHidden(std::span<const QueuedRun> runs, std::span<const Quad> quads, size_t from,
                             size_t to, bool customsCount) {
    std::vector<bool> hidden(quads.size(), false);
    eachHidden(runs, quads, from, to, customsCount, [&](size_t i, const Box&) { hidden[i] = true; });
    return hidden;
}

std::vector<Rect> findCovers(std::span<const QueuedRun> runs, std::span<const Quad> quads, size_t from,
                             size_t to, bool customsCount) {
    std::vector<Rect> covers(quads.size());
    eachHidden(runs, quads, from, to, customsCount,
               [&](size_t i, const Box& k) { covers[i] = Rect(k.x0, k.y0, k.x1 - k.x0, k.y1 - k.y0); });
    return covers;
}

bool needsNoTint(std::span<const Quad> quads) {
    for (const Quad& q : quads)
        for (const Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr})
            if ((v->r & v->g & v->b & v->a) != 255) return false;
    return true;
}

double areaUnder(std::span<const Quad> quads, const Rect& box) {
    double area = 0;
    for (const Quad& q : quads) {
        const Box b = boxOf(q);
        const float w = std::min(b.x1, box.getMaxX()) - std::max(b.x0, box.getMinX());
        const float h = std::min(b.y1, box.getMaxY()) - std::max(b.y0, box.getMinY());
        if (w > 0 && h > 0) area += double(w) * h;
    }
    return area;
}

Quad pictureQuad(const PictureDraw& p, const Rect& texels) {
    const float tw = p.textureSize.width > 0 ? p.textureSize.width : 1;
    const float th = p.textureSize.height > 0 ? p.textureSize.height : 1;
    const Rect& rect = p.rect;
    // Points of the sprite a texel spans (the content size may stretch the picture).
    const float sx = rect.size.width > 0 ? p.size.width / rect.size.width : 0;
    const float sy = rect.size.height > 0 ? p.size.height / rect.size.height : 0;
    // Texture rows are top-down, the sprite's y goes up: its top edge shows the rect's min y.
    const float left = p.flipX ? texels.getMaxX() : texels.getMinX();
    const float right = p.flipX ? texels.getMinX() : texels.getMaxX();
    const float bottom = p.flipY ? texels.getMinY() : texels.getMaxY();
    const float top = p.flipY ? texels.getMaxY() : texels.getMinY();
    const uint8_t o = p.opacity;
    const uint8_t r = uint8_t(p.color.r * o / 255), g = uint8_t(p.color.g * o / 255),
                  b = uint8_t(p.color.b * o / 255);
    auto vert = [&](float tx, float ty) {
        const float x = (p.flipX ? rect.getMaxX() - tx : tx - rect.getMinX()) * sx;
        const float y = (p.flipY ? ty - rect.getMinY() : rect.getMaxY() - ty) * sy;
        const Vec2 at = p.transform.apply(Vec2(x, y));
        return Vertex{at.x, at.y, r, g, b, o, tx / tw, ty / th};
    };
    return Quad{vert(left, bottom), vert(right, bottom), vert(left, top), vert(right, top)};
}

namespace {

bool isEmpty(const Rect& r) { return r.size.width <= 0 || r.size.height <= 0; }

Rect intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y0 = std::max(a.getMinY(), b.getMinY()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

// Whether a fully transparent source leaves the target as it was under this blend: its colour
// and alpha are zero, so only the destination factor is left, and it must be one.
bool transparentChangesNothing(BlendFunc b) {
    return b.dst == BlendFactor::One || b.dst == BlendFactor::OneMinusSrcAlpha ||
           b.dst == BlendFactor::OneMinusSrcColor;
}

// An opaque middle is drawn apart when it is big: each piece costs a quad, the middle a draw.
bool worthDrawingApart(const Rect& inside, const Rect& shown) {
    const float area = inside.size.width * inside.size.height;
    return !isEmpty(inside) && area >= float(kOpaqueInsideMinTexels) &&
           area >= shown.size.width * shown.size.height / 4;
}

// An unblended middle is its own draw; worth it where it hides more than a layer below it (a
// popup over the level), not over a background alone.
bool hidesLayers(std::span<const Quad> below, const Quad& inside) {
    const Box b = boxOf(inside);
    const double area = double(b.x1 - b.x0) * (b.y1 - b.y0);
    return areaUnder(below, Rect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0)) >= 2 * area;
}

// The parts of `outer` around `inner` (which lies inside it): the bands above and below, then
// left and right of it between them. Returns how many have any area.
int rimAround(const Rect& outer, const Rect& inner, Rect out[4]) {
    const Rect parts[4] = {
        Rect(outer.getMinX(), outer.getMinY(), outer.size.width, inner.getMinY() - outer.getMinY()),
        Rect(outer.getMinX(), inner.getMaxY(), outer.size.width, outer.getMaxY() - inner.getMaxY()),
        Rect(outer.getMinX(), inner.getMinY(), inner.getMinX() - outer.getMinX(), inner.size.height),
        Rect(inner.getMaxX(), inner.getMinY(), outer.getMaxX() - inner.getMaxX(), inner.size.height),
    };
    int n = 0;
    for (const Rect& part : parts)
        if (!isEmpty(part)) out[n++] = part;
    return n;
}

}  // namespace

int planPicture(const PictureDraw& p, std::span<const Quad> below, PicturePiece out[kMaxPicturePieces]) {
    BlendFunc blend = p.blend;
    // Blending an opaque picture over the screen changes nothing but the cost.
    if (p.opaque && p.opacity == 255 && blend == BlendFunc::ALPHA_PREMULTIPLIED) blend = BlendFunc::REPLACE;
    // Transparent margins change no pixel: only the texels that show reach the rasteriser.
    Rect shown = p.rect;
    if (transparentChangesNothing(blend)) {
        shown = intersection(p.rect, p.extent.visible);
        if (isEmpty(shown)) return 0;
    }
    int n = 0;
    auto add = [&](const Rect& texels, BlendFunc how) {
        PicturePiece& piece = out[n++];
        piece.quad = pictureQuad(p, texels);
        piece.blend = how;
        piece.flat = p.uniform;
        if (!p.uniform) return;
        // A picture of one colour (a dimmer, a plain panel) is that colour times the tint: no
        // texture to sample.
        const Rgba8 c = p.uniformColor;
        for (Vertex* v : {&piece.quad.bl, &piece.quad.br, &piece.quad.tl, &piece.quad.tr}) {
            v->r = uint8_t((v->r * c.r + 127) / 255);
            v->g = uint8_t((v->g * c.g + 127) / 255);
            v->b = uint8_t((v->b * c.b + 127) / 255);
            v->a = uint8_t((v->a * c.a + 127) / 255);
        }
    };
    // A big picture's opaque middle hides what is below it whatever the tint: drawn unblended,
    // and only its rim blended.
    const Rect inside = blend == BlendFunc::ALPHA_PREMULTIPLIED && p.opacity == 255 && !p.uniform
                            ? intersection(shown, p.extent.opaqueInside)
                            : Rect();
    if (!worthDrawingApart(inside, shown) || !hidesLayers(below, pictureQuad(p, inside))) {
        add(shown, blend);
        return n;
    }
    // The middle first: the rim then joins what follows on the same page in one draw.
    add(inside, BlendFunc::REPLACE);
    Rect rim[4];
    const int bands = rimAround(shown, inside, rim);
    for (int i = 0; i < bands; ++i) add(rim[i], blend);
    return n;
}

namespace {

// A new copy costs about what drawing a fortieth of the screen does; a sixteenth pays for it in a
// frame or two.
constexpr double kMinGainOfScreen = 1.0 / 16;

}  // namespace

bool CopyPlanner::Entry::sameAs(const Entry& o) const {
    // Bit for bit on purpose (a quad has no padding): the same bits draw the same pixels.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    return std::memcmp(&quad, &o.quad, sizeof quad) == 0 && texture == o.texture &&
           textureVersion == o.textureVersion && program == o.program && blend == o.blend;
}

bool CopyPlanner::Entry::standsFor(const Entry& held) const {
    if (sameAs(held)) return true;
    if (hiddenUnder.size.width <= 0 || hiddenUnder.size.height <= 0) return false;
    const Box was = boxOf(held.quad);
    return was.x0 >= hiddenUnder.getMinX() && was.y0 >= hiddenUnder.getMinY() &&
           was.x1 <= hiddenUnder.getMaxX() && was.y1 <= hiddenUnder.getMaxY();
}

bool CopyPlanner::Screen::operator==(const Screen& o) const {
    return framebuffer == o.framebuffer && width == o.width && height == o.height && x == o.x && y == o.y &&
           reversed == o.reversed && projection.width == o.projection.width &&
           projection.height == o.projection.height && clear.r == o.clear.r && clear.g == o.clear.g &&
           clear.b == o.clear.b && clear.a == o.clear.a;
}

namespace {

bool startsWith(const std::vector<CopyPlanner::Entry>& quads, const std::vector<CopyPlanner::Entry>& first) {
    return !first.empty() && first.size() <= quads.size() &&
           std::equal(first.begin(), first.end(), quads.begin(),
                      [](const CopyPlanner::Entry& a, const CopyPlanner::Entry& b) { return a.sameAs(b); });
}

// The same, where a quad hidden this frame may stand for the one the copy holds.
bool standsFor(const std::vector<CopyPlanner::Entry>& quads, const std::vector<CopyPlanner::Entry>& first) {
    return !first.empty() && first.size() <= quads.size() &&
           std::equal(
               first.begin(), first.end(), quads.begin(),
               [](const CopyPlanner::Entry& a, const CopyPlanner::Entry& b) { return b.standsFor(a); });
}

// A see-through flat colour over (nearly) the whole screen: a popup's backdrop. What is under it
// tends to stay while the popup is up, and to show again when it goes.
constexpr double kMinDimmerOfScreen = 0.9;
// The copy under a dimmer is a second screen's worth of memory: past this (tablets), the frame
// the popup goes in is drawn whole rather than push a level past its memory budget.
constexpr double kMaxUnderCopyBytes = 16.0 * (1 << 20);
bool isDimmer(const CopyPlanner::Entry& e, Size screen) {
    return !e.texture && !(e.blend == BlendFunc::REPLACE) &&
           e.area >= kMinDimmerOfScreen * screen.width * screen.height;
}

}  // namespace

namespace {

// A few changed quads in a row are a refill or a picture shown; more is a new scene.
constexpr size_t kMaxChangedRun = 8;
// Past this share of the screen, drawing the bottom anew costs about what mending does.
constexpr double kMaxRepairOfScreen = 0.5;
// Each box mended is one more pass over the quads: a refill and a picture shown far apart are two.
constexpr size_t kMaxRepairBoxes = 4;
// A quad the same for this many frames (half a second) counts as still: one that pauses between
// two moves is not worth copying.
constexpr unsigned kStillFrames = 30;
// Drawing still quads apart from the moving ones must spare this much of what copying only the
// stack below the lowest moving quad draws; once begun, it goes on while it costs no more than
// this much of that (going back and forth draws the still ones whole each time).
constexpr double kApartGain = 0.6;
constexpr double kApartKept = 1.25;

double boxArea(const Box& b) { return double(b.x1 - b.x0) * double(b.y1 - b.y0); }

Box joined(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool meet(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// Joins boxes that meet, then the pair whose joining adds the least area until at most `most`
// are left (a box drawn again is cleared first, so boxes that overlap would only cost).
void mergeBoxes(std::vector<Box>& boxes, size_t most) {
    while (boxes.size() > 1) {
        size_t bestA = 0, bestB = 1;
        double best = std::numeric_limits<double>::infinity();
        bool meeting = false;
        for (size_t a = 0; a < boxes.size() && !meeting; ++a)
            for (size_t b = a + 1; b < boxes.size() && !meeting; ++b) {
                meeting = meet(boxes[a], boxes[b]);
                const double cost =
                    boxArea(joined(boxes[a], boxes[b])) - boxArea(boxes[a]) - boxArea(boxes[b]);
                if (meeting || cost < best) {
                    best = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        if (!meeting && boxes.size() <= most) break;
        boxes[bestA] = joined(boxes[bestA], boxes[bestB]);
        boxes.erase(boxes.begin() + std::ptrdiff_t(bestB));
    }
}

using Entry = CopyPlanner::Entry;

// Walks the quads `held` and `now` side by side. Where they part, the fewest quads left out of
// the held (gone) and taken into the frame's (come) bring them together again; at worst the rest
// of the held is gone. Calls same(i, j) for each pair that stays, gone(i) and come(j) for the
// rest; returns how far into `now` the walk came.
template <class Same, class Gone, class Come>
size_t walk(std::span<const Entry> held, std::span<const Entry> now, Same same, Gone gone, Come come) {
    const size_t h = held.size(), n = now.size();
    size_t i = 0, j = 0;
    while (i < h) {
        if (j < n && held[i].sameAs(now[j])) {
            same(i++, j++);
            continue;
        }
        size_t g = 0, c = 0;
        bool met = false;
        for (size_t changed = 1; changed <= 2 * kMaxChangedRun && !met; ++changed)
            for (size_t tryG = changed > kMaxChangedRun ? changed - kMaxChangedRun : 0;
                 tryG <= std::min(changed, kMaxChangedRun) && !met; ++tryG) {
                const size_t tryC = changed - tryG;
                if (i + tryG < h && j + tryC < n && held[i + tryG].sameAs(now[j + tryC])) {
                    g = tryG;
                    c = tryC;
                    met = true;
                }
            }
        if (!met) {
            g = h - i;
            c = 0;
        }
        for (size_t k = i; k < i + g; ++k) gone(k);
        for (size_t k = j; k < j + c; ++k) come(k);
        i += g;
        j += c;
    }
    return j;
}

// A quad's box on the screen, or an empty one when nothing of it shows.
Box shownBox(const Entry& e, Size screen) {
    if (visibleArea(e.quad, screen) < 0) return {0, 0, 0, 0};
    const Box b = boxOf(e.quad);
    return {std::max(b.x0, 0.0f), std::max(b.y0, 0.0f), std::min(b.x1, screen.width),
            std::min(b.y1, screen.height)};
}

bool isEmpty(const Box& b) { return b.x1 <= b.x0 || b.y1 <= b.y0; }

Box common(const Box& a, const Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// What drawing the quads again inside the boxes costs, in points drawn: each box cleared, and
// every quad drawn again where it meets the box.
double mendCost(const std::vector<Box>& boxes, std::span<const Entry> quads, Size screen) {
    double cost = 0;
    for (const Box& b : boxes) {
        cost += boxArea(b);
        for (const Entry& e : quads) {
            const Box c = common(b, shownBox(e, screen));
            if (!isEmpty(c)) cost += boxArea(c);
        }
    }
    return cost;
}

std::vector<Rect> rects(const std::vector<Box>& boxes) {
    std::vector<Rect> out;
    for (const Box& b : boxes) out.emplace_back(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    return out;
}

}  // namespace

CopyPlanner::Plan CopyPlanner::plan(std::vector<Entry> now, const Screen& screen) {
    if (!(screen == screen_)) {
        drop();
        screen_ = screen;
    }
    // How long each quad has stayed the same.
    walk(
        previous_, now,
        [&](size_t i, size_t j) { now[j].still = std::min(previous_[i].still + 1, kStillFrames); },
        [](size_t) {}, [&](size_t j) { now[j].still = 0; });
    Plan p;
    const bool mending = undrawn_.has_value();
    if (mending) {
        // Part of a frame is held: the rest is mended in, or the frame is drawn whole after all.
        if (repairs_ && planRepair(now, p, undrawn_))
            held_.assign(now.begin(), now.begin() + std::ptrdiff_t(p.fromCopy));
        else
            held_.clear();
        undrawn_.reset();
    } else if (repairs_ && above_ && planApart(now, p)) {
        previous_ = std::move(now);
        return p;
    }
    // Drawn apart no more: the copy holds the still quads drawn in their order without the
    // moving ones between them, and the walk below tells it apart from this frame like any other
    // (when the moving ones have gone, it is this frame's bottom as it is).
    apart_ = false;
    if (mending) {
        // Planned above.
    } else if (startsWith(now, held_)) {
        p.fromCopy = held_.size();
    } else if (hiddenChanges_ && standsFor(now, held_)) {
        // What changed is wholly under a cover this frame: the copy keeps what it held there
        // (it shows again, and is told apart, when the cover goes).
        p.fromCopy = held_.size();
        for (size_t i = 0; i < held_.size(); ++i) {
            if (!now[i].sameAs(held_[i])) ++p.hiddenChanges;
            const unsigned still = now[i].still;
            now[i] = held_[i];
            now[i].still = still;
        }
    } else if (repairs_ && planRepair(now, p)) {
        // The copy, once mended, holds the frame's first fromCopy quads.
        held_.assign(now.begin(), now.begin() + std::ptrdiff_t(p.fromCopy));
    } else if (startsWith(now, under_)) {
        // The dimmer went (or what was over it): what was under it is still there.
        p.fromCopy = under_.size();
        p.fromUnder = true;
        held_ = std::move(under_);
        under_.clear();
    } else {
        held_.clear();
    }
    // Something under the dimmer changed: its copy is of no more use.
    if (!under_.empty() && !startsWith(now, under_)) under_.clear();
    // The quads the same as the frame before's are likely to stay so: copy them when that
    // spares enough drawing. With no frame before to go by (a new screen), the frame is drawn
    // whole anyway: all of it that may be copied is.
    size_t common = previous_.empty() ? now.size() : 0;
    while (
        common < now.size() && common < previous_.size() &&
        (hiddenChanges_ ? now[common].standsFor(previous_[common]) : now[common].sameAs(previous_[common])))
        ++common;
    double gain = 0;
    for (size_t i = p.fromCopy; i < common; ++i) gain += now[i].area;
    if (common > p.fromCopy && gain >= kMinGainOfScreen * screen.projection.width * screen.projection.height)
        p.copyAt = common;
    // A copy that will hold a dimmer: what is under it is copied too, when the screen holds just
    // that at some point of this frame.
    if (unders_ && p.copyAt > 0 && 4.0 * screen.width * screen.height <= kMaxUnderCopyBytes)
        for (size_t k = std::max<size_t>(p.fromCopy, 1); k < p.copyAt; ++k)
            if (isDimmer(now[k], screen.projection)) {
                if (under_.size() != k) p.underAt = k;
                break;
            }
    previous_ = std::move(now);
    return p;
}

bool CopyPlanner::planApart(const std::vector<Entry>& now, Plan& p) {
    // Characters that move low in the stack (an arm, an eye) under still pictures (a title,
    // buttons): the still ones may come from a copy of their own, the moving ones drawn over it,
    // and where a still quad lies over a moving one, that place drawn again whole.
    const Size screen = screen_.projection;
    const size_t n = now.size();
    // A popup's dimmer has its own copy of what is under it.
    for (const Entry& e : now)
        if (isDimmer(e, screen)) return false;
    size_t lowest = 0;
    while (lowest < n && now[lowest].still >= kStillFrames) ++lowest;
    if (lowest == n) return false;
    // What copying only the stack below the lowest moving quad draws each frame.
    double stacked = 0;
    for (size_t i = lowest; i < n; ++i) stacked += now[i].area;
    std::vector<bool> moving(n, false);
    std::vector<Box> boxes(n), overlaps;
    double drawn = 0;
    for (size_t i = 0; i < n; ++i) {
        boxes[i] = shownBox(now[i], screen);
        moving[i] = now[i].still < kStillFrames;
        if (!moving[i] && !isEmpty(boxes[i])) {
            // A still quad over moving ones: drawn with them when that costs less than drawing
            // again, every frame, where they meet.
            std::vector<Box> meets;
            double met = 0;
            for (size_t k = 0; k < i; ++k) {
                if (!moving[k]) continue;
                const Box c = common(boxes[i], boxes[k]);
                if (isEmpty(c)) continue;
                meets.push_back(c);
                met += boxArea(c);
            }
            if (now[i].area <= 3 * met)
                moving[i] = true;
            else
                overlaps.insert(overlaps.end(), meets.begin(), meets.end());
        }
        if (moving[i]) drawn += now[i].area;
    }
    std::vector<Entry> still;
    for (size_t i = 0; i < n; ++i)
        if (!moving[i]) still.push_back(now[i]);
    if (still.empty()) return false;
    mergeBoxes(overlaps, kMaxRepairBoxes);
    const std::span<const Entry> all(now);
    double cost = drawn + mendCost(overlaps, all, screen);
    // The copy mended where its still quads changed: those gone from it and come into it (on the
    // first frame apart, the moving quads the copy of the stack holds, and the still ones above
    // what it holds).
    std::vector<Box> mends;
    bool fromCopy = !held_.empty();
    if (fromCopy) {
        const std::span<const Entry> held(held_), kept(still);
        auto take = [&](const Entry& e) {
            const Box b = shownBox(e, screen);
            if (!isEmpty(b)) mends.push_back(b);
        };
        const size_t through = walk(
            held, kept, [](size_t, size_t) {}, [&](size_t i) { take(held[i]); },
            [&](size_t j) { take(kept[j]); });
        for (size_t j = through; j < kept.size(); ++j) take(kept[j]);
        mergeBoxes(mends, kMaxRepairBoxes);
        double area = 0;
        for (const Box& b : mends) area += boxArea(b);
        // Mending is once for each change of what is still: the frames after it are what count.
        if (area > kMaxRepairOfScreen * screen.width * screen.height) fromCopy = false;
    }
    if (cost >= (apart_ ? kApartKept : kApartGain) * stacked) return false;
    // Begun from a copy of the bottom of the stack, when it holds still quads only: the still
    // ones above it are drawn over it, not the whole screen anew.
    size_t bottom = 0;
    if (!apart_ && !held_.empty() && held_.size() <= n) {
        while (bottom < held_.size() && held_[bottom].sameAs(now[bottom]) && !moving[bottom]) ++bottom;
        if (bottom < held_.size()) bottom = 0;
    }
    p.apart = true;
    p.moving = std::move(moving);
    p.overlapBoxes = rects(overlaps);
    if (fromCopy) {
        p.fromCopy = n;
        p.repair = !mends.empty();
        p.repairBoxes = rects(mends);
        held_ = still;
    } else {
        // The copy holds that bottom until the still quads are copied.
        p.fromCopy = bottom;
        if (bottom == 0) held_.clear();
    }
    still_ = std::move(still);
    apart_ = true;
    return true;
}

bool CopyPlanner::planRepair(const std::vector<Entry>& now, Plan& p,
                             const std::optional<Rect>& undrawn) const {
    if (held_.empty()) return false;
    const Size screen = screen_.projection;
    std::vector<Box> boxes;
    auto take = [&](const Entry& e) {
        const Box b = shownBox(e, screen);
        if (!isEmpty(b)) boxes.push_back(b);
    };
    const size_t j = walk(
        held_, now, [](size_t, size_t) {}, [&](size_t i) { take(held_[i]); },
        [&](size_t k) { take(now[k]); });
    if (j == 0) return false;
    if (undrawn)
        boxes.push_back({std::max(undrawn->getMinX(), 0.0f), std::max(undrawn->getMinY(), 0.0f),
                         std::min(undrawn->getMaxX(), screen.width),
                         std::min(undrawn->getMaxY(), screen.height)});
    mergeBoxes(boxes, kMaxRepairBoxes);
    double area = 0;
    for (const Box& b : boxes) area += boxArea(b);
    if (!undrawn && area > kMaxRepairOfScreen * screen.width * screen.height) return false;
    p.repair = true;
    p.repairBoxes = rects(boxes);
    p.fromCopy = j;
    return true;
}

void CopyPlanner::copied(size_t count) {
    held_.clear();
    apart_ = false;
    undrawn_.reset();
    if (count > previous_.size()) return;
    held_.assign(previous_.begin(), previous_.begin() + std::ptrdiff_t(count));
}

void CopyPlanner::copiedUnder(size_t count) {
    under_.clear();
    if (count > previous_.size()) return;
    under_.assign(previous_.begin(), previous_.begin() + std::ptrdiff_t(count));
}

void CopyPlanner::copiedStill() {
    held_ = still_;
    apart_ = true;
}

void CopyPlanner::copiedOutside(size_t count, Rect undrawn) {
    copied(count);
    if (!held_.empty()) undrawn_ = undrawn;
}

void CopyPlanner::drop() {
    undrawn_.reset();
    held_.clear();
    under_.clear();
    previous_.clear();
    apart_ = false;
}

void CopyPlanner::reset() {
    drop();
    screen_ = Screen();
}

}  // namespace twig
