// The page packer: pictures never overlap, never leave the page, never move once placed; a page
// grows only when a picture has no room, wider before taller, and refuses what would not fit
// even at its biggest size (the page as it was).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/render/page_packer.h"

using namespace twig;

namespace {

using Place = PagePacker::Place;

// Every place inside its page, no two overlapping.
void expectApart(const std::vector<Place>& places, int pageW, int pageH) {
    for (size_t i = 0; i < places.size(); ++i) {
        const Place& a = places[i];
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        EXPECT_LE(a.x + a.width, pageW) << "place " << i;
        EXPECT_LE(a.y + a.height, pageH) << "place " << i;
        for (size_t k = 0; k < i; ++k) {
            const Place& b = places[k];
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                               b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << "places " << k << " and " << i << " overlap";
        }
    }
}

std::optional<Place> put(PagePacker& p, int w, int h) {
    std::optional<Place> place = p.find(w, h);
    if (place) p.take(*place);
    return place;
}

struct Fit {
    const char* name;
    int side, maxSide;
    std::vector<std::pair<int, int>> before;  // placed first, all fit
    int w, h;
    bool fits;
    int pageW, pageH;  // the page after the last one (as it was when it did not fit)
};
void PrintTo(const Fit& c, std::ostream* os) { *os << c.name; }

class PagePackerFit : public ::testing::TestWithParam<Fit> {};

TEST_P(PagePackerFit, PlacesWhatFitsAndRefusesTheRestUnchanged) {
    const Fit& c = GetParam();
    PagePacker p(c.side, c.side, c.maxSide);
    std::vector<Place> places;
    for (auto [w, h] : c.before) {
        std::optional<Place> place = put(p, w, h);
        ASSERT_TRUE(place) << w << "x" << h;
        places.push_back(*place);
    }
    const std::vector<PagePacker::Span> skyline = p.skyline();
    std::optional<Place> last = put(p, c.w, c.h);
    EXPECT_EQ(bool(last), c.fits);
    if (last) {
        EXPECT_EQ(last->width, c.w);
        EXPECT_EQ(last->height, c.h);
        places.push_back(*last);
    } else {
        EXPECT_EQ(p.skyline(), skyline);
    }
    EXPECT_EQ(p.width(), c.pageW);
    EXPECT_EQ(p.height(), c.pageH);
    expectApart(places, p.width(), p.height());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PagePackerFit,
    ::testing::Values(
        Fit{"ExactFit", 64, 64, {}, 64, 64, true, 64, 64},
        Fit{"FullPageTakesNoMore", 64, 64, {{32, 32}, {32, 32}, {32, 32}, {32, 32}}, 1, 1, false, 64, 64},
        Fit{"LastCornerExactly", 64, 64, {{32, 32}, {32, 32}, {32, 32}}, 32, 32, true, 64, 64},
        Fit{"TooWide", 64, 128, {}, 129, 1, false, 64, 64},
        Fit{"TooTall", 64, 128, {}, 1, 129, false, 64, 64},
        Fit{"BiggestSideFits", 64, 128, {}, 128, 128, true, 128, 128},
        Fit{"NoArea", 64, 64, {}, 0, 10, false, 64, 64},
        Fit{"GrowsWiderFirst", 64, 256, {{64, 64}}, 64, 64, true, 128, 64},
        Fit{"ThenTaller", 64, 128, {{64, 64}, {64, 64}}, 64, 64, true, 128, 128},
        Fit{"TallerByDoubling", 64, 512, {}, 64, 200, true, 512, 256},
        Fit{"FullAtBiggestTakesNoMore",
            64,
            128,
            {{64, 64}, {64, 64}, {64, 64}, {64, 64}},
            1,
            1,
            false,
            128,
            128},
        Fit{"RoomLeftNeedsNoGrowth", 64, 256, {{64, 40}}, 64, 24, true, 64, 64}));

TEST(PagePacker, APictureGoesWhereItsBottomEndsHighestLeftmostAmongThose) {
    PagePacker p(100, 100, 100);
    ASSERT_TRUE(put(p, 40, 60));  // left column filled to 60
    ASSERT_TRUE(put(p, 30, 20));  // beside it, to 20
    // 30 wide: on the short column at x 40, bottom 40 (under the left one it would end at 80,
    // in the empty columns from 70 at 20, which is higher still).
    EXPECT_EQ(p.find(30, 20), (Place{70, 0, 30, 20, 100, 100}));
    // 60 wide cannot sit on the empty columns alone: over 40..100 its top is 20.
    EXPECT_EQ(p.find(60, 10), (Place{40, 20, 60, 10, 100, 100}));
    const std::vector<PagePacker::Span> sky{{0, 40, 60}, {40, 30, 20}, {70, 30, 0}};
    EXPECT_EQ(p.skyline(), sky);
}

TEST(PagePacker, ManySmallPicturesFillThePageWithoutGrowing) {
    PagePacker p(256, 256, 1024);
    std::vector<Place> places;
    for (int i = 0; i < 256; ++i) {
        std::optional<Place> place = put(p, 16, 16);
        ASSERT_TRUE(place) << i;
        places.push_back(*place);
    }
    EXPECT_EQ(p.width(), 256);
    EXPECT_EQ(p.height(), 256);
    expectApart(places, 256, 256);
    EXPECT_EQ(p.skyline(), (std::vector<PagePacker::Span>{{0, 256, 256}}));
    // The next one needs more room, and the page grows for it.
    EXPECT_TRUE(put(p, 16, 16));
    EXPECT_EQ(p.width(), 512);
}

TEST(PagePacker, PlacesAreStableAndTheSameForTheSamePictures) {
    // Pictures of a level's range of sizes: a page that grows under them keeps every place it
    // gave, and a second packer given the same pictures gives the same places.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(1, 300);
    std::vector<std::pair<int, int>> sizes(300);
    for (auto& s : sizes) s = {side(random), side(random)};
    PagePacker a(256, 256, 2048), b(256, 256, 2048);
    std::vector<Place> placed;
    int refused = 0;
    for (auto [w, h] : sizes) {
        const int oldW = a.width(), oldH = a.height();
        std::optional<Place> pa = put(a, w, h), pb = put(b, w, h);
        ASSERT_EQ(pa, pb);
        if (!pa) {
            ++refused;
            continue;
        }
        EXPECT_GE(a.width(), oldW);
        EXPECT_GE(a.height(), oldH);
        EXPECT_LE(a.width(), 2048);
        EXPECT_LE(a.height(), 2048);
        placed.push_back(*pa);
    }
    EXPECT_GT(refused, 0);  // the page did fill
    EXPECT_GT(placed.size(), 100u);
    expectApart(placed, a.width(), a.height());
    // The skyline stays one row of spans across the page.
    int x = 0;
    for (const PagePacker::Span& s : a.skyline()) {
        EXPECT_EQ(s.x, x);
        EXPECT_GT(s.width, 0);
        EXPECT_LE(s.y, a.height());
        x += s.width;
    }
    EXPECT_EQ(x, a.width());
}

}  // namespace
