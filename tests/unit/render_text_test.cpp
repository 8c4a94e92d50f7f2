// Text textures through SDL2_ttf: a real font gives a non-empty picture in the asked colour.
#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

// From Debian's fonts-dejavu-core.
const char* const kFontDir = "/usr/share/fonts/truetype/dejavu";
const char* const kFont = "DejaVuSans.ttf";

class RenderText : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Files::getInstance().setSearchPaths({kFontDir});
        ASSERT_TRUE(Files::getInstance().exists(kFont)) << "install fonts-dejavu-core";
    }
};

TEST_F(RenderText, TextTextureHasTheTextInItsColour) {
    const Rgb8 brown{109, 38, 19};
    Texture* t = Texture::createWithText("Pebble", kFont, 40, brown);
    ASSERT_NE(t, nullptr);
    ASSERT_GT(t->getPixelsWide(), 0);
    ASSERT_GT(t->getPixelsHigh(), 0);
    std::string px;
    ASSERT_TRUE(t->readPixels(px));
    ASSERT_EQ(px.size(), size_t(t->getPixelsWide()) * t->getPixelsHigh() * 4);
    int solid = 0, empty = 0, offColour = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        auto a = (unsigned char)px[i + 3];
        if (a == 255) {
            ++solid;
            offColour += (unsigned char)px[i] != brown.r || (unsigned char)px[i + 1] != brown.g ||
                         (unsigned char)px[i + 2] != brown.b;
        }
        empty += a == 0;
    }
    EXPECT_GT(solid, 50) << "glyph strokes";
    EXPECT_GT(empty, solid) << "space between the letters";
    EXPECT_EQ(offColour, 0);

    // Longer text is wider at the same height; a bigger size is taller.
    Texture* longer = Texture::createWithText("Pebble Pebble", kFont, 40, brown);
    Texture* bigger = Texture::createWithText("Pebble", kFont, 80, brown);
    ASSERT_TRUE(longer && bigger);
    EXPECT_GT(longer->getPixelsWide(), t->getPixelsWide());
    EXPECT_EQ(longer->getPixelsHigh(), t->getPixelsHigh());
    EXPECT_GT(bigger->getPixelsHigh(), t->getPixelsHigh());

    // On screen the strokes show in the same colour.
    addQuad(t, makeQuad(0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh())));
    renderer_.render();
    Image shot = screen();
    int brownPixels = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) brownPixels += near(shot.at(x, y), {109, 38, 19, 255}, 1);
    EXPECT_GT(brownPixels, 10);
}

TEST_F(RenderText, MissingFontLogsAndEmptyTextIsQuietlyNothing) {
    LogCapture logs;
    EXPECT_EQ(Texture::createWithText("Pebble", "NoSuchFont.ttf", 40, {}), nullptr);
    EXPECT_EQ(logs.count("twig", "NoSuchFont.ttf"), 1);

    // A file that is not a font at all.
    TempDir dir;
    dir.write("Broken.ttf", "definitely not a font");
    EXPECT_EQ(Texture::createWithText("Pebble", dir.file("Broken.ttf"), 40, {}), nullptr);
    EXPECT_EQ(logs.count("twig", "Broken.ttf"), 1);

    const size_t before = logs.lines.size();
    EXPECT_EQ(Texture::createWithText("", kFont, 40, {}), nullptr);
    EXPECT_EQ(logs.lines.size(), before);
}

}  // namespace
