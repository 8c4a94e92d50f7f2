// The savings' switches as a host writes them, and the digest that tells a frame the screen
// already shows: every part of a quad that decides its pixels changes it, and nothing else does.
#include "engine/render/render_options.h"

#include <functional>

#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

// error is the exact text fromText leaves in its second argument: the entries it did not accept,
// joined by a comma and a space, or nothing when it accepted the whole text.
struct OptionsCase {
    const char* text;
    RenderOptions want;
    const char* error;
};

// Sets eight switches by position. hiddenChanges is not among them and keeps its default, so the
// hidden=0 row builds its value by hand. Reaching a late parameter means spelling out those before
// it, as the spread=0 row does.
RenderOptions with(bool saving, bool copies, bool direct, bool keep, bool repair = true, bool under = true,
                   bool above = true, bool spread = true) {
    RenderOptions o;
    o.twoTickFrames = spread;
    o.underCopies = under;
    o.copyAboveMoving = above;
    o.savingWork = saving;
    o.frameCopies = copies;
    o.directToWindow = direct;
    o.keepUnchangedFrames = keep;
    o.copyRepairs = repair;
    return o;
}

TEST(RenderOptions, TextTurnsEachSavingOnOrOff) {
    // A later entry wins over an earlier one, so saving=0,saving=1 ends on. A bare name is
    // accepted and leaves its switch on, and empty entries between commas are skipped without an
    // error. An entry that is not understood changes nothing and stops nothing: after direct=2 and
    // fast=1 the keep=0 still applies.
    const OptionsCase cases[] = {
        {"", with(true, true, true, true), ""},
        {"direct=0", with(true, true, false, true), ""},
        {"keep=0,copies=0", with(true, false, true, false), ""},
        {"saving=0,saving=1", with(true, true, true, true), ""},
        {"direct", with(true, true, true, true), ""},
        {"direct=2,fast=1,keep=0", with(true, true, true, false), "direct=2, fast=1"},
        {",,copies=0,", with(true, false, true, true), ""},
        {"repair=0,keep=0", with(true, true, true, false, false), ""},
        {"under=0", with(true, true, true, true, true, false), ""},
        {"under=1,under=0,repair=0", with(true, true, true, true, false, false), ""},
        {"hidden=0",
         [] {
             RenderOptions o;
             o.hiddenChanges = false;
             return o;
         }(),
         ""},
        {"above=0", with(true, true, true, true, true, true, false), ""},
        {"spread=0,keep=0", with(true, true, true, false, true, true, true, false), ""},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new string for each row keeps the message of the direct=2 row out of the rows after
        // it.
        std::string error;
        EXPECT_EQ(RenderOptions::fromText(c.text, &error), c.want);
        EXPECT_EQ(error, c.error);
    }
}

class RenderDigest : public RenderFixture {};

TEST_F(RenderDigest, ChangesWithEveryPartOfAQuadThatDecidesItsPixels) {
    Texture* red = retained(solidTexture({255, 0, 0, 255}));
    Texture* blue = retained(solidTexture({0, 0, 255, 255}));
    // Builds the same quad each time, lets change alter the quad, its texture or its blend, and
    // returns the digest of a queue holding that one command. The clear() before returning
    // matters: without it the next digest would cover the earlier quads too, and even an unchanged
    // quad would differ from base.
    auto queue = [&](const std::function<void(Quad&, Texture*&, BlendFunc&)>& change) {
        Quad q = makeQuad(4, 4, 20, 10);
        Texture* t = red;
        BlendFunc b = BlendFunc::ALPHA_PREMULTIPLIED;
        change(q, t, b);
        renderer_.addQuads(t, nullptr, b, &q, 1);
        uint64_t d = 0;
        EXPECT_TRUE(renderer_.queueDigest(d));
        renderer_.clear();
        return d;
    };
    const uint64_t base = queue([](Quad&, Texture*&, BlendFunc&) {});
    EXPECT_EQ(queue([](Quad&, Texture*&, BlendFunc&) {}), base) << "the same queue, the same digest";
    // Each row departs from base in one respect, so a digest equal to base points at the part that
    // was left out.
    const struct {
        const char* name;
        std::function<void(Quad&, Texture*&, BlendFunc&)> change;
    } changes[] = {
        {"a corner a hundredth of a point over", [](Quad& q, Texture*&, BlendFunc&) { q.tr.x += 0.01f; }},
        {"one vertex a shade fainter", [](Quad& q, Texture*&, BlendFunc&) { q.bl.a = 254; }},
        {"another texture", [&](Quad&, Texture*& t, BlendFunc&) { t = blue; }},
        {"another blend", [](Quad&, Texture*&, BlendFunc& b) { b = BlendFunc::ADDITIVE; }},
        {"a texture coordinate", [](Quad& q, Texture*&, BlendFunc&) { q.tl.v = 0.5f; }},
    };
    for (const auto& c : changes) EXPECT_NE(queue(c.change), base) << c.name;
    // The same texture with new contents.
    red->markChanged();
    // Quad, texture pointer and blend are those of base again, so only markChanged() can move the
    // digest. It has to come after the loop: the rows draw with red too, and would differ from
    // base whatever their own change did.
    EXPECT_NE(queue([](Quad&, Texture*&, BlendFunc&) {}), base) << "a texture drawn into since";
    safeRelease(red);
    safeRelease(blue);
}

TEST_F(RenderDigest, ACustomCommandHasNoneAndWhatIsDroppedIsNotDrawn) {
    Texture* red = retained(solidTexture({255, 0, 0, 255}));
    const Quad q = makeQuad(0, 0, 10, 10);
    renderer_.addQuads(red, nullptr, BlendFunc::REPLACE, &q, 1);
    uint64_t before = 0, after = 0;
    ASSERT_TRUE(renderer_.queueDigest(before));
    // The count of queued commands is also the index the next one gets: the custom command lands
    // at mark, and mark + 1 starts just past it.
    const size_t mark = renderer_.queuedCommands();
    renderer_.addCustom([] {});
    uint64_t d = 0;
    EXPECT_FALSE(renderer_.queueDigest(d)) << "a custom command may draw anything";
    EXPECT_TRUE(renderer_.queueDigest(d, mark + 1)) << "what comes after it has one";
    // Covers the whole screen in red, so that if it outlived the drop the pixel at 30, 20 would be
    // red.
    const Quad cover = makeQuad(0, 0, kW, kH);
    renderer_.addQuads(red, nullptr, BlendFunc::REPLACE, &cover, 1);
    // Takes away both the custom command and the cover, leaving the first quad alone in the queue.
    renderer_.dropQueuedFrom(mark);
    ASSERT_TRUE(renderer_.queueDigest(after));
    EXPECT_EQ(after, before) << "the queue is as it was at the mark";
    renderer_.render();
    Image img = screen();
    // Quads count y up from the bottom and image rows count down from the top, so a quad at y 0 to
    // 10 is found at row kH - 5.
    EXPECT_TRUE(near(img.at(5, kH - 5), Px{255, 0, 0, 255}));
    EXPECT_TRUE(near(img.at(30, 20), Px{0, 0, 0, 255})) << "the dropped cover was not drawn";
    safeRelease(red);
}

}  // namespace
