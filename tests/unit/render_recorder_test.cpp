// The frame recording a benchmark asks for with PW_RECORD_FRAMES: the chosen frames' queues as
// they were, the pictures they sample and the last frame's screen, and nothing when the request
// makes no sense.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/frame_recorder.h"
#include "engine/render/picture.h"
#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

// Drives a renderer that records chosen frames to a folder, then reads the files back and compares
// them with what was queued and shown. The request is an environment variable, set before the
// recorder is made and cleared afterwards so that later renderers don't see it. readFrames parses
// the binary queue file into headers and quads, and readPicture decodes the PNGs that the texture
// numbers in those headers refer to. The second test checks which requests are accepted, without
// drawing.
std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A PNG's straight-alpha pixels, rows top-down.
Image readPicture(const std::string& file) {
    Image img;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // Callers therefore check the size before they read pixels.
    EXPECT_TRUE(decodePNG(readAll(file), img.rgba, img.width, img.height)) << file;
    return img;
}

struct RecordedDraw {
    FrameRecorder::DrawHeader head;
    std::vector<Quad> quads;
};
struct RecordedFrame {
    FrameRecorder::FrameHeader head;
    std::vector<RecordedDraw> draws;
};

// The layout is a frame header, then for each command a draw header followed directly by its
// quads, in the machine's own byte order and struct layout.
std::vector<RecordedFrame> readFrames(const std::string& file) {
    const std::string bytes = readAll(file);
    std::vector<RecordedFrame> frames;
    size_t at = 0;
    // Copies n bytes and moves on, or returns false without moving when fewer are left. A cut-off
    // frame header thus ends the loop below and shows up as leftover bytes.
    auto take = [&](void* into, size_t n) {
        // A custom command has no quads, and an empty vector's data() may be null, which memcpy
        // must not be given even for zero bytes.
        if (n == 0) return true;
        if (at + n > bytes.size()) return false;
        std::memcpy(into, bytes.data() + at, n);
        at += n;
        return true;
    };
    RecordedFrame f;
    while (take(&f.head, sizeof f.head)) {
        EXPECT_EQ(f.head.magic, FrameRecorder::kFrameMagic);
        // f is reused from frame to frame, so this also clears the previous frame's draws.
        f.draws.assign(f.head.commands, {});
        for (RecordedDraw& d : f.draws) {
            EXPECT_TRUE(take(&d.head, sizeof d.head));
            d.quads.resize(d.head.quads);
            EXPECT_TRUE(take(d.quads.data(), sizeof(Quad) * d.quads.size()));
        }
        frames.push_back(f);
    }
    EXPECT_EQ(at, bytes.size()) << "bytes after the last whole frame";
    return frames;
}

// Compares raw bytes, with no tolerance: a recorded quad has to be an exact copy of the queued
// one.
bool sameQuad(const Quad& a, const Quad& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class FrameRecording : public RenderFixture {};

TEST_F(FrameRecording, TheChosenFramesAreKeptWithTheirPicturesAndTheLastScreen) {
    TempDir dir;
    // First frame, number of frames, folder. With frames counted from 0, "1,2" keeps frames 1 and
    // 2 of the four drawn below and skips 0 and 3.
    setenv("PW_RECORD_FRAMES", ("1,2," + dir.path.string()).c_str(), 1);
    auto recorder = std::make_unique<Renderer>();
    unsetenv("PW_RECORD_FRAMES");
    Renderer& r = *recorder;
    r.setDefaultFramebuffer(view_->getDefaultFramebuffer(), kW, kH);
    r.setProjectionSize(Size(kW, kH));
    r.setClearColor({0.2f, 0.4f, 0.6f, 1});

    // A half-transparent picture in every frame, a flat quad, and in the second recorded frame a
    // picture nothing keeps once it is queued, a custom command and an additive blend.
    Texture* kept = solidTexture({200, 100, 0, 128}, 8, 4);
    // Without this reference the drain in frame 2 could free the texture while frame 3 still needs
    // it; it is given back at the end of the test.
    kept->retain();
    std::vector<std::vector<Quad>> queued;
    Image lastScreen;
    for (int frame = 0; frame < 4; ++frame) {
        r.beginFrame();
        // The quad moves one unit a frame, so recording the wrong frame shows as a different quad.
        const Quad a = makeQuad(float(frame), 2, 20, 10, {255, 255, 255, 255});
        const Quad flat = makeQuad(30, 30, 8, 8, {0, 60, 0, 120});
        r.addQuads(kept, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &a, 1);
        r.addQuads(nullptr, nullptr, BlendFunc::REPLACE, &flat, 1);
        queued.push_back({a, flat});
        if (frame == 2) {
            Texture* passing = solidTexture({0, 0, 255, 255}, 2, 2);
            const Quad b = makeQuad(40, 4, 6, 6, {255, 255, 255, 255});
            r.addCustom([] {});
            r.addQuads(passing, nullptr, BlendFunc::ADDITIVE, &b, 1);
            queued.back().push_back(b);
            Ref::drainDeferred();  // the queue holds it; the recording must too
        }
        r.renderFrame();
        // Read now, before frame 3 draws over the screen.
        if (frame == 2) {
            ASSERT_TRUE(r.readScreenPixels(lastScreen.rgba, lastScreen.width, lastScreen.height));
        }
    }
    // Destroys the renderer before its files are read; r dangles from here on.
    recorder.reset();

    ASSERT_TRUE(std::filesystem::exists(dir.file("done")));
    const std::vector<RecordedFrame> frames = readFrames(dir.file("frames.bin"));
    ASSERT_EQ(frames.size(), 2u) << "frames 1 and 2 only";
    for (size_t k = 0; k < 2; ++k) {
        const RecordedFrame& f = frames[k];
        EXPECT_EQ(f.head.projectionWidth, float(kW));
        EXPECT_EQ(f.head.projectionHeight, float(kH));
        EXPECT_FLOAT_EQ(f.head.clear[2], 0.6f);
        // Frame 2 adds a custom command and an additive quad to the usual two. This has to be an
        // ASSERT, as the checks below index up to draws[3].
        ASSERT_EQ(f.draws.size(), k == 0 ? 2u : 4u);
        // Textures are numbered in the order they first appear: kept is 0 in both frames, and the
        // passing one becomes 1.
        EXPECT_EQ(f.draws[0].head.texture, 0);
        EXPECT_EQ(f.draws[0].head.blendSrc, uint8_t(BlendFactor::One));
        EXPECT_EQ(f.draws[0].head.blendDst, uint8_t(BlendFactor::OneMinusSrcAlpha));
        ASSERT_EQ(f.draws[0].quads.size(), 1u);
        EXPECT_TRUE(sameQuad(f.draws[0].quads[0], queued[k + 1][0])) << "frame " << k + 1 << "'s own quad";
        EXPECT_EQ(f.draws[1].head.texture, FrameRecorder::kNoTexture);
        EXPECT_EQ(f.draws[1].head.blendDst, uint8_t(BlendFactor::Zero));
        EXPECT_TRUE(sameQuad(f.draws[1].quads.at(0), queued[k + 1][1]));
    }
    // A custom command keeps its place in the order, but what it does is not recorded.
    EXPECT_EQ(frames[1].draws[2].head.texture, FrameRecorder::kCustomCommand);
    EXPECT_TRUE(frames[1].draws[2].quads.empty());
    EXPECT_EQ(frames[1].draws[3].head.texture, 1);
    EXPECT_EQ(frames[1].draws[3].head.blendSrc, uint8_t(BlendFactor::SrcAlpha));
    EXPECT_EQ(frames[1].draws[3].head.blendDst, uint8_t(BlendFactor::One));
    EXPECT_TRUE(sameQuad(frames[1].draws[3].quads.at(0), queued[2][2]));

    // The pictures come back straight, as they were made.
    const Image page = readPicture(dir.file("texture_0.png"));
    ASSERT_EQ(page.width, 8);
    ASSERT_EQ(page.height, 4);
    // Needs a tolerance: premultiplied, 200 at alpha 128 is stored as 100, which comes back as
    // 199. The opaque blue below loses nothing, so it must match exactly.
    EXPECT_TRUE(near(page.at(5, 3), {200, 100, 0, 128}));
    const Image gone = readPicture(dir.file("texture_1.png"));
    ASSERT_EQ(gone.width, 2);
    EXPECT_TRUE(near(gone.at(1, 1), {0, 0, 255, 255}, 0));
    // A third picture would mean that kept was saved again for the second frame.
    EXPECT_FALSE(std::filesystem::exists(dir.file("texture_2.png")));

    // The screen is the last recorded frame's, not the one after it.
    const Image shot = readPicture(dir.file("screen.png"));
    ASSERT_EQ(shot.width, kW);
    ASSERT_EQ(shot.height, kH);
    EXPECT_EQ(shot.rgba, lastScreen.rgba);
    kept->release();
}

TEST(FrameRecordingAsked, OnlyAWholeRequestIntoAWritableFolderRecords) {
    TempDir dir;
    const std::string d = dir.path.string();
    struct Case {
        std::string value;
        bool records;
    };
    // In order: empty, no count, no folder, not numbers, a negative first frame, zero frames, a
    // folder that doesn't exist, and last the smallest request that works, one frame from frame 0.
    for (const Case& c : {Case{"", false}, Case{"5", false}, Case{"5,10", false}, Case{"a,b," + d, false},
                          Case{"-1,2," + d, false}, Case{"3,0," + d, false},
                          Case{"3,2," + d + "/missing", false}, Case{"0,1," + d, true}}) {
        setenv("PW_RECORD_FRAMES", c.value.c_str(), 1);
        EXPECT_EQ(FrameRecorder::fromEnvironment() != nullptr, c.records) << "'" << c.value << "'";
    }
    // Unset differs from the empty string tried above: getenv then returns null.
    unsetenv("PW_RECORD_FRAMES");
    EXPECT_EQ(FrameRecorder::fromEnvironment(), nullptr);
}

}  // namespace
