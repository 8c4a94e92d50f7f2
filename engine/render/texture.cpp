#include "engine/render/texture.h"

#ifndef __EMSCRIPTEN__  // the browser draws text itself (text_raster_web.cpp)
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/misuse.h"
#include "engine/render/gl.h"
#include "engine/render/picture_loader.h"
#include "engine/render/render_context.h"

namespace twig {
namespace {

// What every GLES2 device and Mesa take, and more than any picture or screen needs.
constexpr int kMaxImageSide = 8192;
#ifndef __EMSCRIPTEN__
constexpr int kMaxTextWidth = 4096;
constexpr int kMaxTextLines = 4;
constexpr float kMaxFontSize = 1000;
#endif

// The largest side a texture has here: ours, or less where the GL takes less.
int mostSide() {
    static int most = 0;
    if (!most) {
        GLint gl = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gl);
        if (gl <= 0) return kMaxImageSide;  // no GL to ask yet
        most = std::min(kMaxImageSide, int(gl));
    }
    return most;
}

// False for a size no texture is made of. Too large is a mistake of the caller's, told once: the
// GL would have made a texture that draws nothing. One texel (a one-colour picture) fits any GL.
bool sizeTaken(int width, int height, bool oneTexel = false) {
    if (width <= 0 || height <= 0) return false;
    const int most = oneTexel ? kMaxImageSide : mostSide();
    if (width <= most && height <= most) return true;
    reportMisuse(
        "texture size",
        "texture of %dx%d pixels not made: at most %d a side is taken here; use a smaller picture or "
        "cut it into pieces",
        width, height, most);
    return false;
}

GLuint uploadRGBA(const unsigned char* premultiplied, int width, int height) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Odd widths are still tightly packed rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GLES2 allows non-power-of-two sizes only without mipmaps and with clamping.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, premultiplied);
    return name;
}

#ifndef __EMSCRIPTEN__
struct FontKey {
    uint64_t source;  // a name means another file once the resource source changes
    std::string name;
    int size;
    bool operator<(const FontKey& o) const {
        if (source != o.source) return source < o.source;
        return size != o.size ? size < o.size : name < o.name;
    }
};

// Labels ask for the same few fonts over and over; opening a face each time is slow. The font
// renderer reads a face from its bytes as long as it is open, so they are kept beside it. Closed
// at exit so leak checkers see a clean process.
struct FontCache {
    std::map<FontKey, std::string> bytes;
    std::map<FontKey, TTF_Font*> fonts;
    ~FontCache() {
        for (auto& [key, font] : fonts) TTF_CloseFont(font);
        if (TTF_WasInit()) TTF_Quit();
    }
};

// nullptr with found == false when there is no such file.
TTF_Font* openFont(const std::string& name, int size, bool& found) {
    static FontCache cache;
    auto& files = Files::getInstance();
    FontKey key{files.getSourceGeneration(), name, size};
    found = true;
    auto it = cache.fonts.find(key);
    if (it != cache.fonts.end()) return it->second;
    FontKey fileKey{key.source, name, 0};
    auto b = cache.bytes.find(fileKey);
    if (b == cache.bytes.end()) {
        auto data = files.readFile(name);
        if (!data) {
            found = false;
            return nullptr;
        }
        b = cache.bytes.emplace(fileKey, std::move(*data)).first;
    }
    TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(b->second.data(), int(b->second.size())), 1, size);
    if (font) cache.fonts[key] = font;
    return font;
}

#endif

}  // namespace

namespace {

std::string repeated(const std::string& texel, size_t times) {
    std::string out;
    out.reserve(texel.size() * times);
    for (size_t i = 0; i < times; ++i) out += texel;
    return out;
}

}  // namespace

Texture* Texture::createWithRGBA(const unsigned char* pixels, int width, int height) {
    // Ours only here: whether the GL must take the whole size shows once the pixels are scanned.
    if (!pixels || !sizeTaken(width, height, true)) return nullptr;
    size_t bytes = size_t(width) * size_t(height) * 4;
    std::string pre(bytes, '\0');
    auto* out = reinterpret_cast<unsigned char*>(pre.data());
    PictureScan scan = premultiply(pixels, out, bytes);
    return createPremultiplied(out, width, height, scan, Rgba8{out[0], out[1], out[2], out[3]});
}

Texture* Texture::createPremultiplied(const unsigned char* pixels, int width, int height, PictureScan scan,
                                      Rgba8 uniformColor, const PictureExtent* extent, bool keepPixels) {
    if (!pixels || !sizeTaken(width, height, scan.uniform)) return nullptr;
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->opaque_ = scan.opaque;
    t->uniform_ = scan.uniform;
    // A one-colour picture samples the same at any size: one texel holds it (the popups' dimmer
    // is a whole screen of it). Its size stays the picture's, for sprites and texture coordinates.
    if (scan.uniform) t->uniformColor_ = uniformColor;
    t->extent_ = extent ? *extent : measureExtent(pixels, width, height, size_t(width) * 4, scan.opaque);
    t->name_ = scan.uniform ? uploadRGBA(pixels, 1, 1) : uploadRGBA(pixels, width, height);
    if (keepPixels && !scan.uniform) {
        Part part;
        part.pixels = std::make_shared<const std::string>(reinterpret_cast<const char*>(pixels),
                                                          size_t(width) * size_t(height) * 4);
        part.width = width;
        part.height = height;
        t->parts_.push_back(std::move(part));
    }
    return t;
}

void Texture::remakeGL() {
    if (uniform_) {
        const unsigned char texel[4] = {uniformColor_.r, uniformColor_.g, uniformColor_.b, uniformColor_.a};
        name_ = uploadRGBA(texel, 1, 1);
    } else {
        name_ = uploadRGBA(nullptr, width_, height_);
    }
    for (const Part& part : parts_) {
        std::string decoded;
        const std::string* px = part.pixels.get();
        if (!px) {
            PreparedPicture p = PictureLoader::getInstance().take(part.file, part.shape);
            if (!p.ok()) {
                log("twig", "cannot make %s again: it no longer reads", part.file.c_str());
                continue;
            }
            decoded = part.cutBorder && p.border ? p.withoutBorder() : std::move(p.pixels);
            px = &decoded;
        }
        if (px->size() < size_t(part.width) * size_t(part.height) * 4) continue;
        glBindTexture(GL_TEXTURE_2D, name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, part.x, part.y, part.width, part.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        px->data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    markChanged();
}

namespace {

// Runs fn with the texture bound as the framebuffer's colour (what reads and copies read from),
// then binds back the framebuffer that was bound. False, fn not run, when GL cannot draw into
// it; else fn's result, false too when GL reported an error on the way.
bool readingFrom(GLuint texture, const std::function<bool()>& fn) {
    while (glGetError() != GL_NO_ERROR) {
        // Earlier errors are not ours.
    }
    GLint prev = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && fn() &&
              glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev));
    glDeleteFramebuffers(1, &fbo);
    return ok;
}

}  // namespace

bool Texture::readPixels(std::string& rgba) const {
    if (!name_) return false;
    const int w = uniform_ ? 1 : width_, h = uniform_ ? 1 : height_;
    const bool ok = readingFrom(name_, [&] {
        rgba.assign(size_t(w) * size_t(h) * 4, '\0');
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return true;
    });
    // The one texel of a one-colour picture stands for all of them.
    if (ok && uniform_) rgba = repeated(rgba, size_t(width_) * size_t(height_));
    return ok;
}

Texture::Texture() {
    markChanged();
    RenderContext::getInstance().add(this);
}

void Texture::markChanged() {
    static std::atomic<uint64_t> versions{0};
    version_ = ++versions;
}

Texture* Texture::createEmpty(int width, int height) {
    if (!sizeTaken(width, height)) return nullptr;
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->extent_.visible = Rect(0, 0, float(width), float(height));
    t->name_ = uploadRGBA(nullptr, width, height);
    return t;
}

bool Texture::growTo(int width, int height) {
    if (width < width_ || height < height_ || width > kMaxImageSide || height > kMaxImageSide) return false;
    GLuint grown = 0;
    const bool ok = readingFrom(name_, [&] {
        // Texel (x, y) of the old texture is pixel (x, y) of its framebuffer: rows keep their order.
        grown = uploadRGBA(nullptr, width, height);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width_, height_);
        return true;
    });
    if (!ok) {
        if (grown) glDeleteTextures(1, &grown);
        return false;
    }
    glDeleteTextures(1, &name_);
    name_ = grown;
    width_ = width;
    height_ = height;
    extent_.visible = Rect(0, 0, float(width), float(height));
    markChanged();
    return true;
}

#ifndef __EMSCRIPTEN__
Texture* Texture::createWithText(const std::string& text, const std::string& fontFile, float fontSize,
                                 Rgb8 color) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("twig", "cannot start the font renderer: %s", TTF_GetError());
        return nullptr;
    }
    if (!(fontSize <= kMaxFontSize)) {  // NaN too
        log("twig", "font size %g of %s is too big to draw", double(fontSize), fontFile.c_str());
        return nullptr;
    }
    int size = fontSize < 1 ? 1 : int(fontSize + 0.5f);
    bool found = false;
    TTF_Font* font = openFont(fontFile, size, found);
    if (!found) {
        log("twig", "font not found: %s", fontFile.c_str());
        return nullptr;
    }
    if (!font) {
        log("twig", "cannot open font %s: %s", fontFile.c_str(), TTF_GetError());
        return nullptr;
    }
    if (text.empty()) return nullptr;
    // Measured before it is drawn: a damaged font (a tiny em, a huge ascent) would otherwise have
    // a one-line label ask for a surface of tens of megabytes. A line is as wide as a big texture
    // and a few times its size high.
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0 || w > kMaxTextWidth || h > kMaxTextLines * size + 64) {
        log("twig", "text with font %s would be %dx%d pixels at size %d; not drawn", fontFile.c_str(), w, h,
            size);
        return nullptr;
    }
    SDL_Color c{color.r, color.g, color.b, 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), c);
    if (!rendered) {
        log("twig", "cannot render text with %s: %s", fontFile.c_str(), TTF_GetError());
        return nullptr;
    }
    // Blended output is straight-alpha ARGB; bring it to the byte order GL wants.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) {
        log("twig", "cannot convert text surface: %s", SDL_GetError());
        return nullptr;
    }
    w = rgba->w;
    h = rgba->h;
    std::string rows(size_t(w) * size_t(h) * 4, '\0');
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y)
        std::memcpy(&rows[size_t(y) * w * 4], static_cast<const char*>(rgba->pixels) + y * rgba->pitch,
                    size_t(w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return createWithRGBA(reinterpret_cast<const unsigned char*>(rows.data()), w, h);
}

#endif

int Texture::getMaxSide() { return mostSide(); }

Texture::~Texture() {
    RenderContext::getInstance().remove(this);
    if (name_) glDeleteTextures(1, &name_);
}

}  // namespace twig
