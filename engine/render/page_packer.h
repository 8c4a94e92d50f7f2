// Where pictures go on a shared texture page. No GL: the picture cache grows the page's texture
// to the size a place needs, then takes the place.
#pragma once
#include <optional>
#include <vector>

namespace twig {

// Pictures sit on a skyline: the page is filled from the top, and each picture goes where its
// bottom ends highest (leftmost among those). A page that has no room grows, wider first (the
// pictures so far leave room on their right), then taller, doubling up to its biggest side.
// A picture placed never moves: growing only adds room on the right and at the bottom.
class PagePacker {
public:
    // Columns x .. x + width, filled from the top down to row y.
    struct Span {
        int x, width, y;
        bool operator==(const Span&) const = default;
    };
    // A rectangle's place, and the page size it needs (the page's own or a bigger one).
    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
        int pageWidth = 0, pageHeight = 0;
        bool operator==(const Place&) const = default;
    };

    // An empty width x height page that may grow to maxSide on each side (at least its own).
    PagePacker(int width, int height, int maxSide);

    // Where a w x h rectangle would go, the page grown as little as it takes; nothing when it
    // does not fit even at the biggest size (or has no area). The page does not change.
    std::optional<Place> find(int w, int h) const;
    // Takes a place find() just gave: the page grows to its size, its columns fill.
    void take(const Place& place);

    int width() const { return width_; }
    int height() const { return height_; }
    int maxSide() const { return maxSide_; }
    // Left to right across the whole width.
    const std::vector<Span>& skyline() const { return skyline_; }

private:
    int width_, height_, maxSide_;
    std::vector<Span> skyline_;
};

}  // namespace twig
