// Our PNG reader against libpng's: every file, well formed or not, decodes to the same pixels or
// fails in both; and the premultiplied form the textures are made of.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/render/picture.h"
#include "tests/support/files.h"

namespace {

// libpng's simplified reader, the reference.
std::optional<std::string> libpngPixels(const std::string& bytes, int& w, int& h) {
    png_image image;
    // libpng expects the structure zeroed, with only the version filled in, before the first call;
    // the order of these lines matters.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    // The format is chosen between the two calls, and the size macro below depends on it: 23 by 17
    // in RGBA needs 23 * 17 * 4 = 1564 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::string out(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        // Releases what the first call set up when decoding fails midway. The caller's w and h
        // stay untouched on both failure paths.
        png_image_free(&image);
        return std::nullopt;
    }
    w = int(image.width);
    h = int(image.height);
    return out;
}

void putBE32(std::string& s, uint32_t v) {
    // Most significant byte first, as PNG stores its numbers: 23 becomes 00 00 00 17 in hex.
    for (int i = 0; i < 4; ++i) s += char((v >> (24 - 8 * i)) & 0xFF);
}

std::string chunk(const char* type, const std::string& body) {
    std::string c;
    putBE32(c, uint32_t(body.size()));
    // The length written above counts the body alone, but the checksum covers type and body, so
    // the two are joined before it is taken. The type must have four characters.
    std::string typed = std::string(type, 4) + body;
    c += typed;
    putBE32(c, libdeflate_crc32(0, typed.data(), typed.size()));
    return c;
}

std::string zlib(const std::string& raw) {
    libdeflate_compressor* z = libdeflate_alloc_compressor(6);
    // The buffer is sized for the worst case, so the compressor cannot run out of room; the resize
    // then cuts it to the bytes really written.
    std::string out(libdeflate_zlib_compress_bound(z, raw.size()), '\0');
    out.resize(libdeflate_zlib_compress(z, raw.data(), raw.size(), out.data(), out.size()));
    libdeflate_free_compressor(z);
    return out;
}

// A PNG made by hand, so that every kind of file can be had, broken ones too.
struct Spec {
    // Sides that are no multiples of 8 make the interlaced passes, and rows of 1-bit pixels, end
    // in the middle of a group.
    int w = 23, h = 17, depth = 8, colour = 6, interlace = 0;
    int idatChunks = 1;
    std::vector<std::string> before;                 // chunks between IHDR and IDAT
    // Damage done here is compressed and given correct checksums afterwards, so it reaches the row
    // decoding. Damage done to the finished file leaves the checksums as they were.
    std::function<void(std::string& raw)> spoilRaw;  // the filtered rows before compression
    std::function<void(std::string& file)> spoilFile;
};

int channels(int colour) { return colour == 6 ? 4 : colour == 2 ? 3 : colour == 4 ? 2 : 1; }

std::string makePng(const Spec& s) {
    // Seeded from the spec, so a case yields the same picture on each run and a failure can be
    // repeated.
    std::mt19937 rng(uint32_t(s.w * 131 + s.h * 7 + s.colour * 3 + s.depth + s.interlace));
    const int bits = channels(s.colour) * s.depth;
    // The scan lines of each pass (one pass when not interlaced), every filter in turn.
    std::string raw;
    auto rows = [&](int pw, int ph) {
        // A pass without pixels adds nothing, not even the filter bytes of its rows.
        if (pw == 0 || ph == 0) return;
        // Rows are rounded up to whole bytes: 23 pixels of 1 bit take 3 bytes.
        const size_t bytes = (size_t(pw) * bits + 7) / 8;
        for (int y = 0; y < ph; ++y) {
            // Cycles through the filter types 0 to 4. The random bytes after it count as already
            // filtered, which works for any filter because undoing one wraps modulo 256.
            raw += char(y % 5);
            for (size_t i = 0; i < bytes; ++i) raw += char(rng() & 0xFF);
        }
    };
    if (!s.interlace) {
        rows(s.w, s.h);
    } else {
        const int x0[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
        const int y0[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
        // Counts the pixels each pass picks, rounding up. For 23 by 17 the first pass has (23 + 7)
        // / 8 = 3 columns and 3 rows, the last one 23 columns and (17 - 1 + 1) / 2 = 8 rows.
        for (int p = 0; p < 7; ++p)
            rows((s.w - x0[p] + dx[p] - 1) / dx[p], (s.h - y0[p] + dy[p] - 1) / dy[p]);
    }
    if (s.spoilRaw) s.spoilRaw(raw);
    std::string ihdr;
    putBE32(ihdr, uint32_t(s.w));
    putBE32(ihdr, uint32_t(s.h));
    ihdr += char(s.depth);
    ihdr += char(s.colour);
    ihdr += std::string(2, '\0');
    ihdr += char(s.interlace);
    std::string file = "\x89PNG\r\n\x1a\n";
    file += chunk("IHDR", ihdr);
    for (const std::string& c : s.before) file += c;
    std::string data = zlib(raw);
    // Adding 1 keeps the step above zero and the number of chunks within the wanted one: 100 bytes
    // in 5 chunks go as 21, 21, 21, 21 and 16.
    const size_t part = data.size() / size_t(s.idatChunks) + 1;
    for (size_t at = 0; at < data.size(); at += part) file += chunk("IDAT", data.substr(at, part));
    file += chunk("IEND", "");
    if (s.spoilFile) s.spoilFile(file);
    return file;
}

std::string palette() {
    std::string p;
    // All 256 entries are present, so any random byte is a valid index. The third component wraps
    // beyond 255.
    for (int i = 0; i < 256; ++i) p += {char(i), char(255 - i), char(i * 3)};
    return p;
}

struct Case {
    const char* name;
    Spec spec;
    bool decodes;
};

// GoogleTest finds this by its name and prints the case's name instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Lets a table entry state only what differs from the default spec.
Spec with(std::function<void(Spec&)> f) {
    Spec s;
    f(s);
    return s;
}

class PictureReader : public ::testing::TestWithParam<Case> {};

TEST_P(PictureReader, DecodesAsLibpngDoes) {
    const Case& c = GetParam();
    const std::string file = makePng(c.spec);
    int rw = 0, rh = 0;
    std::optional<std::string> want = libpngPixels(file, rw, rh);
    // Checks the case against the reference first, so a file that is not broken in the intended
    // way is not blamed on our reader.
    ASSERT_EQ(want.has_value(), c.decodes) << "the case is what it says";
    std::string got;
    int w = 0, h = 0;
    ASSERT_EQ(twig::decodePNG(file, got, w, h), c.decodes);
    if (!c.decodes) return;
    EXPECT_EQ(w, rw);
    EXPECT_EQ(h, rh);
    // Compared inside EXPECT_TRUE so that a mismatch does not print both pixel buffers.
    EXPECT_TRUE(got == *want) << "pixels differ";
}

// The end chunk has no body and takes 12 bytes: length, type and checksum. Cutting 12 therefore
// drops exactly that chunk, and both readers still decode, while cutting 30 also takes the data
// chunk's checksum and 14 bytes of its data. The unknown filter case sets the first row's filter
// byte to 5, one past the last valid type.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureReader,
    ::testing::Values(
        Case{"Rgba8EveryFilter", Spec{}, true}, Case{"Rgb8", with([](Spec& s) { s.colour = 2; }), true},
        Case{"OneTexelWide", with([](Spec& s) {
                 s.w = 1;
                 s.h = 9;
             }),
             true},
        Case{"DataInSeveralChunks", with([](Spec& s) { s.idatChunks = 5; }), true},
        Case{"AncillaryChunkBeforeData",
             with([](Spec& s) { s.before = {chunk("tEXt", std::string("Title\0x", 7))}; }), true},
        Case{"Grey8", with([](Spec& s) { s.colour = 0; }), true},
        Case{"GreyAlpha8", with([](Spec& s) { s.colour = 4; }), true},
        Case{"Grey1", with([](Spec& s) {
                 s.colour = 0;
                 s.depth = 1;
             }),
             true},
        Case{"Palette", with([](Spec& s) {
                 s.colour = 3;
                 s.before = {chunk("PLTE", palette())};
             }),
             true},
        Case{"Rgba16", with([](Spec& s) { s.depth = 16; }), true},
        Case{"Interlaced", with([](Spec& s) { s.interlace = 1; }), true},
        Case{"RgbWithTransparentColour", with([](Spec& s) {
                 s.colour = 2;
                 // Six bytes: one 16-bit sample each for red, green and blue.
                 s.before = {chunk("tRNS", std::string(6, '\x10'))};
             }),
             true},
        Case{"LinearGamma",
             with([](Spec& s) { s.before = {chunk("gAMA", std::string("\x00\x01\x86\xa0", 4))}; }), true},
        Case{"UnknownFilter", with([](Spec& s) { s.spoilRaw = [](std::string& r) { r[0] = 5; }; }), false},
        Case{"TooLittleData",
             with([](Spec& s) { s.spoilRaw = [](std::string& r) { r.resize(r.size() - 3); }; }), false},
        Case{"DataChecksumWrong", with([](Spec& s) {
                 s.spoilFile = [](std::string& f) {
                     size_t idat = f.find("IDAT");
                     // The found position is the chunk type, the data starts 4 further on, so this
                     // flips one bit in the fifth data byte while the stored checksum stays the
                     // same.
                     f[idat + 8] = char(f[idat + 8] ^ 1);
                 };
             }),
             false},
        Case{"UnknownCriticalChunk", with([](Spec& s) { s.before = {chunk("QUUX", "x")}; }), false},
        Case{"NoEnd", with([](Spec& s) { s.spoilFile = [](std::string& f) { f.resize(f.size() - 12); }; }),
             true},
        Case{"CutShort", with([](Spec& s) { s.spoilFile = [](std::string& f) { f.resize(f.size() - 30); }; }),
             false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureReaderShipped, EveryPictureWeShipDecodesAsLibpngDoes) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PW_TEST_RESOURCES)) {
        if (entry.path().extension() != ".png") continue;
        std::string bytes = pw_test::readFile(entry.path());
        int rw = 0, rh = 0, w = 0, h = 0;
        std::optional<std::string> want = libpngPixels(bytes, rw, rh);
        std::string got;
        ASSERT_TRUE(want && twig::decodePNG(bytes, got, w, h)) << entry.path();
        ASSERT_TRUE(w == rw && h == rh && got == *want) << entry.path();
        ++count;
    }
    // Without a lower bound an empty directory would pass with nothing compared.
    EXPECT_GT(count, 100) << "the pictures are generated before the tests";
}

// Edge texels copied outwards around pictures up to a side, and around opaque ones only up to
// a side of their own (backgrounds get textures of their own, no border).
TEST(PicturePrepare, PremultipliedWithEdgeTexelsCopiedOutwards) {
    const int most = std::numeric_limits<int>::max();
    // The default picture is 23 by 17, so its longer side decides: a limit of 16 leaves the border
    // out, and 23 still grants it because the limit is inclusive. The opaque limit acts on opaque
    // pictures only, as the fourth shape shows with 2 and 0.
    struct Shape {
        int border, borderedSide, borderedOpaqueSide, expectBorder, expectOpaqueBorder;
    } shapes[] = {{2, 512, most, 2, 2},
                  {2, 16, most, 0, 0},
                  {0, 512, most, 0, 0},
                  {2, 512, 16, 2, 0},
                  {2, 512, 23, 2, 2}};
    for (int colour : {6, 2}) {
        SCOPED_TRACE(colour == 2 ? "opaque" : "see-through");
        Spec spec;
        spec.colour = colour;
        const std::string file = makePng(spec);
        std::string straight;
        int w = 0, h = 0;
        ASSERT_TRUE(twig::decodePNG(file, straight, w, h));
        // The expected pixels are made separately from the straight ones, so stripping the border
        // in preparePicture's result has something to be compared with.
        std::string pre(straight.size(), '\0');
        twig::premultiply(reinterpret_cast<const unsigned char*>(straight.data()),
                          reinterpret_cast<unsigned char*>(pre.data()), straight.size());
        for (const Shape& s : shapes) {
            twig::PreparedPicture p =
                twig::preparePicture(file, s.border, s.borderedSide, s.borderedOpaqueSide);
            ASSERT_TRUE(p.ok());
            ASSERT_EQ(p.scan.opaque, colour == 2);
            ASSERT_EQ(p.border, colour == 2 ? s.expectOpaqueBorder : s.expectBorder);
            EXPECT_EQ(p.pixels.size(), size_t(p.paddedWidth()) * p.paddedHeight() * 4);
            EXPECT_EQ(p.withoutBorder(), pre);
            const int pw = p.paddedWidth(), b = p.border;
            auto texel = [&](int x, int y) { return p.pixels.substr((size_t(y) * pw + x) * 4, 4); };
            // With border 2 the picture starts at texel (2, 2) and its last column is 24, so
            // columns 25 and 26 must repeat column 24. Without a border the loop does not run.
            for (int k = 0; k < b; ++k) {
                EXPECT_EQ(texel(k, k), texel(b, b)) << "corner";
                EXPECT_EQ(texel(b + w + k, b + 5), texel(b + w - 1, b + 5)) << "right edge";
                EXPECT_EQ(texel(b + 7, b + h + k), texel(b + 7, b + h - 1)) << "bottom edge";
            }
        }
    }
    EXPECT_EQ(twig::preparePicture("not a picture", 2, 512).fault, twig::PreparedPicture::Fault::NotPNG);
}

TEST(PicturePrepare, PremultiplyRoundsEveryColourAndAlphaToTheNearest) {
    // Every (colour, alpha) pair, starting at each offset of a four-texel step.
    for (int offset = 0; offset < 4; ++offset) {
        // The leading texels keep the filler 7 and only push the pairs along, so each pair is met
        // at different places within a step.
        std::vector<unsigned char> in(size_t(256 * 256 + offset) * 4, 7), out(in.size());
        for (int c = 0; c < 256; ++c)
            for (int a = 0; a < 256; ++a) {
                unsigned char* t = &in[size_t(offset + c * 256 + a) * 4];
                // Three different values per texel, so that swapped or repeated channels would
                // show as wrong results.
                t[0] = (unsigned char)c, t[1] = (unsigned char)(255 - c), t[2] = (unsigned char)(c * 7),
                t[3] = (unsigned char)a;
            }
        twig::PictureScan scan = twig::premultiply(in.data(), out.data(), in.size());
        EXPECT_FALSE(scan.opaque);
        EXPECT_FALSE(scan.uniform);
        int wrong = 0;
        for (size_t i = 0; i < in.size(); i += 4) {
            // Adding 127 before dividing rounds to the nearest: 201 at alpha 128 is 25728 / 255,
            // about 100.9, and gives 101.
            for (int k = 0; k < 3; ++k) wrong += out[i + k] != (in[i + k] * in[i + 3] + 127) / 255;
            wrong += out[i + 3] != in[i + 3];
        }
        EXPECT_EQ(wrong, 0) << "offset " << offset;
    }
}

TEST(PicturePrepare, ScanFindsOpaqueAndUniformPicturesWhereverTheOddTexelIs) {
    // 37 texels: the odd one out in the four-texel steps and in the tail.
    for (int odd : {-1, 0, 5, 35, 36}) {
        for (int alpha : {255, 128}) {
            std::vector<unsigned char> in(37 * 4), out(in.size());
            for (size_t i = 0; i < in.size(); i += 4)
                in[i] = 9, in[i + 1] = 80, in[i + 2] = 200, in[i + 3] = (unsigned char)alpha;
            // Alpha 254 differs from both base values, so it breaks uniformity in either case and
            // opacity when the rest is at 255.
            if (odd >= 0) in[size_t(odd) * 4 + 3] = 254;
            SCOPED_TRACE("odd " + std::to_string(odd) + ", alpha " + std::to_string(alpha));
            twig::PictureScan scan = twig::premultiply(in.data(), out.data(), in.size());
            EXPECT_EQ(scan.opaque, alpha == 255 && odd < 0);
            EXPECT_EQ(scan.uniform, odd < 0);
        }
    }
}

}  // namespace
