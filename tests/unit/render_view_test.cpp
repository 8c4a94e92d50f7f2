// The platform views: headless EGL surfaceless views of any size, sharing one context, and a
// window view that fails cleanly where SDL has no GL.
#include <cstdlib>

#include "engine/platform/sdl_view.h"
#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

// The view is checked from both sides: what it reports about itself, and what GL says about its
// framebuffer. Then a renderer draws into it and the pixels are read back.
TEST(RenderView, HeadlessViewRendersIntoAFramebufferOfTheFrameSize) {
    PlatformView* view = createHeadlessView("headless", Size(40, 24));
    ASSERT_NE(view, nullptr);
    view->retain();
    EXPECT_TRUE(view->isHeadless());
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(view->getFrameSize(), Size(40, 24));
    EXPECT_EQ(view->getViewName(), "headless");
    ASSERT_NE(view->getDefaultFramebuffer(), 0u);

    view->makeCurrent();
    // The status and bit-depth queries below answer for whichever framebuffer is bound, so the
    // view's own has to be bound first.
    glBindFramebuffer(GL_FRAMEBUFFER, view->getDefaultFramebuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    GLint r = 0, a = 0, depth = 0, stencil = 0;
    glGetIntegerv(GL_RED_BITS, &r);
    glGetIntegerv(GL_ALPHA_BITS, &a);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(r, 8);
    EXPECT_EQ(a, 8);
    // Colour only: nothing in the 2D runtime tests depth or stencil, and without them the
    // rasteriser skips what an opaque quad hides and fills flat quads on its fast path.
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(stencil, 0);

    {
        // The inner scope destroys the renderer while the view is still held.
        Renderer renderer;
        renderer.setDefaultFramebuffer(view->getDefaultFramebuffer(), 40, 24);
        renderer.setProjectionSize(Size(40, 24));
        renderer.setClearColor({1, 0.5f, 0, 1});
        // No quads and no render(): the colour read back comes from the clear in beginFrame alone.
        renderer.beginFrame();
        // Reading comes after the swap, so the picture has to survive it.
        view->swapBuffers();
        Image shot;
        ASSERT_TRUE(renderer.readScreenPixels(shot.rgba, shot.width, shot.height));
        EXPECT_EQ(shot.width, 40);
        EXPECT_EQ(shot.height, 24);
        // The last column and row of 40x24, so the clear must reach the far corner. Green 0.5 is
        // 127.5 of 255 and may land on 127 or 128.
        EXPECT_TRUE(near(shot.at(39, 23), {255, 128, 0, 255}, 1));
    }
    safeRelease(view);
    Ref::drainDeferred();
}

TEST(RenderView, TexturesOutliveTheViewTheyWereMadeUnder) {
    // The game driver makes a view per test while caches live for the whole process.
    PlatformView* first = createHeadlessView("first", Size(16, 16));
    ASSERT_NE(first, nullptr);
    first->retain();
    // This texture and the cached program below are made before the second view exists, then used
    // to draw after the first is released.
    Texture* tex = solidTexture({0, 0, 255, 255});
    tex->retain();
    Program* ptc = ProgramCache::getInstance().positionTextureColor();
    ASSERT_NE(ptc, nullptr);
    safeRelease(first);
    // Drained here so that the first view's release is carried through before the second is made,
    // not left waiting behind it.
    Ref::drainDeferred();

    PlatformView* second = createHeadlessView("second", Size(24, 8));
    ASSERT_NE(second, nullptr);
    second->retain();
    {
        Renderer renderer;
        renderer.setDefaultFramebuffer(second->getDefaultFramebuffer(), 24, 8);
        renderer.setProjectionSize(Size(24, 8));
        renderer.beginFrame();
        // The quad covers the whole 24x8 frame, so the centre pixel must be the texture's blue
        // whatever the clear colour is.
        Quad q = makeQuad(0, 0, 24, 8);
        renderer.addQuads(tex, ptc, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
        renderer.render();
        Image shot;
        ASSERT_TRUE(renderer.readScreenPixels(shot.rgba, shot.width, shot.height));
        EXPECT_TRUE(near(shot.at(12, 4), {0, 0, 255, 255}));
    }
    // The texture and the cached programs go while the second view is still held, because deleting
    // GL objects needs a current context.
    tex->release();
    ProgramCache::getInstance().clear();
    safeRelease(second);
    Ref::drainDeferred();
    // GL holds an error until it is asked for, so one query at the end also catches errors from
    // earlier calls.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(RenderView, TwoHeadlessViewsKeepTheirOwnPictures) {
    PlatformView* a = createHeadlessView("a", Size(8, 8));
    PlatformView* b = createHeadlessView("b", Size(8, 8));
    ASSERT_TRUE(a && b);
    a->retain();
    b->retain();
    EXPECT_NE(a->getDefaultFramebuffer(), b->getDefaultFramebuffer());
    Renderer ra, rb;
    ra.setDefaultFramebuffer(a->getDefaultFramebuffer(), 8, 8);
    rb.setDefaultFramebuffer(b->getDefaultFramebuffer(), 8, 8);
    ra.setClearColor({1, 0, 0, 1});
    rb.setClearColor({0, 1, 0, 1});
    // Both are cleared before either is read: if the views shared a framebuffer, the green clear
    // would overwrite the red and the first check would fail.
    ra.beginFrame();
    rb.beginFrame();
    Image ia, ib;
    ASSERT_TRUE(ra.readScreenPixels(ia.rgba, ia.width, ia.height));
    ASSERT_TRUE(rb.readScreenPixels(ib.rgba, ib.width, ib.height));
    EXPECT_TRUE(near(ia.at(4, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(near(ib.at(4, 4), {0, 255, 0, 255}));
    safeRelease(a);
    safeRelease(b);
    Ref::drainDeferred();
}

TEST(RenderView, ImpossibleHeadlessFrameGivesNullAndALogLine) {
    // An empty side, a negative side and one far too long.
    for (Size s : {Size(0, 10), Size(10, -3), Size(1e6f, 10)}) {
        // A fresh capture for each size, so the count of 1 is per refusal.
        LogCapture logs;
        EXPECT_EQ(createHeadlessView("bad", s), nullptr) << s.width << "x" << s.height;
        EXPECT_EQ(logs.count("twig"), 1) << s.width << "x" << s.height;
    }
    // A refused view must leave nothing queued for deferred release.
    EXPECT_EQ(Ref::pendingCount(), 0u);
}

TEST(RenderView, WindowWithoutAWindowSystemGivesNullAndALogLine) {
    // SDL's dummy video driver has no GL: the desktop program then reports and stops.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    LogCapture logs;
    // SDL reads the driver name from the environment when its video starts, so the variable is set
    // before this call.
    EXPECT_EQ(createWindowView("window", Size(320, 200)), nullptr);
    EXPECT_EQ(logs.count("twig", "window"), 1);
    EXPECT_EQ(Ref::pendingCount(), 0u);
}

}  // namespace
