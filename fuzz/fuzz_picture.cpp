// A picture file of any bytes through the whole preparation a sprite's picture takes: read from
// the resource folder, decoded, premultiplied, scanned, bordered and measured, on the loader's
// thread ahead of time and on the calling thread; both give the same picture, and a picture made
// is whole and consistent with itself.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/render/picture.h"
#include "engine/render/picture_loader.h"

using namespace twig;

namespace {

void check(const PreparedPicture& p) {
    if (!p.ok()) return;
    const int b = p.border;
    if (p.width <= 0 || p.height <= 0 || b < 0) __builtin_trap();
    if (p.pixels.size() != size_t(p.width + 2 * b) * size_t(p.height + 2 * b) * 4) __builtin_trap();
    const Rect& v = p.extent.visible;
    if (v.size.width < 0 || v.size.height < 0 || v.origin.x < -1 || v.origin.y < -1 ||
        v.origin.x + v.size.width > float(p.width) + 1 || v.origin.y + v.size.height > float(p.height) + 1)
        __builtin_trap();
    // Premultiplied: no colour channel above its alpha.
    for (size_t i = 0; i < p.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if ((unsigned char)p.pixels[i + size_t(c)] > (unsigned char)p.pixels[i + 3]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/pw_fuzz_picture_XXXXXX";
        setLogToStderr(false);
        std::string d = mkdtemp(tmpl) ? tmpl : "/tmp";
        Files::getInstance().setSearchPaths({d});
        return d;
    }();
    // The first byte picks the shape a scene would ask for (a page's border, the side below which
    // pictures join a page), the rest is the file.
    if (size < 1) return 0;
    PictureLoader::Shape shape;
    shape.border = data[0] & 3;
    shape.borderedSide = (data[0] >> 2 & 3) * 512;
    shape.borderedOpaqueSide = (data[0] & 0x40) ? 256 : shape.borderedOpaqueSide;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::ofstream(dir + "/p.png", std::ios::binary | std::ios::trunc) << bytes;

    PreparedPicture direct =
        preparePicture(bytes, shape.border, shape.borderedSide, shape.borderedOpaqueSide);
    check(direct);
    auto& loader = PictureLoader::getInstance();
    loader.clear();
    loader.prefetch({"p.png"}, shape, 1);
    loader.waitUntilIdle();
    PreparedPicture ahead = loader.take("p.png", shape);
    check(ahead);
    if (ahead.ok() != direct.ok() || ahead.pixels != direct.pixels || ahead.width != direct.width ||
        ahead.height != direct.height || ahead.border != direct.border)
        __builtin_trap();
    loader.clear();
    return 0;
}
