// Drawing skeleton nodes with real GL: region attachments land where their bones and the node put
// them, later slots cover earlier ones, slot and node alpha fade them, one page is one draw call.
#include <gtest/gtest.h>

#include "engine/scene/engine.h"
#include "tests/unit/skeleton_fixture.h"

using namespace twig;
using namespace skeleton_test;
using render_test::near;
using render_test::Px;

namespace {

// Four slots on the root: red at x 0, blue half over it at x 8, the turned picture at x 30 and
// a red one that is fully transparent at x -20.
const char* kScene = R"({
"bones": [{"name": "root"}, {"name": "side", "parent": "root", "x": 30}],
"slots": [
  {"name": "a", "bone": "root", "attachment": "red"},
  {"name": "b", "bone": "root", "attachment": "blue"},
  {"name": "c", "bone": "side", "attachment": "turned"},
  {"name": "d", "bone": "root", "attachment": "red", "color": "ffffff00"}
],
"skins": {"default": {
  "a": {"red": {"width": 16, "height": 16}},
  "b": {"blue": {"x": 8, "width": 16, "height": 16}},
  "c": {"turned": {"width": 8, "height": 16}},
  "d": {"red": {"x": -20, "width": 16, "height": 16}}
}},
"animations": {"nod": {"bones": {"side": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 0, "y": 10}]}}}}
})";

const Px kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};
const Px kYellow{255, 255, 0, 255}, kMagenta{255, 0, 255, 255};

class SkeletonDrawTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        files_ = std::make_unique<FixtureFiles>();
        files_->dir.write("scene.json", kScene);
        node_ = SkeletonAnimation::createWithFile("scene.json", "fixture.atlas");
        ASSERT_FALSE(node_->isEmpty());
        node_->setPosition(16, 16);
    }
    void TearDown() override {
        node_ = nullptr;
        files_.reset();
        RenderFixture::TearDown();
    }
    render_test::Image drawn() {
        renderer_.beginFrame();
        node_->visit(renderer_, AffineTransform(), 255);
        renderer_.render();
        return screen();
    }
    std::unique_ptr<FixtureFiles> files_;
    SkeletonAnimation* node_ = nullptr;
};

TEST_F(SkeletonDrawTest, AttachmentsLandInSlotOrderInOneDrawCall) {
    auto img = drawn();
    EXPECT_EQ(renderer_.getDrawCalls(), 1);
    EXPECT_EQ(renderer_.getQuadCount(), 3);  // the transparent slot is skipped
    EXPECT_TRUE(near(img.atGL(12, 16), kRed));
    EXPECT_TRUE(near(img.atGL(20, 16), kBlue));  // b covers a where they overlap
    EXPECT_TRUE(near(img.atGL(28, 16), kBlue));
    EXPECT_TRUE(near(img.atGL(2, 16), kBlack));  // d: alpha 0
    EXPECT_TRUE(near(img.atGL(12, 27), kBlack));
    // The turned region comes out upright: its top half yellow, its bottom half magenta.
    EXPECT_TRUE(near(img.atGL(46, 20), kYellow));
    EXPECT_TRUE(near(img.atGL(46, 11), kMagenta));
}

TEST_F(SkeletonDrawTest, SlotAlphaNodeOpacityAndColourTint) {
    struct Case {
        const char* what;
        float slotAlpha;
        uint8_t opacity;
        Rgb8 tint;
        Px overlap, blueOnly, redOnly;
    } cases[] = {
        {"half-transparent slot", 0.5f, 255, {255, 255, 255}, {128, 0, 128, 255}, {0, 0, 128, 255}, kRed},
        // Each attachment fades on its own: half blue over half red.
        {"half-transparent node",
         1.0f,
         128,
         {255, 255, 255},
         {64, 0, 128, 255},
         {0, 0, 128, 255},
         {128, 0, 0, 255}},
        {"green tint", 1.0f, 255, {0, 255, 255}, kBlue, kBlue, kBlack},
    };
    for (const Case& c : cases) {
        node_->findSlot("b")->color.a = c.slotAlpha;
        node_->setOpacity(c.opacity);
        node_->setColor(c.tint);
        auto img = drawn();
        EXPECT_TRUE(near(img.atGL(20, 16), c.overlap, 3)) << c.what;
        EXPECT_TRUE(near(img.atGL(28, 16), c.blueOnly, 3)) << c.what;
        EXPECT_TRUE(near(img.atGL(12, 16), c.redOnly, 3)) << c.what;
    }
}

TEST_F(SkeletonDrawTest, TheNodeTransformAndTheAnimationMoveTheQuads) {
    node_->setPosition(32, 24);
    node_->setScale(2);
    auto img = drawn();
    EXPECT_TRUE(near(img.atGL(17, 24), kRed));  // a now spans x 16..48
    EXPECT_TRUE(near(img.atGL(14, 24), kBlack));
    EXPECT_TRUE(near(img.atGL(17, 38), kRed));

    node_->setScale(1);
    node_->setPosition(16, 16);
    node_->setAnimation(0, "nod", false);
    node_->update(1.0f);
    img = drawn();
    // The side bone rose 10: the turned picture now spans y 18..34.
    EXPECT_TRUE(near(img.atGL(46, 14), kBlack));
    EXPECT_TRUE(near(img.atGL(46, 21), kMagenta));
    EXPECT_TRUE(near(img.atGL(46, 30), kYellow));
    Rect b = node_->getSkeletonBounds();
    EXPECT_FLOAT_EQ(b.getMinX(), -8);
    EXPECT_FLOAT_EQ(b.getMaxX(), 34);
    EXPECT_FLOAT_EQ(b.getMaxY(), 18);
}

TEST_F(SkeletonDrawTest, AMissingPageLogsOnceAndDrawsNothing) {
    render_test::LogCapture logs;
    std::filesystem::remove(files_->dir.file("fixture.png"));
    PictureCache::getInstance().dropAllTextures();
    auto* n = SkeletonAnimation::createWithFile("scene.json", "fixture.atlas");
    ASSERT_FALSE(n->isEmpty());
    node_ = n;
    node_->setPosition(16, 16);
    for (int i = 0; i < 3; ++i) {
        auto img = drawn();
        EXPECT_TRUE(near(img.atGL(12, 16), kBlack));
    }
    EXPECT_EQ(logs.count("twig"), 1);
}

}  // namespace
