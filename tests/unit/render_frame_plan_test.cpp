// The frame planner, without a GL context: which quads show, which an opaque quad drawn after
// them hides, how a picture goes out for the least work, and which of a frame's first quads the
// frame copy spares. (The render tests draw the same cases both ways and compare pixels.)
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/frame_plan.h"

using namespace twig;

namespace {

Quad box(float x, float y, float w, float h, Rgba8 c = {}) {
    Quad q;
    q.bl = {x, y, c.r, c.g, c.b, c.a, 0, 1};
    q.br = {x + w, y, c.r, c.g, c.b, c.a, 1, 1};
    q.tl = {x, y + h, c.r, c.g, c.b, c.a, 0, 0};
    q.tr = {x + w, y + h, c.r, c.g, c.b, c.a, 1, 0};
    return q;
}

// The same quad turned a quarter-eighth about its centre: no longer upright.
Quad turned(const Quad& q) {
    Quad t = q;
    t.tl.x += 3;
    t.tr.x += 3;
    t.bl.x -= 3;
    t.br.x -= 3;
    return t;
}

Rect boundsOf(const Quad& q) {
    const float x0 = std::min({q.bl.x, q.br.x, q.tl.x, q.tr.x}),
                x1 = std::max({q.bl.x, q.br.x, q.tl.x, q.tr.x});
    const float y0 = std::min({q.bl.y, q.br.y, q.tl.y, q.tr.y}),
                y1 = std::max({q.bl.y, q.br.y, q.tl.y, q.tr.y});
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

struct AreaCase {
    const char* name;
    Quad quad;
    double area;  // negative: nothing shows
};
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class FramePlanArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(FramePlanArea, CountsOnlyWhatFallsOnTheTarget) {
    const AreaCase& c = GetParam();
    const double area = visibleArea(c.quad, Size(64, 48));
    if (c.area < 0)
        EXPECT_LT(area, 0);
    else
        EXPECT_DOUBLE_EQ(area, c.area);
}

INSTANTIATE_TEST_SUITE_P(Quads, FramePlanArea,
                         ::testing::Values(AreaCase{"Inside", box(5, 5, 10, 10), 100},
                                           AreaCase{"HalfOffTheLeft", box(-5, 5, 10, 10), 50},
                                           AreaCase{"OverTheTopRightCorner", box(60, 40, 10, 10), 32},
                                           AreaCase{"BiggerThanTheTarget", box(-10, -10, 100, 100), 64 * 48},
                                           AreaCase{"TouchingTheEdgeOnly", box(-10, 5, 10, 10), -1},
                                           AreaCase{"WhollyOff", box(64, 0, 10, 10), -1},
                                           AreaCase{"NoArea", box(5, 5, 0, 10), -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A queue for the hiding check: quads with how they are drawn, or a custom command.
struct Queued {
    Quad quad;
    bool replaces = false, custom = false;
};
Queued plain(Quad q) { return {q, false, false}; }
Queued cover(Quad q) { return {q, true, false}; }
Queued custom() { return {Quad{}, false, true}; }

struct HideCase {
    const char* name;
    std::vector<Queued> queue;
    std::vector<bool> hidden;  // one a quad
    size_t from = 0, to = SIZE_MAX;
    bool customsCount = true;
};
void PrintTo(const HideCase& c, std::ostream* os) { *os << c.name; }

class FramePlanHidden : public ::testing::TestWithParam<HideCase> {};

TEST_P(FramePlanHidden, AQuadWhollyUnderABigOpaqueQuadDrawnAfterItIsHidden) {
    const HideCase& c = GetParam();
    std::vector<QueuedRun> runs;
    std::vector<Quad> quads;
    for (const Queued& q : c.queue) {
        if (q.custom) {
            runs.push_back({0, 0, false, true});
            continue;
        }
        runs.push_back({quads.size(), 1, q.replaces, false});
        quads.push_back(q.quad);
    }
    EXPECT_EQ(findHidden(runs, quads, c.from, c.to, c.customsCount), c.hidden);
}

const Quad kSmall = box(10, 10, 8, 8);
const Quad kScreen = box(0, 0, 64, 48);

INSTANTIATE_TEST_SUITE_P(
    Queues, FramePlanHidden,
    ::testing::Values(
        HideCase{"UnderAnOpaqueQuad", {plain(kSmall), cover(kScreen)}, {true, false}},
        HideCase{"OverTheOpaqueQuad", {cover(kScreen), plain(kSmall)}, {false, false}},
        HideCase{"UnderABlendedQuad", {plain(kSmall), plain(kScreen)}, {false, false}},
        HideCase{"PokingOutOfTheCover", {plain(box(60, 10, 8, 8)), cover(kScreen)}, {false, false}},
        HideCase{
            "CoverTooSmallToCount", {plain(box(12, 12, 4, 4)), cover(box(10, 10, 20, 20))}, {false, false}},
        HideCase{"TurnedCoverCountsNot",
                 {plain(box(20, 20, 4, 4)), cover(turned(box(4, 4, 40, 40)))},
                 {false, false}},
        HideCase{"HiddenQuadsHideToo",
                 {plain(box(12, 12, 2, 2)), cover(box(10, 10, 40, 30)), cover(kScreen)},
                 {true, true, false}},
        HideCase{"ACustomCommandEndsTheCovers", {plain(kSmall), custom(), cover(kScreen)}, {false, false}},
        HideCase{"UnlessCustomsAreLeftOut",
                 {plain(kSmall), custom(), cover(kScreen)},
                 {true, false},
                 0,
                 SIZE_MAX,
                 false},
        // The bottom drawn alone for the frame copy: what covers it later is not drawn yet.
        HideCase{"CoversAfterTheSpanCountNot", {plain(kSmall), cover(kScreen)}, {false, false}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramePlan, OnlyOpaqueWhiteCornersNeedNoTint) {
    const Quad white = box(0, 0, 4, 4);
    EXPECT_TRUE(needsNoTint(std::vector<Quad>{white, white}));
    EXPECT_TRUE(needsNoTint(std::vector<Quad>{}));
    for (Rgba8 c : {Rgba8{254, 255, 255, 255}, Rgba8{255, 255, 0, 255}, Rgba8{255, 255, 255, 128}}) {
        Quad one = white;
        one.tr.r = c.r;
        one.tr.b = c.b;
        one.tr.a = c.a;
        EXPECT_FALSE(needsNoTint(std::vector<Quad>{white, one}))
            << int(c.r) << " " << int(c.b) << " " << int(c.a);
    }
}

TEST(FramePlan, AreaUnderAddsWhatMeetsTheBox) {
    const std::vector<Quad> quads{box(0, 0, 10, 10), box(5, 5, 10, 10), box(40, 40, 5, 5)};
    EXPECT_DOUBLE_EQ(areaUnder(quads, Rect(0, 0, 20, 20)), 200);
    EXPECT_DOUBLE_EQ(areaUnder(quads, Rect(8, 8, 4, 4)), 2 * 2 + 4 * 4);
    EXPECT_DOUBLE_EQ(areaUnder(quads, Rect(20, 20, 10, 10)), 0);
}

// A picture of 8 x 4 texels at (2, 1) of a 16 x 8 texture, stretched to 16 x 8 points at (10, 20).
PictureDraw picture() {
    PictureDraw p;
    p.transform.tx = 10;
    p.transform.ty = 20;
    p.size = Size(16, 8);
    p.rect = Rect(2, 1, 8, 4);
    p.textureSize = Size(16, 8);
    p.extent.visible = p.rect;
    return p;
}

TEST(FramePlan, APictureQuadPlacesTexelsWhereTheWholeShowsThem) {
    PictureDraw p = picture();
    p.color = {255, 128, 0};
    p.opacity = 128;
    const Quad q = pictureQuad(p);
    EXPECT_FLOAT_EQ(q.bl.x, 10);
    EXPECT_FLOAT_EQ(q.bl.y, 20);
    EXPECT_FLOAT_EQ(q.tr.x, 26);
    EXPECT_FLOAT_EQ(q.tr.y, 28);
    // The top edge shows the rect's first row; colours premultiplied by the opacity.
    EXPECT_FLOAT_EQ(q.tl.v, 1.0f / 8);
    EXPECT_FLOAT_EQ(q.bl.v, 5.0f / 8);
    EXPECT_FLOAT_EQ(q.bl.u, 2.0f / 16);
    EXPECT_EQ(q.bl.r, 128);
    EXPECT_EQ(q.bl.g, 64);
    EXPECT_EQ(q.bl.a, 128);
    // Two texels of the middle: two points a texel.
    const Quad part = pictureQuad(p, Rect(4, 2, 2, 1));
    EXPECT_FLOAT_EQ(part.bl.x, 14);
    EXPECT_FLOAT_EQ(part.bl.y, 24);
    EXPECT_FLOAT_EQ(part.tr.x, 18);
    EXPECT_FLOAT_EQ(part.tr.y, 26);
    // Flipped, the same texels show at the mirrored place, their texture coordinates swapped.
    p.flipX = true;
    const Quad flipped = pictureQuad(p, Rect(4, 2, 2, 1));
    EXPECT_FLOAT_EQ(flipped.bl.x, 18);
    EXPECT_FLOAT_EQ(flipped.br.x, 22);
    EXPECT_FLOAT_EQ(flipped.bl.u, 6.0f / 16);
    EXPECT_FLOAT_EQ(flipped.br.u, 4.0f / 16);
}

// What a picture's plan must be: its pieces' texels (each a rect inside the picture's) and
// blends, and whether they are flat colours.
struct Piece {
    Rect texels;
    BlendFunc blend;
};
struct PlanCase {
    const char* name;
    std::function<void(PictureDraw&)> make;
    int layersBelow;  // whole-picture quads queued under it
    std::vector<Piece> pieces;
    bool flat = false;
};
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class FramePlanPicture : public ::testing::TestWithParam<PlanCase> {};

// A 600 x 400 picture, see-through around (50, 40, 500, 300), opaque inside (100, 100, 400, 200).
PictureDraw bigPicture() {
    PictureDraw p;
    p.size = Size(600, 400);
    p.rect = Rect(0, 0, 600, 400);
    p.textureSize = Size(600, 400);
    p.extent.visible = Rect(50, 40, 500, 300);
    p.extent.opaqueInside = Rect(100, 100, 400, 200);
    return p;
}

TEST_P(FramePlanPicture, GoesOutForTheLeastWorkThatDrawsTheSamePixels) {
    const PlanCase& c = GetParam();
    PictureDraw p = bigPicture();
    c.make(p);
    const std::vector<Quad> below(size_t(c.layersBelow), pictureQuad(p));
    PicturePiece pieces[kMaxPicturePieces];
    const int n = planPicture(p, below, pieces);
    ASSERT_EQ(n, int(c.pieces.size()));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const Rect want = boundsOf(pictureQuad(p, c.pieces[size_t(i)].texels));
        const Rect got = boundsOf(pieces[i].quad);
        EXPECT_TRUE(got.equals(want))
            << got.origin.x << "," << got.origin.y << " " << got.size.width << "x" << got.size.height;
        EXPECT_TRUE(pieces[i].blend == c.pieces[size_t(i)].blend);
        EXPECT_EQ(pieces[i].flat, c.flat);
    }
}

const BlendFunc kOver = BlendFunc::ALPHA_PREMULTIPLIED;
const BlendFunc kReplace = BlendFunc::REPLACE;

INSTANTIATE_TEST_SUITE_P(
    Pictures, FramePlanPicture,
    ::testing::Values(
        PlanCase{"MarginsLeftOut",
                 [](PictureDraw& p) { p.extent.opaqueInside = Rect(); },
                 0,
                 {{Rect(50, 40, 500, 300), kOver}}},
        PlanCase{"NothingShows", [](PictureDraw& p) { p.extent = PictureExtent(); }, 0, {}},
        PlanCase{"PartShownOfASheet",
                 [](PictureDraw& p) { p.rect = Rect(0, 0, 300, 400); },
                 0,
                 {{Rect(50, 40, 250, 300), kOver}}},
        PlanCase{"OpaqueDrawsUnblendedWhole",
                 [](PictureDraw& p) { p.opaque = true; },
                 2,
                 {{Rect(0, 0, 600, 400), kReplace}}},
        PlanCase{"OpaqueFadedStaysBlended",
                 [](PictureDraw& p) {
                     p.opaque = true;
                     p.opacity = 128;
                     p.extent.visible = p.rect;
                 },
                 2,
                 {{Rect(0, 0, 600, 400), kOver}}},
        PlanCase{"UnblendedKeepsItsMargins",
                 [](PictureDraw& p) { p.blend = kReplace; },
                 0,
                 {{Rect(0, 0, 600, 400), kReplace}}},
        PlanCase{"AddedLeavesMarginsOut",
                 [](PictureDraw& p) { p.blend = BlendFunc::ADDITIVE; },
                 2,
                 {{Rect(50, 40, 500, 300), BlendFunc::ADDITIVE}}},
        PlanCase{"OpaqueMiddleApartOverLayers",
                 [](PictureDraw&) {},
                 2,
                 {{Rect(100, 100, 400, 200), kReplace},
                  {Rect(50, 40, 500, 60), kOver},
                  {Rect(50, 300, 500, 40), kOver},
                  {Rect(50, 100, 50, 200), kOver},
                  {Rect(500, 100, 50, 200), kOver}}},
        PlanCase{"OpaqueMiddleNotApartOverABackgroundAlone",
                 [](PictureDraw&) {},
                 1,
                 {{Rect(50, 40, 500, 300), kOver}}},
        PlanCase{"SmallMiddleNotApart",
                 [](PictureDraw& p) { p.extent.opaqueInside = Rect(100, 100, 200, 200); },
                 2,
                 {{Rect(50, 40, 500, 300), kOver}}},
        PlanCase{"TintedMiddleStillApart",
                 [](PictureDraw& p) {
                     p.color = {100, 200, 50};
                 },
                 2,
                 {{Rect(100, 100, 400, 200), kReplace},
                  {Rect(50, 40, 500, 60), kOver},
                  {Rect(50, 300, 500, 40), kOver},
                  {Rect(50, 100, 50, 200), kOver},
                  {Rect(500, 100, 50, 200), kOver}}},
        PlanCase{
            "OneColourIsFlat",
            [](PictureDraw& p) {
                p.uniform = true;
                p.extent.visible = p.rect;
            },
            2,
            {{Rect(0, 0, 600, 400), kOver}},
            true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramePlan, AOneColourPictureCarriesItsColourTimesTheTint) {
    PictureDraw p = picture();
    p.uniform = true;
    p.uniformColor = {128, 64, 0, 128};  // premultiplied
    p.color = {255, 128, 255};
    PicturePiece pieces[kMaxPicturePieces];
    ASSERT_EQ(planPicture(p, {}, pieces), 1);
    EXPECT_TRUE(pieces[0].flat);
    const Vertex& v = pieces[0].quad.tr;
    EXPECT_EQ(v.r, 128);
    EXPECT_EQ(v.g, 32);
    EXPECT_EQ(v.b, 0);
    EXPECT_EQ(v.a, 128);
}

// Quads of one texture on a 64x48 screen, as the copy planner sees them.
struct CopyFrames {
    using Entry = CopyPlanner::Entry;
    int texture = 0;  // stands for a texture (only its address counts)
    CopyPlanner::Screen screen;
    CopyFrames() {
        screen.width = 64;
        screen.height = 48;
        screen.projection = Size(64, 48);
    }
    Entry entry(const Quad& q, uint64_t version = 1) const {
        Entry e;
        e.quad = q;
        e.texture = &texture;
        e.textureVersion = version;
        e.area = std::max(visibleArea(q, Size(64, 48)), 0.0);
        return e;
    }
};

// Frames of the copy planner: a screen-wide bottom quad and a small one on top (each change of a
// held quad draws the frame whole: the copy's repairs are off here, and below).
TEST(FramePlan, TheCopySparesTheFirstQuadsThatStayTheSame) {
    using Entry = CopyPlanner::Entry;
    CopyFrames copyFrames;
    auto entry = [&](const Quad& q, uint64_t version = 1) { return copyFrames.entry(q, version); };
    CopyPlanner::Screen& screen = copyFrames.screen;
    struct Frame {
        const char* name;
        std::vector<Entry> quads;
        bool newClear;
        size_t fromCopy, copyAt;
        size_t copied;  // what the copy holds once copyAt is drawn (0: not copied)
    };
    const Entry bottom = entry(kScreen), top = entry(kSmall, 1);
    const Entry moved = entry(box(20, 10, 8, 8)), movedAgain = entry(box(30, 10, 8, 8));
    const Frame frames[] = {
        {"first: no frame before to go by, so all of it copied once drawn", {bottom, top}, false, 0, 2, 2},
        {"the same: from the copy", {bottom, top}, false, 2, 0, 0},
        {"the same again", {bottom, top}, false, 2, 0, 0},
        {"the top moved: the bottom alone copied", {bottom, moved}, false, 0, 1, 1},
        {"moved again: the bottom from the copy", {bottom, movedAgain}, false, 1, 0, 0},
        {"the bottom's texels changed", {entry(kScreen, 2), movedAgain}, false, 0, 0, 0},
        {"the same again: copied", {entry(kScreen, 2), movedAgain}, false, 0, 2, 2},
        {"a new clear colour: a new screen, copied whole", {entry(kScreen, 2), movedAgain}, true, 0, 2, 2},
        {"a small quad first", {top, entry(box(0, 0, 64, 47))}, false, 0, 0, 0},
        {"only the small quad in common: not worth a copy", {top, entry(box(0, 1, 64, 47))}, false, 0, 0, 0},
    };
    CopyPlanner planner;
    planner.setRepairs(false);
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        if (f.newClear) screen.clear.r = 0.5f;
        const CopyPlanner::Plan plan = planner.plan(f.quads, screen);
        EXPECT_EQ(plan.fromCopy, f.fromCopy);
        EXPECT_EQ(plan.copyAt, f.copyAt);
        if (f.copied) planner.copied(f.copied);
        EXPECT_EQ(planner.holdsAny(), f.copied > 0 || plan.fromCopy > 0);
    }
}

// Frames of a copy that holds a bottom and eight small pictures, where a few held quads change: the
// copy is mended inside the box of what changed (the quads gone and come, where they show) when
// that box is small, and otherwise (or with repairs off) the frame is drawn whole.
TEST(FramePlan, ACopyWhoseQuadsChangedInAFewPlacesIsMendedInsideTheirBox) {
    using Entry = CopyPlanner::Entry;
    CopyFrames copyFrames;
    auto entry = [&](const Quad& q, uint64_t version = 1) { return copyFrames.entry(q, version); };
    CopyPlanner::Screen& screen = copyFrames.screen;
    const Entry bottom = entry(kScreen), a = entry(box(4, 4, 8, 8)), b = entry(box(20, 4, 8, 8)),
                c = entry(box(40, 4, 8, 8)), b2 = entry(box(20, 4, 8, 8), 2), x = entry(box(30, 14, 6, 6)),
                a2 = entry(box(4, 6, 8, 8)), c2 = entry(box(42, 4, 8, 8)), big = entry(box(0, 0, 60, 40)),
                away = entry(box(100, 100, 5, 5)), brought = entry(box(30, 30, 6, 6));
    // Five more small pictures above them: dropping all that follows a change costs more than
    // the change.
    std::vector<Entry> more;
    for (int i = 0; i < 5; ++i) more.push_back(entry(box(2 + 12 * float(i), 40, 6, 6)));
    auto with = [&](std::vector<Entry> first) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    struct Frame {
        const char* name;
        std::vector<Entry> quads;
        size_t fromCopy, copyAt;
        bool repair;
        std::vector<Rect> boxes;  // what is drawn again, when repaired
    };
    const Frame frames[] = {
        {"first: copied whole", with({bottom, a, b, c}), 0, 9, false, {}},
        {"the same: from the copy", with({bottom, a, b, c}), 9, 0, false, {}},
        {"a picture's texels changed", with({bottom, a, b2, c}), 9, 0, true, {Rect(20, 4, 8, 8)}},
        {"the same: the mended copy holds it", with({bottom, a, b2, c}), 9, 0, false, {}},
        {"one gone", with({bottom, b2, c}), 8, 0, true, {Rect(4, 4, 8, 8)}},
        {"one come between", with({bottom, x, b2, c}), 9, 0, true, {Rect(30, 14, 6, 6)}},
        {"two apart changed: each drawn again where it was and is (boxes that meet joined)",
         with({bottom, a2, b2, c2}),
         9,
         0,
         true,
         {Rect(30, 14, 6, 6), Rect(4, 6, 8, 8), Rect(40, 4, 10, 8)}},
        {"one come off the screen: nothing to draw again", with({bottom, away, a2, b2, c2}), 10, 0, true, {}},
        {"the one off the screen brought on: only where it shows",
         with({bottom, brought, a2, b2, c2}),
         10,
         0,
         true,
         {Rect(30, 30, 6, 6)}},
        {"a big one come: drawn whole, the bottom copied", with({bottom, big, a2, b2, c2}), 0, 1, false, {}},
        {"the same: the bottom from the copy, all copied", with({bottom, big, a2, b2, c2}), 1, 10, false, {}},
        {"the top one gone",
         {bottom, big, a2, b2, c2, more[0], more[1], more[2], more[3]},
         9,
         0,
         true,
         {Rect(50, 40, 6, 6)}},
        {"the bottom changed: drawn whole", with({entry(kScreen, 2), big, a2, b2, c2}), 0, 0, false, {}},
    };
    CopyPlanner planner;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        const CopyPlanner::Plan plan = planner.plan(f.quads, screen);
        EXPECT_EQ(plan.fromCopy, f.fromCopy);
        EXPECT_EQ(plan.copyAt, f.copyAt);
        EXPECT_EQ(plan.repair, f.repair);
        ASSERT_EQ(plan.repairBoxes.size(), f.boxes.size());
        for (size_t i = 0; i < f.boxes.size(); ++i) EXPECT_TRUE(plan.repairBoxes[i].equals(f.boxes[i])) << i;
        if (plan.copyAt) planner.copied(plan.copyAt);
    }
    // Off, the first change draws the frame whole.
    CopyPlanner off;
    off.setRepairs(false);
    for (int i = 0; i < 2; ++i) off.plan(with({bottom, a, b, c}), screen);
    off.copied(9);
    const CopyPlanner::Plan plan = off.plan(with({bottom, a, b2, c}), screen);
    EXPECT_EQ(plan.fromCopy, 0u);
    EXPECT_FALSE(plan.repair);
}

// A big frame drawn over ticks: the copy taken when only the screen's lower rows were drawn. The
// next frame draws the rest as one more repair box, whatever its share of the screen, and the
// frame after it starts from the copy as from any other.
TEST(FramePlan, ACopyOfTheLowerRowsAloneHasTheRestDrawnAsARepair) {
    using Entry = CopyPlanner::Entry;
    CopyFrames copyFrames;
    auto entry = [&](const Quad& q, uint64_t version = 1) { return copyFrames.entry(q, version); };
    const Entry bottom = entry(kScreen), a = entry(box(4, 4, 8, 8)), a2 = entry(box(4, 6, 8, 8)),
                top = entry(box(30, 30, 6, 6));
    // More than half the screen: a repair of a change alone would not pay, this one must.
    const Rect undrawn(0, 20, 64, 28);
    struct Case {
        const char* name;
        std::vector<Entry> next;
        bool repairs;
        size_t fromCopy;
        std::vector<Rect> boxes;  // with `repair`; none: drawn whole
    };
    const Case cases[] = {
        {"the same quads: the rows not drawn", {bottom, a}, true, 2, {undrawn}},
        {"and one more on top, drawn after the copy", {bottom, a, top}, true, 2, {undrawn}},
        {"one moved: where it was drawn, cleared of it (it is drawn after the copy)",
         {bottom, a2},
         true,
         1,
         {Rect(4, 4, 8, 8), undrawn}},
        {"the bottom changed: all of it drawn again", {entry(kScreen, 2), a}, true, 2, {Rect(0, 0, 64, 48)}},
        {"nothing of it held: drawn whole", {entry(kScreen, 2)}, true, 0, {}},
        {"repairs off: drawn whole", {bottom, a}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyPlanner planner;
        planner.setRepairs(c.repairs);
        planner.plan({bottom, a}, copyFrames.screen);
        planner.copiedOutside(2, undrawn);
        EXPECT_TRUE(planner.holdsUndrawn());
        const CopyPlanner::Plan plan = planner.plan(c.next, copyFrames.screen);
        EXPECT_FALSE(planner.holdsUndrawn());
        EXPECT_EQ(plan.fromCopy, c.fromCopy);
        EXPECT_EQ(plan.repair, !c.boxes.empty());
        EXPECT_EQ(plan.repairBoxes.size(), c.boxes.size());
        for (const Rect& want : c.boxes)
            EXPECT_TRUE(std::any_of(plan.repairBoxes.begin(), plan.repairBoxes.end(),
                                    [&](const Rect& got) { return got.equals(want); }))
                << want.origin.x << "," << want.origin.y << " " << want.size.width << "x" << want.size.height;
        if (!plan.repair) continue;
        // Mended, the copy holds the frame's first quads whole: the same again starts from it.
        const CopyPlanner::Plan after = planner.plan(c.next, copyFrames.screen);
        EXPECT_EQ(after.fromCopy, c.fromCopy);
        EXPECT_FALSE(after.repair);
    }
}

// A popup over the level: a see-through flat colour over the whole screen (the dimmer) and a
// panel on it. The copy that holds the dimmer keeps a copy of what is under it beside it, so the
// frame after the popup goes starts from that.
TEST(FramePlan, ADimmerOverTheScreenKeepsACopyOfWhatIsUnderIt) {
    using Entry = CopyPlanner::Entry;
    CopyFrames copyFrames;
    auto entry = [&](const Quad& q, uint64_t version = 1) { return copyFrames.entry(q, version); };
    auto flat = [&](const Quad& q, BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED) {
        Entry e = entry(q);
        e.texture = nullptr;
        e.blend = blend;
        return e;
    };
    const Entry bottom = entry(kScreen), a = entry(box(4, 4, 8, 8)), a2 = entry(box(6, 4, 8, 8)),
                dimmer = flat(box(-8, -8, 80, 64)), panel = entry(box(10, 10, 40, 28));
    const std::vector<Entry> level = {bottom, a}, popup = {bottom, a, dimmer, panel};
    struct Frame {
        const char* name;
        std::vector<Entry> quads;
        size_t fromCopy, copyAt, underAt;
        bool fromUnder;
    };
    auto run = [&](CopyPlanner& planner, const Frame& f) {
        SCOPED_TRACE(f.name);
        const CopyPlanner::Plan plan = planner.plan(f.quads, copyFrames.screen);
        EXPECT_EQ(plan.fromCopy, f.fromCopy);
        EXPECT_EQ(plan.copyAt, f.copyAt);
        EXPECT_EQ(plan.underAt, f.underAt);
        EXPECT_EQ(plan.fromUnder, f.fromUnder);
        if (plan.underAt) planner.copiedUnder(plan.underAt);
        if (plan.copyAt) planner.copied(plan.copyAt);
    };
    const Frame frames[] = {
        {"the level", level, 0, 2, 0, false},
        {"the popup comes over it", popup, 2, 0, 0, false},
        {"the popup stays: copied, and what is under the dimmer first", popup, 2, 4, 2, false},
        {"from the copy", popup, 4, 0, 0, false},
        {"the popup goes: from the copy of what was under it", level, 2, 0, 0, true},
        {"that is the frame copy now", level, 2, 0, 0, false},
        {"the popup again", popup, 2, 0, 0, false},
        {"copied again, and under it", popup, 2, 4, 2, false},
        {"a picture under the dimmer moved: mended", {bottom, a2, dimmer, panel}, 4, 0, 0, false},
        {"the popup goes: what was under it changed since, drawn whole", {bottom, a2}, 0, 2, 0, false},
    };
    CopyPlanner planner;
    for (const Frame& f : frames) run(planner, f);
    EXPECT_FALSE(planner.holdsUnder());

    // Not a dimmer: textured, opaque, or not over the whole screen; nor with the copies off.
    struct Other {
        const char* name;
        Entry over;
        bool off = false;
        int width = 64, height = 48;  // the screen's pixels
    };
    const Other others[] = {
        {"a picture over the whole screen", entry(box(-8, -8, 80, 64))},
        {"an opaque flat colour", flat(box(-8, -8, 80, 64), BlendFunc::REPLACE)},
        {"a flat colour over part of it", flat(box(0, 0, 64, 40))},
        {"a dimmer with the copies under it off", dimmer, true},
        {"a dimmer on a tablet's screen: a second copy would cost too much", dimmer, false, 2732, 2048},
    };
    for (const Other& o : others) {
        SCOPED_TRACE(o.name);
        CopyPlanner p;
        p.setUnderCopies(!o.off);
        copyFrames.screen.width = o.width;
        copyFrames.screen.height = o.height;
        const std::vector<Entry> over = {bottom, a, o.over, panel};
        run(p, {"the level", level, 0, 2, 0, false});
        run(p, {"it comes", over, 2, 0, 0, false});
        run(p, {"it stays: copied, nothing under it", over, 2, 4, 0, false});
        EXPECT_FALSE(p.holdsUnder());
    }
    // A phone's screen keeps it.
    copyFrames.screen.width = 2340;
    copyFrames.screen.height = 1080;
    CopyPlanner phone;
    run(phone, {"the level", level, 0, 2, 0, false});
    run(phone, {"the popup comes", popup, 2, 0, 0, false});
    run(phone, {"the popup stays: what is under the dimmer copied too", popup, 2, 4, 2, false});
    EXPECT_TRUE(phone.holdsUnder());
}

// A picture wholly under an opaque quad drawn after it (a popup's opaque middle) changes: nothing
// of it shows, so the copy stays as it is, and what it held there is what the next frames are
// told apart from. One that comes from beside the cover, or a cover that goes, is mended.
TEST(FramePlan, AChangeWhollyUnderACoverKeepsTheCopy) {
    using Entry = CopyPlanner::Entry;
    CopyFrames copyFrames;
    const Rect coverBox(4, 4, 40, 30);
    auto entry = [&](const Quad& q) { return copyFrames.entry(q); };
    auto under = [&](const Quad& q) {
        Entry e = copyFrames.entry(q);
        e.hiddenUnder = coverBox;
        return e;
    };
    const Entry bottom = entry(kScreen), cover = entry(box(4, 4, 40, 30)), a = under(box(10, 10, 8, 8)),
                a2 = under(box(12, 10, 8, 8)), beside = entry(box(50, 4, 8, 8)),
                in = under(box(20, 20, 8, 8));
    // Off, each change under the cover mends the copy where the picture was and is.
    struct Frame {
        const char* name;
        std::vector<Entry> quads;
        size_t fromCopy, copyAt;
        size_t hiddenChanges;
        bool repair, repairOff;
    };
    const Frame frames[] = {
        {"first: copied whole", {bottom, a, beside, cover}, 0, 4, 0, false, false},
        {"the same: from the copy", {bottom, a, beside, cover}, 4, 0, 0, false, false},
        {"the hidden picture moved under the cover: from the copy as it is",
         {bottom, a2, beside, cover},
         4,
         0,
         1,
         false,
         true},
        {"moved back: the copy holds it so", {bottom, a, beside, cover}, 4, 0, 0, false, true},
        {"moved again", {bottom, a2, beside, cover}, 4, 0, 1, false, true},
        {"the one beside the cover went under it: mended", {bottom, a2, in, cover}, 4, 0, 0, true, true},
        {"the cover goes: mended where it was", {bottom, a2, in}, 3, 0, 0, true, true},
    };
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "hidden changes kept" : "hidden changes counted");
        CopyPlanner planner;
        planner.setHiddenChanges(on);
        for (const Frame& f : frames) {
            SCOPED_TRACE(f.name);
            const CopyPlanner::Plan plan = planner.plan(f.quads, copyFrames.screen);
            EXPECT_EQ(plan.fromCopy, f.fromCopy);
            EXPECT_EQ(plan.copyAt, f.copyAt);
            EXPECT_EQ(plan.repair, on ? f.repair : f.repairOff);
            EXPECT_EQ(plan.hiddenChanges, on ? f.hiddenChanges : 0);
            if (plan.copyAt) planner.copied(plan.copyAt);
        }
    }

    // A cover that changes every frame is never in the copy: the copy taken again over a hidden
    // change still holds the picture as it was (restored, not drawn), and says so when the cover
    // goes.
    CopyPlanner planner;
    planner.setRepairs(false);
    const Entry top = entry(box(40, 36, 20, 12)), top2 = entry(box(20, 36, 20, 12));
    auto coverOf = [&](uint64_t version) { return copyFrames.entry(box(4, 4, 40, 30), version); };
    const Frame moving[] = {
        {"first: copied whole", {bottom, a, top, coverOf(1)}, 0, 4, 0, false, false},
        {"the cover changed: the rest copied", {bottom, a, top, coverOf(2)}, 0, 3, 0, false, false},
        {"a picture comes on top", {bottom, a, top, top2, coverOf(3)}, 3, 0, 0, false, false},
        {"the hidden one moved: from the copy, which is taken again with the new top",
         {bottom, a2, top, top2, coverOf(4)},
         3,
         4,
         1,
         false,
         false},
        {"the cover goes: the copy held the picture where it was, so it misses",
         {bottom, entry(box(12, 10, 8, 8)), top, top2},
         0,
         1,
         0,
         false,
         false},
    };
    for (const Frame& f : moving) {
        SCOPED_TRACE(f.name);
        const CopyPlanner::Plan plan = planner.plan(f.quads, copyFrames.screen);
        EXPECT_EQ(plan.fromCopy, f.fromCopy);
        EXPECT_EQ(plan.copyAt, f.copyAt);
        EXPECT_EQ(plan.hiddenChanges, f.hiddenChanges);
        if (plan.copyAt) planner.copied(plan.copyAt);
    }
}

// A character that moves low in the stack under still pictures: once the pictures have stayed
// the same for half a second, the copy holds them apart from what moves, which is drawn over the
// copy; a small picture on the character goes with it, and where a big still one lies over it,
// that place is drawn again whole. A still picture that starts to move leaves the copy, mended
// where it was; with the saving off, the copy of the whole stack is mended where the character
// moves.
TEST(FramePlan, StillPicturesAboveAMovingOneAreCopiedApartFromIt) {
    using Entry = CopyPlanner::Entry;
    CopyFrames copyFrames;
    auto entry = [&](const Quad& q) { return copyFrames.entry(q); };
    const CopyPlanner::Screen& screen = copyFrames.screen;
    // The bottom, the character, a hat on it, a title and a banner over the character's corner.
    auto frame = [&](int n, float titleX = 20) {
        return std::vector<Entry>{entry(kScreen), entry(box(4 + float(n % 3), 4, 8, 8)),
                                  entry(box(6 + float(n % 3), 6, 4, 4)), entry(box(titleX, 24, 40, 20)),
                                  entry(box(10, 10, 30, 10))};
    };
    struct Look {
        int frame;
        bool apart;
        size_t fromCopy;
        std::vector<bool> moving;
        std::vector<Rect> mends, overlaps;
    };
    const std::vector<bool> character = {false, true, true, false, false};
    const Look looks[] = {
        // Until then the copy holds everything, mended where the character moves.
        {2, false, 5, {}, {}, {}},
        {30, false, 5, {}, {}, {}},
        // Still for half a second: the copy mended where it held the character and its hat (they
        // leave it). They meet the banner in one place (the boxes join).
        {31, true, 5, character, {Rect(4, 4, 8, 8)}, {Rect(10, 10, 3, 2)}},
        {32, true, 5, character, {}, {Rect(10, 10, 4, 2)}},
        {33, true, 5, character, {}, {Rect(10, 10, 2, 2)}},
        // The title moves: it leaves the copy, mended where it was, and is drawn with the character.
        {34, true, 5, {false, true, true, true, false}, {Rect(20, 24, 40, 20)}, {Rect(10, 10, 3, 2)}},
        {35, true, 5, {false, true, true, true, false}, {}, {Rect(10, 10, 4, 2)}},
    };
    CopyPlanner planner;
    size_t next = 0;
    for (int n = 1; n <= 35; ++n) {
        const CopyPlanner::Plan plan = planner.plan(frame(n, n >= 34 ? float(n) : 20), screen);
        if (plan.apart && plan.fromCopy < plan.moving.size()) {
            EXPECT_EQ(planner.holdsAny(), plan.fromCopy > 0)
                << "the bottom stays until the still pictures are copied";
            planner.copiedStill();
        }
        if (plan.copyAt) planner.copied(plan.copyAt);
        if (next == std::size(looks) || looks[next].frame != n) continue;
        const Look& l = looks[next++];
        SCOPED_TRACE("frame " + std::to_string(n));
        EXPECT_EQ(plan.apart, l.apart);
        EXPECT_EQ(plan.fromCopy, l.fromCopy);
        if (!l.apart) continue;
        EXPECT_EQ(plan.moving, l.moving);
        EXPECT_EQ(plan.repair, !l.mends.empty());
        ASSERT_EQ(plan.repairBoxes.size(), l.mends.size());
        for (size_t i = 0; i < l.mends.size(); ++i) EXPECT_TRUE(plan.repairBoxes[i].equals(l.mends[i])) << i;
        ASSERT_EQ(plan.overlapBoxes.size(), l.overlaps.size());
        for (size_t i = 0; i < l.overlaps.size(); ++i)
            EXPECT_TRUE(plan.overlapBoxes[i].equals(l.overlaps[i]))
                << plan.overlapBoxes[i].origin.x << "," << plan.overlapBoxes[i].size.width;
    }
    EXPECT_EQ(next, std::size(looks));
    // A new scene: nothing has been still yet, and the copy of still pictures is let go of.
    const CopyPlanner::Plan fresh = planner.plan({entry(box(1, 1, 60, 40)), entry(box(2, 2, 5, 5))}, screen);
    EXPECT_FALSE(fresh.apart);
    EXPECT_EQ(fresh.fromCopy, 0u);
    EXPECT_FALSE(planner.holdsAny());

    // Off: the copy of the whole stack is mended every frame where the character moves.
    CopyPlanner off;
    off.setAboveMoving(false);
    for (int n = 1; n <= 40; ++n) {
        const CopyPlanner::Plan plan = off.plan(frame(n), screen);
        EXPECT_FALSE(plan.apart) << n;
        if (n > 1) {
            EXPECT_TRUE(plan.repair) << n;
            EXPECT_EQ(plan.fromCopy, 5u) << n;
        }
        if (plan.copyAt) off.copied(plan.copyAt);
    }
}

// A picture dragged on top of still ones is drawn over the copy of what lies below it, as
// before: drawing the still ones apart would spare nothing.
TEST(FramePlan, APictureMovingOnTopLeavesTheStackBelowItCopied) {
    using Entry = CopyPlanner::Entry;
    CopyFrames copyFrames;
    auto entry = [&](const Quad& q) { return copyFrames.entry(q); };
    CopyPlanner planner;
    for (int n = 1; n <= 40; ++n) {
        const std::vector<Entry> quads = {entry(kScreen), entry(box(20, 20, 30, 20)),
                                          entry(box(float(n % 40), 10, 8, 8))};
        const CopyPlanner::Plan plan = planner.plan(quads, copyFrames.screen);
        if (plan.copyAt) planner.copied(plan.copyAt);
        EXPECT_FALSE(plan.apart) << n;
        if (n > 2) {
            EXPECT_EQ(plan.fromCopy, 2u) << n;
        }
    }
}

}  // namespace
