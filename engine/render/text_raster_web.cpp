// Text in the web build: the browser draws it with the game's own font file (a FontFace made from
// its bytes), on a 2D canvas, and the pixels become a texture as on the desktop.
#include <emscripten/emscripten.h>

#include <map>
#include <string>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/render/texture.h"

namespace twig {
namespace {

// Registers the font under a family name of its own; 1 when the browser read it.
// clang-format off
EM_JS(int, twig_text_font, (const char* family, const char* bytes, int size), {
    const name = UTF8ToString(family);
    Module.twigFonts = Module.twigFonts || {};
    if (Module.twigFonts[name]) return 1;
    try {
        const face = new FontFace(name, HEAPU8.slice(bytes, bytes + size).buffer);
        document.fonts.add(face);
        face.load();
        Module.twigFonts[name] = face;
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// Draws one line; the size goes to out[0..1] and the straight-alpha RGBA pixels to a buffer the
// caller frees (0 when nothing could be drawn).
// clang-format off
EM_JS(int, twig_text_draw, (const char* text, const char* family, int px, int r, int g, int b, int maxW, int maxH, int* out), {
    const canvas = Module.twigTextCanvas || (Module.twigTextCanvas = document.createElement("canvas"));
    const c = canvas.getContext("2d", {willReadFrequently: true});
    const font = px + "px \"" + UTF8ToString(family) + "\"";
    const line = UTF8ToString(text);
    c.font = font;
    const m = c.measureText(line);
    const ascent = Math.ceil(m.fontBoundingBoxAscent || px * 0.8);
    const descent = Math.ceil(m.fontBoundingBoxDescent || px * 0.2);
    const w = Math.max(1, Math.ceil(Math.max(m.width, m.actualBoundingBoxRight || 0)));
    const h = Math.max(1, ascent + descent);
    HEAP32[(out >> 2) + 0] = w;
    HEAP32[(out >> 2) + 1] = h;
    if (w > maxW || h > maxH) return 0;  // measured, not drawn
    canvas.width = w;
    canvas.height = h;
    c.font = font;
    c.textBaseline = "alphabetic";
    c.fillStyle = "rgb(" + r + "," + g + "," + b + ")";
    c.clearRect(0, 0, w, h);
    c.fillText(line, 0, ascent);
    const pixels = c.getImageData(0, 0, w, h).data;
    const ptr = _malloc(pixels.length);
    if (!ptr) return 0;
    HEAPU8.set(pixels, ptr);
    return ptr;
});
// clang-format on

// The desktop's bounds: a line as wide as a big texture and a few times its size high.
constexpr int kMaxTextWidth = 4096;
constexpr int kMaxTextLines = 4;
constexpr float kMaxFontSize = 1000;

// The family name a font file goes by in the page.
std::string familyOf(const std::string& fontFile) {
    std::string f = "twig-";
    for (char ch : fontFile) f += (std::isalnum((unsigned char)ch) ? ch : '-');
    return f;
}

}  // namespace

Texture* Texture::createWithText(const std::string& text, const std::string& fontFile, float fontSize,
                                 Rgb8 color) {
    static std::map<std::pair<uint64_t, std::string>, bool> fonts;
    auto& files = Files::getInstance();
    const std::string family = familyOf(fontFile);
    auto key = std::make_pair(files.getSourceGeneration(), fontFile);
    auto known = fonts.find(key);
    if (known == fonts.end()) {
        auto data = files.readFile(fontFile);
        if (!data) {
            log("twig", "font not found: %s", fontFile.c_str());
            return nullptr;
        }
        bool ok = twig_text_font(family.c_str(), data->data(), int(data->size())) != 0;
        known = fonts.emplace(key, ok).first;
    }
    if (!known->second) {
        log("twig", "cannot open font %s", fontFile.c_str());
        return nullptr;
    }
    if (text.empty()) return nullptr;
    if (!(fontSize <= kMaxFontSize)) {  // NaN too
        log("twig", "font size %g of %s is too big to draw", double(fontSize), fontFile.c_str());
        return nullptr;
    }
    int size = fontSize < 1 ? 1 : int(fontSize + 0.5f);
    int wh[2] = {0, 0};
    auto* pixels = reinterpret_cast<unsigned char*>(twig_text_draw(text.c_str(), family.c_str(), size,
                                                                   color.r, color.g, color.b, kMaxTextWidth,
                                                                   kMaxTextLines * size + 64, wh));
    if (!pixels && wh[0] > 0) {
        log("twig", "text with font %s would be %dx%d pixels at size %d; not drawn", fontFile.c_str(), wh[0],
            wh[1], size);
        return nullptr;
    }
    if (!pixels) {
        log("twig", "cannot render text with %s", fontFile.c_str());
        return nullptr;
    }
    Texture* t = createWithRGBA(pixels, wh[0], wh[1]);
    free(pixels);
    return t;
}

}  // namespace twig
