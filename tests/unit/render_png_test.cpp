// PNG in and out, and the texture cache: pictures load once, and a missing or broken file gives
// nullptr and one log line instead of a crash.
#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

// 3 x 2, odd width, with every kind of alpha, including colour under alpha 0.
const unsigned char kPixels[] = {
    255, 0,  0,  255, /**/ 0,   255, 0,  128, /**/ 0,   0,   255, 0,
    12,  34, 56, 1,   /**/ 200, 100, 50, 254, /**/ 255, 255, 255, 255,
};
constexpr int kPicW = 3, kPicH = 2;

// Encodes kPixels with writePNG and reads the file back. source.png stays in dir afterwards, and
// the cache test copies it from there. If the read fails, the failure is recorded and the caller
// goes on with an empty string.
std::string pngBytes(const TempDir& dir) {
    std::string path = dir.file("source.png");
    EXPECT_TRUE(writePNG(path, kPixels, kPicW, kPicH));
    auto bytes = Files::getInstance().readFile(path);
    EXPECT_TRUE(bytes);
    return bytes.value_or("");
}

// The CRC-32 that PNG chunks carry, worked out bit by bit: it starts from all ones and is inverted
// at the end. 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the
// polynomial is mixed in without a branch.
uint32_t crc32(const std::string& data) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : data) {
        c ^= ch;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Overwrites four bytes in place, highest first as PNG stores its numbers: 20000 becomes 00 00 4E
// 20. The string must already reach at + 4.
void putBE32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

class RenderPng : public RenderFixture {};

TEST_F(RenderPng, WriteThenDecodeGivesTheSamePixels) {
    TempDir dir;
    std::string bytes = pngBytes(dir);
    // The PNG signature opens with a byte that is not a letter, so the name starts at index 1.
    ASSERT_EQ(bytes.substr(1, 3), "PNG");
    std::string rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(decodePNG(bytes, rgba, w, h));
    EXPECT_EQ(w, kPicW);
    EXPECT_EQ(h, kPicH);
    // decodePNG returns straight alpha: the blue under alpha 0 must come back as 0, 0, 255, 0.
    // Premultiplying shows up only in the texture the cache makes.
    EXPECT_EQ(rgba, std::string(reinterpret_cast<const char*>(kPixels), sizeof kPixels));
}

TEST_F(RenderPng, WriteFailsWithoutCrashing) {
    TempDir dir;
    EXPECT_FALSE(writePNG(dir.file("no/such/dir/x.png"), kPixels, kPicW, kPicH));
    // The folder exists here, so only the null pixels, and below the zero width, can be the reason
    // for the refusal.
    EXPECT_FALSE(writePNG(dir.file("x.png"), nullptr, kPicW, kPicH));
    EXPECT_FALSE(writePNG(dir.file("x.png"), kPixels, 0, kPicH));
}

TEST_F(RenderPng, CacheLoadsFromTheSearchPathOnce) {
    TempDir dir;
    // Called for the source.png it leaves behind; the bytes are not needed.
    pngBytes(dir);
    std::filesystem::create_directories(dir.path / "pics");
    std::filesystem::copy_file(dir.file("source.png"), dir.path / "pics" / "Level_1_Panel.png");
    // The first folder is never created, so the lookup has to get past a path that does not exist
    // and find the picture in the second.
    Files::getInstance().setSearchPaths({(dir.path / "empty").string(), (dir.path / "pics").string()});
    auto& cache = PictureCache::getInstance();

    LogCapture logs;
    Texture* t = cache.getTexture("Level_1_Panel.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), kPicW);
    EXPECT_EQ(t->getPixelsHigh(), kPicH);
    EXPECT_EQ(t->getContentSize(), Size(kPicW, kPicH));
    EXPECT_NE(t->getName(), 0u);
    // Only the GPU holds the pixels, premultiplied and rounded to the nearest value.
    std::string held;
    ASSERT_TRUE(t->readPixels(held));
    // For example 100 at alpha 254 is 100 * 254 / 255 = 99.6, kept as 100 where cutting off would
    // give 99, and 56 at alpha 1 is 0.2, kept as 0. Colour under alpha 0 is lost.
    const unsigned char kPremultiplied[] = {
        255, 0, 0, 255, /**/ 0,   128, 0,  128, /**/ 0,   0,   0,   0,
        0,   0, 0, 1,   /**/ 199, 100, 50, 254, /**/ 255, 255, 255, 255,
    };
    EXPECT_EQ(held, std::string(reinterpret_cast<const char*>(kPremultiplied), sizeof kPremultiplied));
    EXPECT_FALSE(t->isOpaque());
    EXPECT_FALSE(t->isUniform());
    EXPECT_EQ(cache.getBytes(), size_t(kPicW * kPicH * 4));
    // The test holds no reference of its own, so getting the same pointer below shows that the
    // texture outlives the drain.
    Ref::drainDeferred();
    EXPECT_EQ(cache.getTexture("Level_1_Panel.png"), t);
    EXPECT_EQ(cache.findTexture("Level_1_Panel.png"), t);
    EXPECT_EQ(logs.count("twig"), 0);

    // And it draws: the top-left texel is opaque red.
    addQuad(t, makeQuad(0, 0, kW, kH));
    renderer_.render();
    EXPECT_TRUE(near(screen().at(0, 0), {255, 0, 0, 255}));

    // t must not be used from here on, since nothing in the test keeps it alive.
    cache.dropAllTextures();
    EXPECT_EQ(cache.findTexture("Level_1_Panel.png"), nullptr);
}

struct BrokenFile {
    // Serves as the test's name and as the stem of the file, so it has to stay letters, digits or
    // underscores and differ from row to row.
    const char* name;
    // Makes the file's bytes from a valid PNG; nullopt = no file at all.
    std::optional<std::string> (*make)(const std::string& png);
};

// Test names and failures show the case by name.
void PrintTo(const BrokenFile& c, std::ostream* os) { *os << c.name; }

// RenderFixture already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second base.
class RenderPngBroken : public RenderFixture, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(RenderPngBroken, GivesNullAndOneLogLine) {
    TempDir dir;
    std::string good = pngBytes(dir);
    auto bytes = GetParam().make(good);
    const std::string file = std::string(GetParam().name) + ".png";
    if (bytes) dir.write(file, *bytes);
    Files::getInstance().setSearchPaths({dir.path.string()});

    LogCapture logs;
    EXPECT_EQ(PictureCache::getInstance().getTexture(file), nullptr);
    EXPECT_EQ(logs.count("twig"), 1);
    EXPECT_EQ(logs.count("twig", file), 1) << "the line names the file";
    // A failed load must leave no entry behind under that name.
    EXPECT_EQ(PictureCache::getInstance().findTexture(file), nullptr);
    // The decoder has to refuse the same bytes by itself, without the cache. The Missing case has
    // none to give it.
    if (bytes) {
        std::string rgba;
        int w = -1, h = -1;
        EXPECT_FALSE(decodePNG(*bytes, rgba, w, h));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RenderPngBroken,
    ::testing::Values(BrokenFile{"Missing", [](const std::string&) { return std::optional<std::string>(); }},
                      BrokenFile{"Empty", [](const std::string&) { return std::optional<std::string>(""); }},
                      BrokenFile{"NotAPicture",
                                 [](const std::string&) {
                                     return std::optional<std::string>("GIF89a, or so it says");
                                 }},
                      BrokenFile{"CutInHalf",
                                 [](const std::string& png) {
                                     return std::optional<std::string>(png.substr(0, png.size() / 2));
                                 }},
                      BrokenFile{"DamagedImageData",
                                 [](const std::string& png) {
                                     std::string s = png;
                                     size_t idat = s.find("IDAT");
                                     s[idat + 6] = char(s[idat + 6] ^ 0x5A);
                                     return std::optional<std::string>(s);
                                 }},
                      // A well-formed header (good CRC) that asks for 20000 x 20000 pixels.
                      BrokenFile{"HugeHeader",
                                 [](const std::string& png) {
                                     std::string s = png;
                                     size_t ihdr = s.find("IHDR");
                                     // Width and height are the first two numbers after the four
                                     // letters of IHDR, at offsets 4 and 8. At four bytes a pixel,
                                     // 20000 x 20000 would take 1.6 billion bytes.
                                     putBE32(s, ihdr + 4, 20000);
                                     putBE32(s, ihdr + 8, 20000);
                                     // Must come after both sizes are written, as the CRC covers
                                     // the 4 letters and the 13 data bytes and sits right behind
                                     // them. With a stale CRC the file could be refused for that
                                     // and not for its size.
                                     putBE32(s, ihdr + 4 + 13, crc32(s.substr(ihdr, 4 + 13)));
                                     return std::optional<std::string>(s);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
