// Pictures whose decoded size is out of all proportion are refused before any pixel is decoded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/render/texture.h"
#include "tests/support/files.h"

namespace {

// A real PNG of a flat picture: tiny on disk, whatever its size in pixels.
std::string flatPng(int w, int h) {
    std::string pixels(size_t(w) * size_t(h) * 4, '\0');
    std::string path = "/tmp/pw_flat_" + std::to_string(getpid()) + ".png";
    EXPECT_TRUE(twig::writePNG(path, reinterpret_cast<const unsigned char*>(pixels.data()), w, h));
    std::string bytes = pw_test::readFile(path);
    unlink(path.c_str());
    return bytes;
}

TEST(PictureLimits, ASmallFileThatDecodesHugeIsRefused) {
    struct Case {
        int w, h;
        bool decodes;
    } cases[] = {
        {1900, 1100, true},   // the largest picture we ship
        {4097, 4096, false},  // above the pixel count
        {8192, 2, true},
        {8193, 1, false},  // above the side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::string file = flatPng(c.w, c.h);
        EXPECT_LT(file.size(), 200000u) << "the point is a small file";
        std::string rgba;
        int w = 0, h = 0;
        EXPECT_EQ(twig::decodePNG(file, rgba, w, h), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(rgba.size(), size_t(c.w) * c.h * 4);
        }
    }
}

}  // namespace
