#include "engine/render/texture.h"

#include <png.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstring>
#include <utility>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/render/gl.h"

namespace twig {
namespace {

// Bigger than any picture we ship; a corrupt header must not make us allocate gigabytes.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 8192LL * 8192LL;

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

Texture2D* Texture2D::createWithRGBA(const unsigned char* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return nullptr;
    size_t bytes = size_t(width) * size_t(height) * 4;
    std::string straight(reinterpret_cast<const char*>(pixels), bytes);
    std::string pre(bytes, '\0');
    for (size_t i = 0; i < bytes; i += 4) {
        unsigned a = pixels[i + 3];
        // Rounded, so a full-alpha texel keeps its exact colour.
        pre[i + 0] = char((pixels[i + 0] * a + 127) / 255);
        pre[i + 1] = char((pixels[i + 1] * a + 127) / 255);
        pre[i + 2] = char((pixels[i + 2] * a + 127) / 255);
        pre[i + 3] = char(a);
    }
    auto* t = new Texture2D();
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(straight);
    t->name_ = uploadRGBA(reinterpret_cast<const unsigned char*>(pre.data()), width, height);
    t->autorelease();
    return t;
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

Texture2D* TextureCache::addImage(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    auto data = FileUtils::getInstance().getDataFromFile(file);
    if (!data) {
        log("twig", "image not found: %s", file.c_str());
        return nullptr;
    }
    std::string rgba;
    int w = 0, h = 0;
    if (!decodePNG(*data, rgba, w, h)) {
        log("twig", "image is not a readable PNG: %s", file.c_str());
        return nullptr;
    }
    Texture2D* t = Texture2D::createWithRGBA(reinterpret_cast<const unsigned char*>(rgba.data()), w, h);
    if (!t) {
        log("twig", "cannot make a texture of %s (%dx%d)", file.c_str(), w, h);
        return nullptr;
    }
    t->retain();
    textures_[file] = t;
    return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
    for (auto& [key, t] : textures_) t->release();
    textures_.clear();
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
