// Frames that start from the copy of the bottom layers the frame before drew: whatever changes
// under the copy (a texture's texels, the clear colour, a quad) must show at once.
#include <functional>

#include "engine/base/ref_ptr.h"
#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

class FrameCopyTest : public RenderFixture {
protected:
    // A frame as the frame loop draws one: a picture (render target texture) under the whole
    // screen and a small quad on top of it.
    RenderStats frame(Texture* under, Rgba8 top = {255, 255, 255, 255}) {
        renderer_.beginFrame(false);
        addQuad(under, makeQuad(0, 0, kW, kH, {255, 255, 255, 255}, true), BlendFunc::REPLACE);
        addQuad(nullptr, makeQuad(4, 4, 8, 8, top));
        renderer_.renderFrame();
        return renderer_.getStats();
    }

    RenderTarget* filled(RgbaF c) {
        RenderTarget* rt = RenderTarget::create(kW, kH);
        rt->beginWithClear(renderer_, c);
        rt->end(renderer_);
        renderer_.render();
        return rt;
    }

    // Draws frames until one starts from the copy.
    void settle(Texture* under) {
        for (int i = 0; i < 3; ++i) frame(under);
        ASSERT_GT(frame(under).quadsFromCopy, 0) << "the bottom layer comes from the copy";
    }
};

TEST_F(FrameCopyTest, SteadyFramesStartFromTheCopyAndDrawOnlyWhatIsOnTop) {
    for (const bool repairs : {true, false}) {
        SCOPED_TRACE(repairs ? "copy repairs on" : "copy repairs off");
        renderer_.setCopyRepairs(repairs);
        RefPtr<RenderTarget> red(filled({1, 0, 0, 1}));
        renderer_.beginFrame();
        const RenderStats first = frame(red->getTexture());
        EXPECT_EQ(first.quadsFromCopy, 0);
        settle(red->getTexture());
        // The copy holds the top quad too until it changes: that frame mends the copy where the
        // top quad was (the bottom alone drawn again there), or without repairs is drawn whole
        // and the bottom alone is copied.
        const RenderStats changed = frame(red->getTexture(), {0, 255, 0, 255});
        EXPECT_EQ(changed.quadsFromCopy, repairs ? 1 : 0);
        EXPECT_EQ(changed.copyRepairs, repairs ? 1 : 0);
        EXPECT_TRUE(near(screen().atGL(6, 6), {0, 255, 0, 255}));
        const RenderStats steady = frame(red->getTexture(), {0, 0, 255, 255});
        EXPECT_EQ(steady.quadsFromCopy, 1);
        EXPECT_EQ(steady.copyRepairs, 0);
        EXPECT_EQ(steady.drawCalls, 1) << "only the quad on top is drawn";
        Image img = screen();
        EXPECT_TRUE(near(img.atGL(30, 30), {255, 0, 0, 255}));
        EXPECT_TRUE(near(img.atGL(6, 6), {0, 0, 255, 255})) << "the quad on top changed colour and shows it";
    }
    renderer_.setCopyRepairs(true);
}

// Each change is made after the copy has settled; the next frame must show it.
struct Change {
    const char* name;
    std::function<void(FrameCopyTest&, RenderTarget* under, Renderer& r)> make;
    Px want;  // at (30, 30)
};

TEST_F(FrameCopyTest, WhatChangesUnderTheCopyShowsInTheNextFrame) {
    const Change changes[] = {
        {"the texture drawn into",
         [](FrameCopyTest&, RenderTarget* under, Renderer& r) {
             under->beginWithClear(r, {0, 0, 1, 1});
             under->end(r);
             r.render();
         },
         {0, 0, 255, 255}},
        {"the texture's sampling",
         [](FrameCopyTest&, RenderTarget* under, Renderer&) { under->sampleNearest(); },
         {255, 0, 0, 255}},
        {"frame copies turned off and on",
         [](FrameCopyTest&, RenderTarget*, Renderer& r) {
             r.setFrameCopies(false);
             r.setFrameCopies(true);
         },
         {255, 0, 0, 255}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        RefPtr<RenderTarget> under(filled({1, 0, 0, 1}));
        settle(under->getTexture());
        c.make(*this, under.get(), renderer_);
        const RenderStats next = frame(under->getTexture());
        EXPECT_EQ(next.quadsFromCopy, 0) << "the copy no longer holds what is queued";
        EXPECT_TRUE(near(screen().atGL(30, 30), c.want));
    }
}

TEST_F(FrameCopyTest, AClearColourShowingBesideTheBottomLayersIsPartOfTheCopy) {
    // A bottom quad that leaves a strip of the clear colour.
    auto draw = [&] {
        renderer_.beginFrame(false);
        addQuad(nullptr, makeQuad(0, 0, kW - 8, kH, {255, 0, 0, 255}), BlendFunc::REPLACE);
        renderer_.renderFrame();
        return renderer_.getStats();
    };
    renderer_.setClearColor({0, 0, 1, 1});
    for (int i = 0; i < 3; ++i) draw();
    ASSERT_GT(draw().quadsFromCopy, 0);
    EXPECT_TRUE(near(screen().atGL(kW - 2, 10), {0, 0, 255, 255}));
    renderer_.setClearColor({0, 1, 0, 1});
    EXPECT_EQ(draw().quadsFromCopy, 0);
    EXPECT_TRUE(near(screen().atGL(kW - 2, 10), {0, 255, 0, 255}));
    EXPECT_TRUE(near(screen().atGL(10, 10), {255, 0, 0, 255}));
}

TEST_F(FrameCopyTest, AnOpaqueQuadOnTopDoesNotLeaveAHoleInTheCopy) {
    // An opaque quad on top hides the whole of a small one under it while the copy is made;
    // when it moves away, the small one must be in the copy. (Without repairs, the frame where
    // the top quad first moves copies the bottom alone.)
    renderer_.setCopyRepairs(false);
    auto draw = [&](float x) {
        renderer_.beginFrame(false);
        addQuad(nullptr, makeQuad(8, 12, 16, 16, {255, 0, 0, 255}), BlendFunc::REPLACE);
        addQuad(nullptr, makeQuad(x, 8, 40, 32, {0, 255, 0, 255}), BlendFunc::REPLACE);
        renderer_.renderFrame();
        return renderer_.getStats();
    };
    for (int i = 0; i < 3; ++i) draw(0);
    EXPECT_GT(draw(2).screenCopies, 0) << "the red quad alone is copied";
    EXPECT_GT(draw(30).quadsFromCopy, 0);
    Image img = screen();
    EXPECT_TRUE(near(img.atGL(16, 20), {255, 0, 0, 255}))
        << "where the top quad stood while the copy was made";
    EXPECT_TRUE(near(img.atGL(40, 20), {0, 255, 0, 255}));
    renderer_.setCopyRepairs(true);
}

TEST_F(FrameCopyTest, AChangeWhollyUnderAnOpaqueQuadShowsOnceTheQuadGoes) {
    // A small picture under a big opaque quad changes colour and place there; then the big quad
    // goes. Nothing of the change shows until then, and then all of it, with nothing left of the
    // picture where it was.
    auto draw = [&](Rgba8 small, float x, bool covered) {
        renderer_.beginFrame(false);
        addQuad(nullptr, makeQuad(0, 0, kW, kH, {255, 0, 0, 255}), BlendFunc::REPLACE);
        addQuad(nullptr, makeQuad(x, 12, 8, 8, small));
        if (covered) addQuad(nullptr, makeQuad(4, 4, 40, 30, {0, 0, 255, 255}), BlendFunc::REPLACE);
        renderer_.renderFrame();
        return renderer_.getStats();
    };
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "hidden changes kept" : "hidden changes counted");
        renderer_.setHiddenChanges(kept);
        renderer_.setFrameCopies(false);
        renderer_.setFrameCopies(true);
        for (int i = 0; i < 3; ++i) draw({0, 255, 0, 255}, 10, true);
        const RenderStats changed = draw({255, 255, 0, 255}, 14, true);
        EXPECT_EQ(changed.quadsFromCopy, 3);
        EXPECT_EQ(changed.hiddenChanges, kept ? 1 : 0);
        EXPECT_EQ(changed.copyRepairs, kept ? 0 : 1) << "counted, the change mends the copy";
        EXPECT_TRUE(near(screen().atGL(16, 15), {0, 0, 255, 255}));
        const RenderStats gone = draw({255, 255, 0, 255}, 14, false);
        EXPECT_GT(gone.copyRepairs, 0) << "mended where the big quad was";
        Image img = screen();
        EXPECT_TRUE(near(img.atGL(11, 15), {255, 0, 0, 255})) << "where the picture was before the change";
        EXPECT_TRUE(near(img.atGL(20, 15), {255, 255, 0, 255})) << "the picture as it is now";
        EXPECT_TRUE(near(img.atGL(40, 30), {255, 0, 0, 255}));
    }
    renderer_.setHiddenChanges(true);
}

TEST_F(FrameCopyTest, PlainRenderingAndCustomCommandsDrawEveryFrameWhole) {
    RefPtr<RenderTarget> red(filled({1, 0, 0, 1}));
    renderer_.setSavingWork(false);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frame(red->getTexture()).quadsFromCopy, 0);
    renderer_.setSavingWork(true);
    // A custom command first may draw anything: nothing after it is copied.
    for (int i = 0; i < 4; ++i) {
        renderer_.beginFrame(false);
        renderer_.addCustom([] {});
        addQuad(red->getTexture(), makeQuad(0, 0, kW, kH, {255, 255, 255, 255}, true), BlendFunc::REPLACE);
        renderer_.renderFrame();
        EXPECT_EQ(renderer_.getStats().quadsFromCopy, 0);
        EXPECT_EQ(renderer_.getStats().screenCopies, 0);
    }
}

}  // namespace
