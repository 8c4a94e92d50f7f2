#include "engine/render/texture.h"

#include <png.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstring>
#include <optional>
#include <utility>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/render/gl.h"

namespace twig {
namespace {

// Bigger than any picture we ship (the largest is about 2 million pixels) or any screen we
// capture; a small file whose header claims a huge picture must not make us allocate gigabytes
// (8192 x 8192 decodes to 256 MB and, with its copies, peaks above a gigabyte).
constexpr int kMaxImageSide = 8192;
constexpr long long kMaxImagePixels = 4096LL * 4096LL;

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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 premultiplied);
    return name;
}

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
    auto& files = FileUtils::getInstance();
    FontKey key{files.getSourceGeneration(), name, size};
    found = true;
    auto it = cache.fonts.find(key);
    if (it != cache.fonts.end()) return it->second;
    FontKey fileKey{key.source, name, 0};
    auto b = cache.bytes.find(fileKey);
    if (b == cache.bytes.end()) {
        auto data = files.getDataFromFile(name);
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

}  // namespace

namespace {

// Premultiplies into `out` and reports what the picture holds. round(c * a / 255) without a
// division: this runs over every texel of every picture on the load path.
struct Scan {
    bool opaque = true, uniform = true;
};

Scan premultiply(const unsigned char* in, unsigned char* out, size_t bytes) {
    Scan scan;
    uint32_t first = 0;
    for (size_t i = 0; i < bytes; i += 4) {
        const unsigned a = in[i + 3];
        if (a == 255) {
            std::memcpy(out + i, in + i, 4);
        } else {
            scan.opaque = false;
            for (int k = 0; k < 3; ++k) {
                unsigned t = in[i + k] * a + 128;
                out[i + k] = (unsigned char)((t + (t >> 8)) >> 8);
            }
            out[i + 3] = (unsigned char)a;
        }
        uint32_t texel;
        std::memcpy(&texel, out + i, 4);
        if (i == 0) first = texel;
        else if (texel != first) scan.uniform = false;
    }
    return scan;
}

}  // namespace

Texture2D* Texture2D::createWithRGBA(const unsigned char* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return nullptr;
    size_t bytes = size_t(width) * size_t(height) * 4;
    std::string pre(bytes, '\0');
    auto* out = reinterpret_cast<unsigned char*>(pre.data());
    Scan scan = premultiply(pixels, out, bytes);
    auto* t = new Texture2D();
    t->width_ = width;
    t->height_ = height;
    t->opaque_ = scan.opaque;
    t->uniform_ = scan.uniform;
    if (scan.uniform) t->uniformColor_ = Color4B{out[0], out[1], out[2], out[3]};
    t->name_ = uploadRGBA(out, width, height);
    t->autorelease();
    return t;
}

bool Texture2D::readPixels(std::string& rgba) const {
    if (!name_) return false;
    while (glGetError() != GL_NO_ERROR) {
        // Earlier errors are not this read's.
    }
    GLint prev = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        rgba.assign(getBytes(), '\0');
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        ok = glGetError() == GL_NO_ERROR;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev));
    glDeleteFramebuffers(1, &fbo);
    return ok;
}

Texture2D* Texture2D::createEmpty(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return nullptr;
    auto* t = new Texture2D();
    t->width_ = width;
    t->height_ = height;
    t->name_ = uploadRGBA(nullptr, width, height);
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithText(const std::string& text, const std::string& fontFile,
                                     float fontSize, Color3B color) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("twig", "cannot start the font renderer: %s", TTF_GetError());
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
    int w = rgba->w, h = rgba->h;
    std::string rows(size_t(w) * size_t(h) * 4, '\0');
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y)
        std::memcpy(&rows[size_t(y) * w * 4], static_cast<const char*>(rgba->pixels) + y * rgba->pitch,
                    size_t(w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return createWithRGBA(reinterpret_cast<const unsigned char*>(rows.data()), w, h);
}

Texture2D::~Texture2D() {
    if (name_) glDeleteTextures(1, &name_);
}

TextureCache& TextureCache::getInstance() {
    static TextureCache instance;
    return instance;
}

namespace {

// Reads and decodes a picture on the search path; a log line says why not.
bool loadPicture(const std::string& file, std::string& rgba, int& w, int& h) {
    auto data = FileUtils::getInstance().getDataFromFile(file);
    if (!data) {
        log("twig", "image not found: %s", file.c_str());
        return false;
    }
    if (!decodePNG(*data, rgba, w, h)) {
        log("twig", "image is not a readable PNG: %s", file.c_str());
        return false;
    }
    return true;
}

SpriteFrame wholeTexture(Texture2D* t) {
    SpriteFrame f;
    f.texture = t;
    f.rect = Rect(0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh()));
    f.opaque = t->isOpaque();
    f.uniform = t->isUniform();
    f.uniformColor = t->getUniformColor();
    return f;
}

// Border around each picture on a page, filled with the picture's edge texels: linear filtering
// at a picture's edge then reads what clamping to the edge of a texture of its own would.
constexpr int kPagePadding = 2;

}  // namespace

Texture2D* TextureCache::addImage(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    std::string rgba;
    int w = 0, h = 0;
    if (!loadPicture(file, rgba, w, h)) return nullptr;
    Texture2D* t = Texture2D::createWithRGBA(reinterpret_cast<const unsigned char*>(rgba.data()), w, h);
    if (!t) {
        log("twig", "cannot make a texture of %s (%dx%d)", file.c_str(), w, h);
        return nullptr;
    }
    t->retain();
    textures_[file] = t;
    return t;
}

const SpriteFrame* TextureCache::addSpriteFrame(const std::string& file) {
    auto it = frames_.find(file);
    if (it != frames_.end()) return &it->second;
    if (!sharedPages_ || textures_.count(file)) {
        Texture2D* t = addImage(file);
        return t ? &(frames_[file] = wholeTexture(t)) : nullptr;
    }
    std::string rgba;
    int w = 0, h = 0;
    if (!loadPicture(file, rgba, w, h)) return nullptr;
    const auto* px = reinterpret_cast<const unsigned char*>(rgba.data());
    if (w <= kMaxPagedSide && h <= kMaxPagedSide)
        if (auto f = putOnPage(px, w, h)) return &(frames_[file] = *f);
    Texture2D* t = Texture2D::createWithRGBA(px, w, h);
    if (!t) {
        log("twig", "cannot make a texture of %s (%dx%d)", file.c_str(), w, h);
        return nullptr;
    }
    textures_[file] = retained(t);
    return &(frames_[file] = wholeTexture(t));
}

bool TextureCache::place(Page& page, int w, int h, int& x, int& y) {
    Shelf* best = nullptr;
    for (Shelf& s : page.shelves)
        if (h <= s.height && s.x + w <= kPageSide && (!best || s.height < best->height)) best = &s;
    if (!best) {
        int top = page.shelves.empty() ? 0 : page.shelves.back().y + page.shelves.back().height;
        if (top + h > kPageSide || w > kPageSide) return false;
        page.shelves.push_back(Shelf{top, h, 0});
        best = &page.shelves.back();
    }
    x = best->x;
    y = best->y;
    best->x += w;
    return true;
}

std::optional<SpriteFrame> TextureCache::putOnPage(const unsigned char* rgba, int w, int h) {
    const int P = kPagePadding, pw = w + 2 * P, ph = h + 2 * P;
    int x = 0, y = 0;
    Page* page = nullptr;
    for (Page& p : pages_)
        if (p.open && place(p, pw, ph, x, y)) {
            page = &p;
            break;
        }
    if (!page) {
        Texture2D* t = Texture2D::createEmpty(kPageSide, kPageSide);
        if (!t) return std::nullopt;
        pages_.push_back(Page{retained(t), {}, true});
        page = &pages_.back();
        if (!place(*page, pw, ph, x, y)) return std::nullopt;
    }

    std::string padded(size_t(pw) * size_t(ph) * 4, '\0');
    auto* out = reinterpret_cast<unsigned char*>(padded.data());
    const size_t row = size_t(pw) * 4;
    Scan scan;
    for (int r = 0; r < h; ++r) {
        Scan line = premultiply(rgba + size_t(r) * w * 4, out + (r + P) * row + P * 4, size_t(w) * 4);
        scan.opaque &= line.opaque;
        scan.uniform &= line.uniform && std::memcmp(out + (r + P) * row + P * 4, out + P * row + P * 4, 4) == 0;
    }
    for (int r = P; r < P + h; ++r) {
        unsigned char* line = out + r * row;
        for (int k = 0; k < P; ++k) {
            std::memcpy(line + k * 4, line + P * 4, 4);
            std::memcpy(line + (P + w + k) * 4, line + (P + w - 1) * 4, 4);
        }
    }
    for (int k = 0; k < P; ++k) {
        std::memcpy(out + k * row, out + P * row, row);
        std::memcpy(out + (P + h + k) * row, out + (P + h - 1) * row, row);
    }
    glBindTexture(GL_TEXTURE_2D, page->texture->getName());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, out);

    SpriteFrame f;
    f.texture = page->texture;
    f.rect = Rect(float(x + P), float(y + P), float(w), float(h));
    f.opaque = scan.opaque;
    f.uniform = scan.uniform;
    if (scan.uniform) {
        const unsigned char* c = out + P * row + P * 4;
        f.uniformColor = Color4B{c[0], c[1], c[2], c[3]};
    }
    return f;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
    for (auto& [key, t] : textures_) t->release();
    for (Page& p : pages_) p.texture->release();
    textures_.clear();
    frames_.clear();
    pages_.clear();
}

void TextureCache::removeUnusedTextures() {
    // Frames do not hold their texture: a texture only the cache holds is one no sprite shows.
    auto forget = [this](Texture2D* t) {
        std::erase_if(frames_, [t](const auto& entry) { return entry.second.texture == t; });
        t->release();
    };
    std::erase_if(textures_, [&](const auto& entry) {
        if (entry.second->getReferenceCount() != 1) return false;
        forget(entry.second);
        return true;
    });
    std::erase_if(pages_, [&](const Page& p) {
        if (p.texture->getReferenceCount() != 1) return false;
        forget(p.texture);
        return true;
    });
}

void TextureCache::closePages() {
    for (Page& p : pages_) p.open = false;
}

size_t TextureCache::getBytes() const {
    size_t bytes = 0;
    for (auto& [key, t] : textures_) bytes += t->getBytes();
    for (const Page& p : pages_) bytes += p.texture->getBytes();
    return bytes;
}

bool decodePNG(const std::string& bytes, std::string& rgba, int& width, int& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (image.width == 0 || image.height == 0 || image.width > unsigned(kMaxImageSide) ||
        image.height > unsigned(kMaxImageSide) ||
        (long long)image.width * image.height > kMaxImagePixels) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::string out(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = int(image.width);
    height = int(image.height);
    rgba = std::move(out);
    return true;
}

bool writePNG(const std::string& path, const unsigned char* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba, 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

}  // namespace twig
