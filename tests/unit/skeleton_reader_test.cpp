// Reading atlases and skeleton files: what the hand-written fixture says must come out as
// bones in the right world places, slots with their colours, attachments with the right corners
// and texture coordinates, and timelines that interpolate as their curves say.
#include <gtest/gtest.h>

#include "tests/unit/skeleton_fixture.h"

using namespace twig;
using namespace skeleton_test;

namespace {

// Each test loads the shared fixture, or a short atlas text, and compares the parsed result with
// numbers worked out by hand. Tests that read files make a FixtureFiles first, because its
// constructor writes the files and puts their directory on the search path, and it has to live
// until loading is done. SkeletonData holds what the file says; a Skeleton built from it holds a
// pose, which applyAnimation changes. Most pose checks build a new Skeleton for each time, so no
// result depends on an earlier one.
constexpr float kEps = 1e-3f;

// A failed load is recorded here with the reader's reason but still returns null, since EXPECT
// does not stop the test. Callers therefore assert on the result before using it.
SkeletonData* loadFixture(const char* json = "fixture.json", float scale = 1) {
    std::string why;
    SkeletonData* d = SkeletonData::createFromFiles(json, "fixture.atlas", scale, &why);
    EXPECT_NE(d, nullptr) << why;
    return d;
}

// Poses a new Skeleton, so the result is the setup rotation plus what the animation adds at t: for
// hip, 90 plus the key's angle. It is the local rotation, not the world one. The animation and
// bone names must exist, as neither lookup is checked.
float rotationAt(SkeletonData* d, const char* anim, float t, const char* bone = "hip") {
    Skeleton sk(d);
    applyAnimation(*d->findAnimation(anim), sk, t);
    return sk.findBone(bone)->rotation;
}

// Every reader test lets go of what it made before the next one runs.
struct DrainAfter : ::testing::Test {
    // The tests never release the raw pointers they get from the create functions; this drain does
    // it, so those pointers are good only until the test body ends.
    void TearDown() override { Ref::drainDeferred(); }
};
// Two empty suites keep atlas and skeleton tests apart by name while sharing the teardown.
struct SkeletonAtlas : DrainAfter {};
struct SkeletonReader : DrainAfter {};

TEST_F(SkeletonAtlas, PagesAndRegionsAsWritten) {
    FixtureFiles files;
    std::string why;
    Atlas* atlas = Atlas::createFromFile("fixture.atlas", &why);
    ASSERT_NE(atlas, nullptr) << why;
    ASSERT_EQ(atlas->getPages().size(), 1u);
    const AtlasPage& page = *atlas->getPages()[0];
    EXPECT_EQ(page.name, "fixture.png");
    EXPECT_EQ(page.path, "fixture.png");  // the resource beside the atlas, read through the file layer
    EXPECT_EQ(page.width, 64);
    EXPECT_EQ(page.height, 32);
    EXPECT_EQ(page.format, "RGBA8888");
    // The atlas line "Linear,Nearest" gives the minifying filter first; two different values show
    // that they are not swapped.
    EXPECT_EQ(page.minFilter, "Linear");
    EXPECT_EQ(page.magFilter, "Nearest");
    EXPECT_EQ(page.repeat, "none");
    ASSERT_EQ(atlas->getRegions().size(), 4u);

    const AtlasRegion* blue = atlas->findRegion("blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->page, &page);
    EXPECT_EQ(blue->x, 16);
    // Texture coordinates are page pixels over page size: 16/64 = 0.25 and (16+16)/64 = 0.5
    // across, 0/32 and 16/32 down, so v grows downwards from the top of the page.
    EXPECT_FLOAT_EQ(blue->u, 0.25f);
    EXPECT_FLOAT_EQ(blue->u2, 0.5f);
    EXPECT_FLOAT_EQ(blue->v, 0.0f);
    EXPECT_FLOAT_EQ(blue->v2, 0.5f);

    const AtlasRegion* trimmed = atlas->findRegion("trimmed");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->width, 8);
    EXPECT_EQ(trimmed->height, 12);
    // The picture's size before trimming stays separate from the packed 8 x 12, because
    // attachments need both to place the cut.
    EXPECT_EQ(trimmed->originalWidth, 16);
    EXPECT_EQ(trimmed->offsetX, 4);
    EXPECT_EQ(trimmed->offsetY, 1);
    EXPECT_EQ(trimmed->index, 3);

    // Stored turned: the page rectangle is 16 wide and 8 high.
    const AtlasRegion* turned = atlas->findRegion("turned");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->rotate);
    // The file gives the upright size, 8 x 16, so width and height must be swapped before
    // dividing. Without the swap the spans would be 8/64 and 16/32 instead of 0.25 and 0.25.
    EXPECT_FLOAT_EQ(turned->u2 - turned->u, 16.0f / 64);
    EXPECT_FLOAT_EQ(turned->v2 - turned->v, 8.0f / 32);
    EXPECT_EQ(atlas->findRegion("green"), nullptr);
}

TEST_F(SkeletonAtlas, NewerSpellingReadsTheSame) {
    std::string why;
    // Here one bounds line carries x, y, width and height, one offsets line carries the offset and
    // then the untrimmed size, and rotate is given in degrees.
    Atlas* atlas = Atlas::createFromText(
        "page.png\n\tsize: 64, 32\n\tfilter: Linear, Linear\n\tpma: true\nsq\n\tbounds: 16, 0, 16, 16\n"
        "cut\n\tbounds: 32, 0, 8, 12\n\toffsets: 4, 1, 16, 16\n\trotate: 90\n",
        "", &why);
    ASSERT_NE(atlas, nullptr) << why;
    EXPECT_TRUE(atlas->getPages()[0]->premultiplied);
    const AtlasRegion* sq = atlas->findRegion("sq");
    ASSERT_NE(sq, nullptr);
    EXPECT_FLOAT_EQ(sq->u, 0.25f);
    EXPECT_FLOAT_EQ(sq->v2, 0.5f);
    // This region has no offsets line, so its untrimmed size falls back to the packed one.
    EXPECT_EQ(sq->originalWidth, 16);
    const AtlasRegion* cut = atlas->findRegion("cut");
    ASSERT_NE(cut, nullptr);
    // A rotate value of 90 means the same as true in the older spelling.
    EXPECT_TRUE(cut->rotate);
    EXPECT_EQ(cut->offsetX, 4);
    EXPECT_EQ(cut->originalHeight, 16);
}

TEST_F(SkeletonAtlas, BrokenAtlasesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"a value before any page", "size: 4,4\n"},
        {"page without size", "p.png\nformat: RGBA8888\nr\n  xy: 0, 0\n  size: 2, 2\n"},
        {"bad size", "p.png\nsize: 4\n"},
        {"bad xy", "p.png\nsize: 4,4\nr\n  xy: a, 0\n"},
        {"odd rotate", "p.png\nsize: 4,4\nr\n  rotate: 45\n"},
        {"region outside its page", "p.png\nsize: 4,4\nr\n  xy: 2, 2\n  size: 4, 4\n"},
        {"negative size", "p.png\nsize: 4,4\nr\n  xy: 0, 0\n  size: -1, 2\n"},
    };
    // Refusal takes two things: a null result and a reason that is not empty. In the case of the
    // region outside its page, 2 + 4 = 6 runs past the page's 4 pixels.
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(Atlas::createFromText(c.text, "", &why), nullptr) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST_F(SkeletonReader, BonesReachTheirWorldPlaces) {
    FixtureFiles files;
    SkeletonData* d = loadFixture();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getVersion(), "3.8.99");
    EXPECT_FLOAT_EQ(d->getHeight(), 200);
    ASSERT_EQ(d->getBones().size(), 4u);
    // A bone's parent is kept as an index into the bone list, not as a pointer.
    EXPECT_EQ(d->findBone("arm")->parent, d->findBoneIndex("hip"));
    EXPECT_FLOAT_EQ(d->findBone("hip")->length, 30);

    // The world transforms are expected to be ready as soon as the Skeleton is built; nothing here
    // asks for an update first.
    Skeleton sk(d);
    Bone* hip = sk.findBone("hip");
    Bone* arm = sk.findBone("arm");
    Bone* fr = sk.findBone("free");
    // hip: at (10, 20), its x axis pointing up.
    EXPECT_NEAR(hip->worldX, 10, kEps);
    EXPECT_NEAR(hip->worldY, 20, kEps);
    EXPECT_NEAR(hip->getWorldRotationX(), 90, kEps);
    // A quarter turn takes (1, 0) to (0, 1), and adding hip's place gives (10, 21).
    Vec2 p = hip->localToWorld({1, 0});
    EXPECT_NEAR(p.x, 10, kEps);
    EXPECT_NEAR(p.y, 21, kEps);
    // arm: 30 along the hip's x axis, upright again, twice as wide.
    EXPECT_NEAR(arm->worldX, 10, kEps);
    EXPECT_NEAR(arm->worldY, 50, kEps);
    EXPECT_NEAR(arm->getWorldRotationX(), 0, kEps);
    // The doubled x scale gives 10 + 2 * 5 = 20, while y is only shifted: 50 + 3 = 53.
    p = arm->localToWorld({5, 3});
    EXPECT_NEAR(p.x, 20, kEps);
    EXPECT_NEAR(p.y, 53, kEps);
    // free: squashed in y.
    p = fr->localToWorld({2, 4});
    // The bone stands at (-40, 5) and halves y: -40 + 2 = -38 and 5 + 4 * 0.5 = 7.
    EXPECT_NEAR(p.x, -38, kEps);
    EXPECT_NEAR(p.y, 7, kEps);
}

TEST_F(SkeletonReader, ScaleGrowsPositionsLengthsAndAttachments) {
    FixtureFiles files;
    SkeletonData* d = loadFixture("fixture.json", 2.0f);
    ASSERT_NE(d, nullptr);
    Skeleton sk(d);
    // Unscaled, arm stands at 20 + 30 = 50. Both the hip's position and the arm's offset are
    // doubled, which gives 100.
    EXPECT_NEAR(sk.findBone("arm")->worldY, 100, kEps);
    EXPECT_FLOAT_EQ(d->findBone("hip")->length, 60);
    const RegionAttachment* blue = d->findAttachment(d->findSlotIndex("front"), "blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_FLOAT_EQ(blue->width, 32);
    EXPECT_FLOAT_EQ(blue->x, 8);
    // Translate keys are lengths too; angles are not.
    applyAnimation(*d->findAnimation("walk"), sk, 1.5f);
    // The setup x of 10 and the key's x of 10 are each doubled before they are added. If only the
    // setup pose were scaled, this would be 30.
    EXPECT_NEAR(sk.findBone("hip")->x, 20 + 20, kEps);
    EXPECT_NEAR(sk.findBone("hip")->rotation, 90 + 90, kEps);
}

TEST_F(SkeletonReader, SlotsKeepDrawOrderColourAndSetupAttachment) {
    FixtureFiles files;
    SkeletonData* d = loadFixture();
    ASSERT_NE(d, nullptr);
    Skeleton sk(d);
    const auto& order = sk.getDrawOrder();
    ASSERT_EQ(order.size(), 4u);
    const char* names[] = {"back", "front", "lid", "spare"};
    // With no draw order change, slots come out in file order, back to front.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(order[i]->data->name, names[i]);
    Slot* front = sk.findSlot("front");
    EXPECT_FLOAT_EQ(front->color.r, 1);
    // The last two hex digits of ffffff80 are alpha: 0x80 is 128 out of 255.
    EXPECT_NEAR(front->color.a, 128 / 255.0f, 1e-6);
    // The slot must point at this Skeleton's own bone, the one that gets posed, so the pointers
    // themselves are compared.
    EXPECT_EQ(front->bone, sk.findBone("arm"));
    ASSERT_NE(front->attachment, nullptr);
    EXPECT_EQ(front->attachment->name, "blue");
    Slot* lid = sk.findSlot("lid");
    EXPECT_FLOAT_EQ(lid->color.g, 0);
    EXPECT_FLOAT_EQ(lid->color.a, 0);
    EXPECT_EQ(sk.findSlot("spare")->attachment, nullptr);
    // Only region attachments are kept; the bounding box is skipped.
    int spare = d->findSlotIndex("spare");
    EXPECT_NE(d->findAttachment(spare, "trim"), nullptr);
    EXPECT_EQ(d->findAttachment(spare, "box"), nullptr);
    EXPECT_TRUE(sk.setAttachment("spare", "turn"));
    EXPECT_EQ(sk.findSlot("spare")->attachment->path, "turned");
    // The box was dropped while reading, so asking for it fails just as an unknown slot does on
    // the next line.
    EXPECT_FALSE(sk.setAttachment("spare", "box"));
    EXPECT_FALSE(sk.setAttachment("nobody", "red"));
}

TEST_F(SkeletonReader, AttachmentCornersAndTextureCoordinates) {
    FixtureFiles files;
    SkeletonData* d = loadFixture();
    ASSERT_NE(d, nullptr);
    // front/blue: 16 x 16 turned 90 degrees about its centre at (4, -2) on the arm bone.
    const RegionAttachment* blue = d->findAttachment(d->findSlotIndex("front"), "blue");
    ASSERT_NE(blue, nullptr);
    // Corner 0 is the bottom-left of the unturned picture and corner 3 its top-right. The turn
    // comes before the shift: (8, -8) + (4, -2) = (12, -10).
    EXPECT_NEAR(blue->corners[0].x, 12, kEps);  // bottom-left (-8, -8) turned to (8, -8)
    EXPECT_NEAR(blue->corners[0].y, -10, kEps);
    EXPECT_NEAR(blue->corners[3].x, -4, kEps);  // top-right (8, 8) turned to (-8, 8)
    EXPECT_NEAR(blue->corners[3].y, 6, kEps);
    // Turning the attachment moves its corners but not its texture coordinates. Corner 0 still
    // takes the region's left and bottom edges, and bottom is the larger v.
    EXPECT_FLOAT_EQ(blue->u[0], 0.25f);
    EXPECT_FLOAT_EQ(blue->v[0], 0.5f);
    EXPECT_FLOAT_EQ(blue->u[3], 0.5f);
    EXPECT_FLOAT_EQ(blue->v[3], 0.0f);
    Skeleton sk(d);
    // The corners are in bone space. Through arm, (12, -10) becomes x = 10 + 2 * 12 = 34 and y =
    // 50 - 10 = 40.
    Vec2 w = sk.findBone("arm")->localToWorld(blue->corners[0]);
    EXPECT_NEAR(w.x, 34, kEps);
    EXPECT_NEAR(w.y, 40, kEps);

    // trim: 32 x 32 shown, of which the packed 8 x 12 pixels cover a part offset by (4, 1) of 16.
    const RegionAttachment* trim = d->findAttachment(d->findSlotIndex("spare"), "trim");
    ASSERT_NE(trim, nullptr);
    // The 16 pixel original is shown at 32, so each pixel counts double. The left edge is -16 + 4
    // * 2 = -8 and the bottom -16 + 1 * 2 = -14; adding 8 * 2 and 12 * 2 gives the far corner (8,
    // 10).
    EXPECT_NEAR(trim->corners[0].x, -8, kEps);
    EXPECT_NEAR(trim->corners[0].y, -14, kEps);
    EXPECT_NEAR(trim->corners[3].x, 8, kEps);
    EXPECT_NEAR(trim->corners[3].y, 10, kEps);

    // turn: the picture's bottom-left lies at the page rectangle's bottom-right, its top-left at
    // the page rectangle's bottom-left.
    const RegionAttachment* turn = d->findAttachment(d->findSlotIndex("spare"), "turn");
    ASSERT_NE(turn, nullptr);
    const AtlasRegion* r = turn->region;
    EXPECT_FLOAT_EQ(turn->u[0], r->u2);
    EXPECT_FLOAT_EQ(turn->v[0], r->v2);
    EXPECT_FLOAT_EQ(turn->u[2], r->u);
    EXPECT_FLOAT_EQ(turn->v[2], r->v2);
    EXPECT_FLOAT_EQ(turn->u[3], r->u);
    EXPECT_FLOAT_EQ(turn->v[3], r->v);
}

TEST_F(SkeletonReader, LinearSteppedAndBeforeTheFirstKey) {
    FixtureFiles files;
    SkeletonData* d = loadFixture();
    ASSERT_NE(d, nullptr);
    const Animation* walk = d->findAnimation("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->getDuration(), 2.0f);  // the scale's last key, the latest of all

    // The expected values are the final local pose. Rotation and translation add to the setup
    // values, while scale multiplies them: at 0.75 s free's y scale is 0.5 * (1 - 0.375 * 0.5). At
    // 5 s, past the last key, the final values hold.
    struct Case {
        float t;
        float rotation, x, y, scaleX, scaleY;
    } cases[] = {
        // rotate: linear 0 -> 90 over 1 s; translate: nothing before 0.5 s, then held (stepped)
        // at (0, 0) until its last key at 1.5 s; scale: linear (1, 1) -> (3, 0.5) over 2 s.
        {0.0f, 90, 10, 20, 1, 0.5f},
        {0.25f, 90 + 22.5f, 10, 20, 1.25f, 0.5f * (1 - 0.125f * 0.5f)},
        {0.75f, 90 + 67.5f, 10, 20, 1.75f, 0.5f * (1 - 0.375f * 0.5f)},
        {1.49f, 180, 10, 20, 2.49f, 0.5f * (1 - 0.745f * 0.5f)},
        {1.5f, 180, 20, 16, 2.5f, 0.5f * (1 - 0.75f * 0.5f)},
        {5.0f, 180, 20, 16, 3, 0.25f},
    };
    for (const Case& c : cases) {
        Skeleton sk(d);
        applyAnimation(*walk, sk, c.t);
        Bone* hip = sk.findBone("hip");
        Bone* fr = sk.findBone("free");
        EXPECT_NEAR(hip->rotation, c.rotation, kEps) << "t=" << c.t;
        EXPECT_NEAR(hip->x, c.x, kEps) << "t=" << c.t;
        EXPECT_NEAR(hip->y, c.y, kEps) << "t=" << c.t;
        EXPECT_NEAR(fr->scaleX, c.scaleX, kEps) << "t=" << c.t;
        EXPECT_NEAR(fr->scaleY, c.scaleY, kEps) << "t=" << c.t;
    }
}

TEST_F(SkeletonReader, SlotColourTimeline) {
    FixtureFiles files;
    SkeletonData* d = loadFixture();
    ASSERT_NE(d, nullptr);
    const Animation* walk = d->findAnimation("walk");
    // Colour keys replace the slot's setup colour instead of combining with it: a quarter of the
    // way from ff000000 to 00ff00ff, red is 0.75 and green and alpha are 0.25. Blue is zero in
    // both keys, so it is not listed.
    struct Case {
        float t, r, g, a;
    } cases[] = {
        {0, 1, 0, 0}, {0.25f, 0.75f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 0, 1, 1}, {3, 0, 1, 1}};
    for (const Case& c : cases) {
        Skeleton sk(d);
        applyAnimation(*walk, sk, c.t);
        const RgbaF& col = sk.findSlot("lid")->color;
        EXPECT_NEAR(col.r, c.r, kEps) << "t=" << c.t;
        EXPECT_NEAR(col.g, c.g, kEps) << "t=" << c.t;
        EXPECT_NEAR(col.a, c.a, kEps) << "t=" << c.t;
    }
}

TEST_F(SkeletonReader, RotationsTakeTheShortWayIn3x) {
    FixtureFiles files;
    SkeletonData* d = loadFixture();
    ASSERT_NE(d, nullptr);
    // 170 -> -170 passes through 180, not through 0.
    EXPECT_NEAR(rotationAt(d, "spin", 0.5f), 90 + 180, kEps);
    EXPECT_NEAR(rotationAt(d, "spin", 0.25f), 90 + 175, kEps);
}

TEST_F(SkeletonReader, TheThreeBezierSpellingsGiveTheSameCurve) {
    FixtureFiles files;
    SkeletonData* d3 = loadFixture();
    SkeletonData* d4 = loadFixture("fixture4.json");
    ASSERT_NE(d3, nullptr);
    ASSERT_NE(d4, nullptr);
    // The longest channel sets the duration: scalex has a key at 2 s, though the others end at 1
    // s.
    EXPECT_FLOAT_EQ(d4->findAnimation("ease4")->getDuration(), 2.0f);
    for (float t : {0.05f, 0.2f, 0.37f, 0.5f, 0.81f, 0.97f}) {
        // The expected curve comes from a separate sampling method, so both sides are approximate
        // and the tolerances below are wider than kEps. The 4.x file gives control values as 10
        // and 90, which are 0.1 and 0.9 of the 100 degree change.
        float want = 90 + 100 * sampledBezier(t, 0.25f, 0.1f, 0.6f, 0.9f, 0, 1);
        EXPECT_NEAR(rotationAt(d3, "ease38", t), want, 0.02f) << "t=" << t;
        EXPECT_NEAR(rotationAt(d3, "ease37", t), want, 0.02f) << "t=" << t;
        EXPECT_NEAR(rotationAt(d4, "ease4", t), want, 0.02f) << "t=" << t;
        // The curve is not the straight line: it starts slow.
        if (t < 0.3f) {
            // This guards against a reader that ignores the curve and interpolates linearly.
            EXPECT_LT(want - 90, t * 100);
        }
        // A translate channel with its own curve follows the same shape scaled to 10.
        Skeleton sk(d4);
        applyAnimation(*d4->findAnimation("ease4"), sk, t);
        // Its control values 1 and 9 are 0.1 and 0.9 of a change of 10, so the rise is a tenth of
        // the rotation's. The x keys are both 0, so x must stay at its setup value.
        EXPECT_NEAR(sk.findBone("hip")->y, 20 + (want - 90) / 10, 0.01f) << "t=" << t;
        EXPECT_NEAR(sk.findBone("hip")->x, 10, kEps);
    }
}

TEST_F(SkeletonReader, NewerSlotAndSingleAxisTimelines) {
    FixtureFiles files;
    SkeletonData* d = loadFixture("fixture4.json");
    ASSERT_NE(d, nullptr);
    const Animation* a = d->findAnimation("ease4");
    Skeleton sk(d);
    applyAnimation(*a, sk, 0.5f);
    // A reference into the pose, so the checks after the second applyAnimation read the new colour
    // through it.
    const RgbaF& c = sk.findSlot("back")->color;
    EXPECT_NEAR(c.a, 0.5f, kEps);  // alpha: linear 1 -> 0
    EXPECT_NEAR(c.r, 1.0f, kEps);  // rgb: stepped, so still white
    // The first key has no time and counts as time 0. A quarter of the way from 1 to 2 is 1.25,
    // and y keeps its setup scale.
    EXPECT_NEAR(sk.findBone("hip")->scaleX, 1.25f, kEps);
    EXPECT_NEAR(sk.findBone("hip")->scaleY, 1.0f, kEps);
    applyAnimation(*a, sk, 1.0f);
    // A stepped key gives way exactly at the time of the next key, not after it.
    EXPECT_NEAR(c.r, 0.0f, kEps);
    EXPECT_NEAR(c.a, 0.0f, kEps);
}

TEST_F(SkeletonReader, AttachmentTimelineSwitchesPictures) {
    FixtureFiles files;
    SkeletonData* d = loadFixture();
    ASSERT_NE(d, nullptr);
    const Animation* swap = d->findAnimation("swap");
    // Before the first key at 0.2 s the slot keeps its setup state, which is empty. Each key then
    // holds from its own time until the next, and the null name at 0.8 s empties the slot again.
    struct Case {
        float t;
        const char* path;  // nullptr: nothing shown
    } cases[] = {{0.1f, nullptr}, {0.2f, "trimmed"}, {0.59f, "trimmed"}, {0.7f, "turned"}, {0.9f, nullptr}};
    for (const Case& c : cases) {
        Skeleton sk(d);
        applyAnimation(*swap, sk, c.t);
        const RegionAttachment* a = sk.findSlot("spare")->attachment;
        // Null on either side becomes "(none)", because a std::string must not be compared with a
        // null char pointer.
        EXPECT_EQ(a ? a->path : std::string("(none)"), c.path ? c.path : "(none)") << "t=" << c.t;
    }
}

}  // namespace
