#include "engine/render/picture_cache.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/ref_ptr.h"
#include "engine/render/gl.h"
#include "engine/render/picture_loader.h"
#include "engine/render/texture.h"

namespace twig {

PictureCache& PictureCache::getInstance() {
    static PictureCache instance;
    return instance;
}

namespace {

// A picture on the search path, decoded ahead or now; a log line says why not.
PreparedPicture loadPicture(const std::string& file, PictureLoader::Shape shape) {
    PreparedPicture p = PictureLoader::getInstance().take(file, shape);
    if (p.fault == PreparedPicture::Fault::NotFound) log("twig", "image not found: %s", file.c_str());
    if (p.fault == PreparedPicture::Fault::NotPNG)
        log("twig", "image is not a readable PNG: %s", file.c_str());
    return p;
}

// A prepared picture as a texture of its own (its page border, if it has one, cut off; a
// one-colour picture's first texel is all its texture takes).
Texture* ownTexture(const std::string& file, const PreparedPicture& p) {
    const bool cut = p.border && !p.scan.uniform;
    std::string alone = cut ? p.withoutBorder() : std::string();
    const std::string& px = cut ? alone : p.pixels;
    Texture* t = Texture::createPremultiplied(reinterpret_cast<const unsigned char*>(px.data()), p.width,
                                              p.height, p.scan, p.uniformColor, &p.extent, false);
    if (!t) log("twig", "cannot make a texture of %s (%dx%d)", file.c_str(), p.width, p.height);
    return t;
}

PicturePlace wholeTexture(Texture* t) {
    PicturePlace f;
    f.texture = t;
    f.rect = Rect(0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh()));
    f.scale = t->getContentScale();
    f.opaque = t->isOpaque();
    f.uniform = t->isUniform();
    f.uniformColor = t->getUniformColor();
    f.extent = t->getExtent();
    return f;
}

}  // namespace

bool PictureCache::sharesAPage(const PreparedPicture& p) {
    // A one-colour picture is one texel of its own, drawn as a flat colour.
    const bool alone = p.scan.uniform || (p.scan.opaque && std::max(p.width, p.height) > kMaxPagedOpaqueSide);
    return p.border == kPagePadding && !alone;
}

PictureLoader::Shape PictureCache::pictureShape() const {
    return sharedPages_ ? PictureLoader::Shape{kPagePadding, kMaxPagedSide, kMaxPagedOpaqueSide}
                        : PictureLoader::Shape{};
}

void PictureCache::choosePictureSet(float pixelsPerPoint) {
    const int set = pictureSetFor(pixelsPerPoint);
    if (set == pictureSet_) return;
    dropAllTextures();
    pictureSet_ = set;
}

PictureCache::Source PictureCache::sourceOf(const std::string& file) {
    if (pictureSet_ == 1 || file.empty() || file.front() == '/') return {file, 1};
    auto& files = Files::getInstance();
    if (files.getSourceGeneration() != sharpTwinsGeneration_) {
        sharpTwins_.clear();
        sharpTwinsGeneration_ = files.getSourceGeneration();
    }
    const std::string sharp = kSharpFolder + file;
    auto it = sharpTwins_.find(file);
    if (it == sharpTwins_.end()) it = sharpTwins_.emplace(file, files.exists(sharp)).first;
    return it->second ? Source{sharp, float(pictureSet_)} : Source{file, 1};
}

PreparedPicture PictureCache::loadChosen(const std::string& file, PictureLoader::Shape shape,
                                         Source& source) {
    source = sourceOf(file);
    if (source.scale != 1) {
        PreparedPicture p = PictureLoader::getInstance().take(source.file, shape);
        if (p.ok() && std::max(p.width, p.height) <= Texture::getMaxSide()) return p;
        source = {file, 1};
    }
    return loadPicture(file, shape);
}

Texture* PictureCache::getTexture(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    Source source;
    PreparedPicture p = loadChosen(file, PictureLoader::Shape{}, source);
    if (!p.ok()) return nullptr;
    Texture* t = ownTexture(file, p);
    if (!t) return nullptr;
    t->setContentScale(source.scale);
    rememberFile(t, source.file, PictureLoader::Shape{}, p);
    textures_[file] = retained(t);
    madeForNewScene_.insert(t);
    return t;
}

bool PictureCache::onClosedPage(const PicturePlace& frame) const {
    for (const Page& p : pages_)
        if (p.texture == frame.texture) return !p.open;
    return false;
}

const PicturePlace* PictureCache::getPicture(const std::string& file) {
    // A picture an earlier scene put on its page is put again on this scene's: sharing it would
    // keep that whole page alive for a picture or two. Sprites showing the old place keep it.
    auto it = frames_.find(file);
    if (it != frames_.end() && !onClosedPage(it->second)) return &it->second;
    if (!sharedPages_ || textures_.count(file)) {
        Texture* t = getTexture(file);
        return t ? &(frames_[file] = wholeTexture(t)) : nullptr;
    }
    Source source;
    PreparedPicture p = loadChosen(file, pictureShape(), source);
    if (!p.ok()) return nullptr;
    if (sharesAPage(p))
        if (auto f = putOnPage(source.file, p)) {
            f->scale = source.scale;
            return &(frames_[file] = *f);
        }
    Texture* t = ownTexture(file, p);
    if (!t) return nullptr;
    t->setContentScale(source.scale);
    rememberFile(t, source.file, pictureShape(), p);
    textures_[file] = retained(t);
    madeForNewScene_.insert(t);
    return &(frames_[file] = wholeTexture(t));
}

void PictureCache::prefetch(const std::vector<std::string>& files, bool urgent) {
    // Pictures cached now are asked for too: the scene showing them may be the one that goes
    // (what nothing takes is let go of), and one on a page goes on the next scene's page again.
    if (!loadingAhead_) return;
    std::vector<std::string> chosen;
    chosen.reserve(files.size());
    for (const std::string& f : files) chosen.push_back(sourceOf(f).file);
    PictureLoader::getInstance().prefetch(chosen, pictureShape(), scenesEnded_, urgent);
}

bool PictureCache::makeIfDecoded(const std::string& file) {
    auto it = frames_.find(file);
    if (it != frames_.end() && !onClosedPage(it->second)) return false;
    if (!PictureLoader::getInstance().isReady(sourceOf(file).file)) return false;
    return getPicture(file) != nullptr;
}

uint64_t PictureCache::getDecodedOnGameThread() const {
    return PictureLoader::getInstance().getDecodedByCaller();
}

int PictureCache::maxPageSide() {
    if (!maxPageSide_) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
        maxPageSide_ = std::clamp(int(most), kPageSide, kMaxPageSide);
    }
    return maxPageSide_;
}

bool PictureCache::placeGrowing(Page& page, int w, int h, int& x, int& y) {
    const std::optional<PagePacker::Place> place = page.packer.find(w, h);
    if (!place) return false;
    Texture* t = page.texture;
    if ((place->pageWidth > t->width_ || place->pageHeight > t->height_) &&
        !t->growTo(place->pageWidth, place->pageHeight))
        return false;
    page.packer.take(*place);
    x = place->x;
    y = place->y;
    return true;
}

void PictureCache::rememberFile(Texture* t, const std::string& file, PictureLoader::Shape shape,
                                const PreparedPicture& p) {
    if (p.scan.uniform) return;
    Texture::Part part;
    part.file = file;
    part.shape = shape;
    part.cutBorder = true;
    part.width = p.width;
    part.height = p.height;
    t->parts_ = {std::move(part)};
}

std::optional<PicturePlace> PictureCache::putOnPage(const std::string& file, const PreparedPicture& picture) {
    const int pw = picture.paddedWidth(), ph = picture.paddedHeight();
    int x = 0, y = 0;
    Page* page = nullptr;
    for (Page& p : pages_)
        if (p.open && placeGrowing(p, pw, ph, x, y)) {
            page = &p;
            break;
        }
    if (!page) {
        Texture* t = Texture::createEmpty(kPageSide, kPageSide);
        if (!t) return std::nullopt;
        pages_.push_back(Page{retained(t), PagePacker(kPageSide, kPageSide, maxPageSide()), true});
        page = &pages_.back();
        if (!placeGrowing(*page, pw, ph, x, y)) return std::nullopt;
    }
    glBindTexture(GL_TEXTURE_2D, page->texture->getName());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, picture.pixels.data());
    // Only free room was written: no texel of the pictures already on the page changed, so
    // frames (and their copies) that show them stay as they were.
    Texture::Part part;
    part.file = file;
    part.shape = pictureShape();
    part.x = x;
    part.y = y;
    part.width = pw;
    part.height = ph;
    page->texture->parts_.push_back(std::move(part));

    PicturePlace f;
    f.texture = page->texture;
    const int P = picture.border;
    f.rect = Rect(float(x + P), float(y + P), float(picture.width), float(picture.height));
    f.opaque = picture.scan.opaque;
    f.uniform = picture.scan.uniform;
    if (f.uniform) f.uniformColor = picture.uniformColor;
    f.extent = picture.extent;
    for (Rect* r : {&f.extent.visible, &f.extent.opaqueInside})
        if (r->size.width > 0) r->origin = r->origin + f.rect.origin;
    return f;
}

Texture* PictureCache::findTexture(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second;
}

void PictureCache::dropAllTextures() {
    madeForNewScene_.clear();
    PictureLoader::getInstance().clear();
    for (auto& [key, t] : textures_) t->release();
    for (Page& p : pages_) p.texture->release();
    textures_.clear();
    frames_.clear();
    pages_.clear();
}

void PictureCache::dropUnusedTextures() {
    // What was asked for before the scene that just ended came, and is not taken yet, is not
    // coming: the scene it was for has been and gone.
    PictureLoader::getInstance().dropBefore(scenesEnded_++);
    // Frames do not hold their texture: a texture only the cache holds is one no sprite shows.
    auto forget = [this](Texture* t) {
        std::erase_if(frames_, [t](const auto& entry) { return entry.second.texture == t; });
        t->release();
    };
    // A texture made since the new scene began is the new scene's, held or not: skeleton pages
    // are made as its first frame draws, before this runs at that frame's end.
    std::erase_if(textures_, [&](const auto& entry) {
        if (entry.second->getReferenceCount() != 1 || madeForNewScene_.count(entry.second)) return false;
        forget(entry.second);
        return true;
    });
    std::erase_if(pages_, [&](const Page& p) {
        if (p.texture->getReferenceCount() != 1) return false;
        forget(p.texture);
        return true;
    });
}

void PictureCache::closePages() {
    for (Page& p : pages_) p.open = false;
    madeForNewScene_.clear();
}

size_t PictureCache::getBytes() const {
    size_t bytes = 0;
    for (auto& [key, t] : textures_) bytes += t->getBytes();
    for (const Page& p : pages_) bytes += p.texture->getBytes();
    return bytes;
}

}  // namespace twig
