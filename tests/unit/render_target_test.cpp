// Render targets: what is queued between begin and end lands in the target, targets nest, and
// the screen's framebuffer, viewport and projection come back afterwards, in a frame and outside.
#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

class RenderTargetTest : public RenderFixture {
protected:
    // The target's pixels, bottom row first (premultiplied, as stored).
    static Image readTarget(RenderTarget* t) {
        GLint prev = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
        glBindFramebuffer(GL_FRAMEBUFFER, t->getFramebuffer());
        Image img = readBound(0, 0, t->getWidth(), t->getHeight());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev));
        return img;
    }
    static GLint boundFramebuffer() {
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        return fbo;
    }
};

TEST_F(RenderTargetTest, ContentsReadBackInsideTheQueue) {
    RenderTarget* rt = RenderTarget::create(32, 16);
    ASSERT_NE(rt, nullptr);
    ASSERT_NE(rt->getTexture(), nullptr);
    EXPECT_EQ(rt->getTexture()->getPixelsWide(), 32);
    EXPECT_EQ(rt->getTexture()->getPixelsHigh(), 16);

    Image inside;
    rt->beginWithClear(renderer_, {0, 0, 1, 1});
    // Points inside a target are its pixels: this covers its bottom-left 8 x 4.
    addQuad(nullptr, makeQuad(0, 0, 8, 4, {255, 0, 0, 255}));
    // Read back the way the collision test does: a custom command queued behind the drawing.
    renderer_.addCustom([&] { inside = readBound(0, 0, 32, 16); });
    rt->end(renderer_);
    renderer_.render();

    ASSERT_EQ(inside.width, 32);
    EXPECT_TRUE(near(inside.at(0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(near(inside.at(7, 3), {255, 0, 0, 255}));
    EXPECT_TRUE(near(inside.at(8, 0), {0, 0, 255, 255}));
    EXPECT_TRUE(near(inside.at(0, 4), {0, 0, 255, 255}));
    EXPECT_TRUE(near(inside.at(31, 15), {0, 0, 255, 255}));

    // The screen saw none of it and is the target again.
    EXPECT_TRUE(near(screen().atGL(2, 2), {0, 0, 0, 255}));
    EXPECT_EQ(boundFramebuffer(), GLint(view_->getDefaultFramebuffer()));
    EXPECT_EQ(renderer_.getProjectionSize(), Size(kW, kH));
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], kW);
    EXPECT_EQ(vp[3], kH);
}

TEST_F(RenderTargetTest, NestedTargetThenScreen) {
    RenderTarget* outer = RenderTarget::create(32, 32);
    RenderTarget* inner = RenderTarget::create(8, 8);
    ASSERT_TRUE(outer && inner);

    outer->beginWithClear(renderer_, {0, 1, 0, 1});
    addQuad(nullptr, makeQuad(0, 0, 16, 16, {255, 0, 0, 255}));
    inner->beginWithClear(renderer_, {0, 0, 1, 1});
    addQuad(nullptr, makeQuad(0, 0, 4, 4, {255, 255, 255, 255}));
    inner->end(renderer_);
    // Back in the outer target with its own viewport and projection: the top-right quarter.
    addQuad(nullptr, makeQuad(16, 16, 16, 16, {255, 255, 0, 255}));
    outer->end(renderer_);
    // Back on the screen: the outer target's picture, upright (its rows are stored bottom-up),
    // and a marker in the screen's top-right corner.
    addQuad(outer->getTexture(), makeQuad(0, 0, 32, 32, {255, 255, 255, 255}, true));
    addQuad(nullptr, makeQuad(kW - 4, kH - 4, 4, 4, {255, 0, 255, 255}));
    renderer_.render();

    Image in = readTarget(inner);
    EXPECT_TRUE(near(in.at(0, 0), {255, 255, 255, 255}));
    EXPECT_TRUE(near(in.at(3, 3), {255, 255, 255, 255}));
    EXPECT_TRUE(near(in.at(4, 4), {0, 0, 255, 255}));
    EXPECT_TRUE(near(in.at(7, 7), {0, 0, 255, 255}));

    Image out = readTarget(outer);
    EXPECT_TRUE(near(out.at(0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(near(out.at(15, 15), {255, 0, 0, 255}));
    EXPECT_TRUE(near(out.at(16, 16), {255, 255, 0, 255}));
    EXPECT_TRUE(near(out.at(31, 31), {255, 255, 0, 255}));
    EXPECT_TRUE(near(out.at(31, 0), {0, 255, 0, 255}));
    EXPECT_TRUE(near(out.at(0, 31), {0, 255, 0, 255}));

    Image shot = screen();
    EXPECT_TRUE(near(shot.atGL(1, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(near(shot.atGL(30, 30), {255, 255, 0, 255}));
    EXPECT_TRUE(near(shot.atGL(30, 1), {0, 255, 0, 255}));
    EXPECT_TRUE(near(shot.atGL(40, 10), {0, 0, 0, 255}));
    EXPECT_TRUE(near(shot.atGL(kW - 1, kH - 1), {255, 0, 255, 255}));
    EXPECT_TRUE(near(shot.atGL(kW - 5, kH - 1), {0, 0, 0, 255}));
}

TEST_F(RenderTargetTest, OffScreenPassBetweenFramesLeavesTheScreenAsItWas) {
    renderer_.setClearColor({0, 0, 1, 1});
    renderer_.beginFrame();
    addQuad(nullptr, makeQuad(0, 0, 10, 10, {255, 0, 0, 255}));
    renderer_.render();
    Image before = screen();

    // Game code in a touch handler: a pass of its own, run at once.
    RenderTarget* rt = RenderTarget::create(kW, kH);
    ASSERT_NE(rt, nullptr);
    Image inside;
    rt->beginWithClear(renderer_, {0, 0, 0, 0});
    addQuad(nullptr, makeQuad(0, 0, kW, kH, {0, 255, 0, 255}));
    renderer_.addCustom([&] { inside = readBound(0, 0, 1, 1); });
    rt->end(renderer_);
    renderer_.render();

    EXPECT_TRUE(near(inside.at(0, 0), {0, 255, 0, 255}));
    EXPECT_EQ(screen().rgba, before.rgba);
    EXPECT_EQ(boundFramebuffer(), GLint(view_->getDefaultFramebuffer()));
    // Drawing goes on where it left off, on the screen at the screen's scale.
    addQuad(nullptr, makeQuad(kW - 10, kH - 10, 10, 10, {255, 255, 255, 255}));
    renderer_.render();
    Image after = screen();
    EXPECT_TRUE(near(after.atGL(kW - 1, kH - 1), {255, 255, 255, 255}));
    EXPECT_TRUE(near(after.atGL(kW - 11, kH - 11), {0, 0, 255, 255}));
    EXPECT_TRUE(near(after.atGL(1, 1), {255, 0, 0, 255}));
}

TEST_F(RenderTargetTest, ClearWritesEveryChannelUnderAColourMask) {
    // The single-point collision test masks green and blue for a whole pass; a target cleared
    // inside that pass must not keep green or blue from the pass before.
    RenderTarget* rt = RenderTarget::create(16, 16);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(renderer_, {1, 1, 1, 1});
    rt->end(renderer_);
    renderer_.render();

    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
    rt->beginWithClear(renderer_, {0, 0, 0, 0});
    addQuad(nullptr, makeQuad(0, 0, 8, 16, {255, 255, 255, 255}));
    rt->end(renderer_);
    renderer_.render();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    Image img = readTarget(rt);
    EXPECT_TRUE(near(img.at(2, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(near(img.at(12, 2), {0, 0, 0, 0}));
}

TEST_F(RenderTargetTest, BeginWithoutClearKeepsContents) {
    RenderTarget* rt = RenderTarget::create(16, 16);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(renderer_, {0, 0, 1, 1});
    addQuad(nullptr, makeQuad(0, 0, 8, 8, {255, 0, 0, 255}));
    rt->end(renderer_);
    rt->begin(renderer_);
    addQuad(nullptr, makeQuad(8, 8, 8, 8, {0, 255, 0, 255}));
    rt->end(renderer_);
    renderer_.render();
    Image img = readTarget(rt);
    EXPECT_TRUE(near(img.at(1, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(near(img.at(14, 14), {0, 255, 0, 255}));
    EXPECT_TRUE(near(img.at(14, 1), {0, 0, 255, 255}));
}

TEST_F(RenderTargetTest, TargetOutlivesItsLastReferenceUntilTheQueueRan) {
    RenderTarget* rt = RenderTarget::create(8, 8);
    ASSERT_NE(rt, nullptr);
    Image inside;
    rt->beginWithClear(renderer_, {1, 0, 0, 1});
    renderer_.addCustom([&] { inside = readBound(0, 0, 1, 1); });
    rt->end(renderer_);
    // Nothing but the queue holds it once the frame ends.
    Ref::drainDeferred();
    renderer_.render();
    EXPECT_TRUE(near(inside.at(0, 0), {255, 0, 0, 255}));
    Ref::drainDeferred();
    EXPECT_EQ(Ref::pendingCount(), 0u);
}

TEST_F(RenderTargetTest, ImpossibleSizesGiveNullAndALogLine) {
    for (auto [w, h] : {std::pair{0, 16}, {16, -1}, {1 << 20, 4}}) {
        LogCapture logs;
        EXPECT_EQ(RenderTarget::create(w, h), nullptr) << w << "x" << h;
        EXPECT_GE(logs.count("twig"), 1) << w << "x" << h;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace
