#include "engine/render/page_packer.h"

#include <algorithm>

namespace twig {

namespace {

using Skyline = std::vector<PagePacker::Span>;

// The place on a pageW x pageH page (the skyline covers its width) whose bottom is highest,
// leftmost among those.
std::optional<PagePacker::Place> findOn(const Skyline& sky, int w, int h, int pageW, int pageH) {
    std::optional<PagePacker::Place> best;
    int bestBottom = pageH + 1;
    for (size_t i = 0; i < sky.size() && sky[i].x + w <= pageW; ++i) {
        int top = 0;
        for (size_t k = i; k < sky.size() && sky[k].x < sky[i].x + w; ++k) top = std::max(top, sky[k].y);
        if (top + h < bestBottom) {
            bestBottom = top + h;
            best = PagePacker::Place{sky[i].x, top, w, h, pageW, pageH};
        }
    }
    if (bestBottom > pageH) return std::nullopt;
    return best;
}

// The skyline of a page widened from `from` to `to` columns (the new columns empty).
void widen(Skyline& sky, int from, int to) {
    if (to <= from) return;
    if (!sky.empty() && sky.back().y == 0)
        sky.back().width += to - from;
    else
        sky.push_back({from, to - from, 0});
}

// The columns under a rectangle placed at x fill down to its bottom.
void fill(Skyline& sky, int x, int w, int bottom) {
    Skyline out;
    for (const PagePacker::Span& s : sky) {
        if (s.x < x) out.push_back({s.x, std::min(s.width, x - s.x), s.y});
        if (s.x + s.width > x + w) {
            const int from = std::max(s.x, x + w);
            out.push_back({from, s.x + s.width - from, s.y});
        }
    }
    out.push_back({x, w, bottom});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    sky.clear();
    for (const PagePacker::Span& s : out)
        if (!sky.empty() && sky.back().y == s.y)
            sky.back().width += s.width;
        else
            sky.push_back(s);
}

}  // namespace

PagePacker::PagePacker(int width, int height, int maxSide)
    : width_(width), height_(height), maxSide_(std::max({maxSide, width, height})), skyline_{{0, width, 0}} {}

std::optional<PagePacker::Place> PagePacker::find(int w, int h) const {
    if (w <= 0 || h <= 0) return std::nullopt;
    // Not at the biggest size either: growing would only take memory.
    Skyline sky = skyline_;
    widen(sky, width_, maxSide_);
    if (!findOn(sky, w, h, maxSide_, maxSide_)) return std::nullopt;
    sky = skyline_;
    int pageW = width_, pageH = height_;
    for (;;) {
        if (auto place = findOn(sky, w, h, pageW, pageH)) return place;
        if (pageW < maxSide_) {
            const int wider = std::min(maxSide_, std::max(1, pageW * 2));
            widen(sky, pageW, wider);
            pageW = wider;
        } else {
            pageH = std::min(maxSide_, std::max(1, pageH * 2));
        }
    }
}

void PagePacker::take(const Place& place) {
    widen(skyline_, width_, place.pageWidth);
    width_ = std::max(width_, place.pageWidth);
    height_ = std::max(height_, place.pageHeight);
    fill(skyline_, place.x, place.width, place.y + place.height);
}

}  // namespace twig
