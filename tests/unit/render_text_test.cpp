// Text textures through SDL2_ttf: a real font gives a non-empty picture in the asked colour.
#include <SDL2/SDL.h>

#include <atomic>
#include <functional>

#include "tests/support/files.h"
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
        // Tests name fonts by bare file name, so the search path has to be set before the check
        // below and before any text is made. A failed ASSERT in SetUp makes GoogleTest skip the
        // test body.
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
    // Four bytes per pixel, alpha last. Only pixels with alpha 255 have their colour compared:
    // there the stored bytes are the same whether or not colour is multiplied by alpha. A
    // mismatched pixel counts once, however many channels differ.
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
    // The whole screen is searched, so the check doesn't depend on where the glyphs land or which
    // way up they are.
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

    // The two failures above have already logged, so the quiet case is judged by the line count
    // not moving.
    const size_t before = logs.lines.size();
    EXPECT_EQ(Texture::createWithText("", kFont, 40, {}), nullptr);
    EXPECT_EQ(logs.lines.size(), before);
}

// The largest single block asked of SDL's allocator while a run of code runs: the text surfaces
// are SDL's.
class LargestSdlBlock {
public:
    // The current functions must be fetched before the wrappers go in, since the wrappers forward
    // to them. The free function is passed back unchanged: blocks come from the original
    // allocator, so they may be freed before or after this object is gone.
    LargestSdlBlock() {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        largest_ = 0;
        SDL_SetMemoryFunctions(countMalloc, countCalloc, countRealloc, free_);
    }
    ~LargestSdlBlock() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    size_t bytes() const { return largest_; }

private:
    static void note(size_t n) {
        if (n > largest_) largest_ = n;
    }
    static void* countMalloc(size_t n) {
        note(n);
        return malloc_(n);
    }
    static void* countCalloc(size_t k, size_t n) {
        note(k * n);
        return calloc_(k, n);
    }
    static void* countRealloc(void* p, size_t n) {
        note(n);
        return realloc_(p, n);
    }
    // SDL's callbacks carry no user pointer, so the state is static and only one instance may live
    // at a time. A nested one would save the counting wrappers as the originals, and they would
    // then call themselves without end.
    static inline SDL_malloc_func malloc_ = nullptr;
    static inline SDL_calloc_func calloc_ = nullptr;
    static inline SDL_realloc_func realloc_ = nullptr;
    static inline SDL_free_func free_ = nullptr;
    static inline std::atomic<size_t> largest_{0};
};

// A font file with one field of a table changed, as a damaged download leaves it.
std::string withTableField(std::string font, const char* table, size_t at, int value) {
    auto u16 = [&](size_t o) { return (unsigned char)font[o] << 8 | (unsigned char)font[o + 1]; };
    // Font files are big-endian. The high half is widened to size_t before the shift so that it
    // can't overflow an int.
    auto u32 = [&](size_t o) { return size_t(u16(o)) << 16 | size_t(u16(o + 2)); };
    // The table count is at byte 4, and 16-byte records follow a 12-byte header. Record 2 starts
    // at 12 + 32 = 44, and its table's file offset is read from byte 52.
    for (int i = 0, n = u16(4); i < n; ++i) {
        size_t entry = 12 + size_t(i) * 16;
        if (font.compare(entry, 4, table) != 0) continue;
        size_t o = u32(entry + 8) + at;
        // High byte first: -32768 is stored as 80 00, and 16 as 00 10.
        font[o] = char((value >> 8) & 0xff);
        font[o + 1] = char(value & 0xff);
        return font;
    }
    // This marks the test failed but doesn't stop it; the font goes back unchanged.
    ADD_FAILURE() << "no table " << table;
    return font;
}

// The name becomes the test's suffix; at is a byte offset inside the table, not the file.
struct DamagedFont {
    const char* name;
    const char* table;
    size_t at;
    int value;
};

class RenderTextDamagedFont : public RenderText, public ::testing::WithParamInterface<DamagedFont> {};

// A one-line label with a damaged font is refused before it is drawn, with a line in the log;
// it never has SDL allocate a surface of megabytes.
TEST_P(RenderTextDamagedFont, DrawsNoHugeSurface) {
    const DamagedFont& c = GetParam();
    TempDir dir;
    std::string font = pw_test::readFile(std::string(kFontDir) + "/" + kFont);
    ASSERT_FALSE(font.empty());
    dir.write("Damaged.ttf", withTableField(font, c.table, c.at, c.value));
    LogCapture logs;
    Texture* t = nullptr;
    size_t largest = 0;
    {
        // The inner scope puts SDL's own functions back before the assertions run, so the figure
        // is copied out first.
        LargestSdlBlock count;
        t = Texture::createWithText("Stomach", dir.file("Damaged.ttf"), 40, {109, 38, 19});
        largest = count.bytes();
    }
    EXPECT_LT(largest, size_t(4) << 20) << "bytes in one block";
    // Either outcome passes: a texture of modest size, at most 4 * 40 + 64 = 224 pixels high, or
    // null with one log line.
    if (t) {
        EXPECT_LE(t->getPixelsWide(), 4096);
        EXPECT_LE(t->getPixelsHigh(), 4 * 40 + 64);
    } else {
        EXPECT_EQ(logs.count("twig", "not drawn"), 1);
    }
}

// The cases change the units per em in head, then the ascender and descender in hhea. A smaller em
// scales every outline up; the other two stretch the line height.
INSTANTIATE_TEST_SUITE_P(Fonts, RenderTextDamagedFont,
                         ::testing::Values(DamagedFont{"tiny_em", "head", 18, 16},
                                           DamagedFont{"huge_ascent", "hhea", 4, 32767},
                                           DamagedFont{"huge_descent", "hhea", 6, -32768}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
