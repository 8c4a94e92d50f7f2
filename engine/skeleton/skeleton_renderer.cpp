/*
 * Puts a posed skeleton on screen as textured quads, and plays animations on it. Both init paths
 * end in initWithData, which retains the shared data and builds this node's own skeleton from it;
 * without data there is no skeleton, and the methods that need one do nothing or return an empty
 * result. Posing has two steps: bones and slots are changed first, then world transforms are
 * recomputed, because drawing and bounds read those. The animated node repeats this on each
 * update, after advancing its animation state.
 */
#include "engine/skeleton/skeleton_renderer.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/render/texture.h"
#include "engine/skeleton/atlas.h"
#include "engine/skeleton/skeleton_animation.h"

namespace twig {

// ---------------------------------------------------------------- SkeletonRenderer

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                                   float scale) {
    auto* n = new SkeletonRenderer();
    n->initWithFile(jsonFile, atlasFile, scale);
    return n;
}

SkeletonRenderer* SkeletonRenderer::createWithData(SkeletonData* data, bool ownsData) {
    auto* n = new SkeletonRenderer();
    n->initWithData(data, ownsData);
    return n;
}

SkeletonRenderer::~SkeletonRenderer() {
    // The skeleton goes first, since it was built on data_ and its slots point at attachments that
    // the data owns.
    skeleton_.reset();
    safeRelease(data_);
}

void SkeletonRenderer::initWithData(SkeletonData* data, bool ownsData) {
    if (!data) {
        log("twig", "skeleton node made without skeleton data; it stays empty");
        return;
    }
    // The node takes its own reference whatever ownsData says, and the destructor gives it back.
    // Data from createFromFiles arrives autoreleased, so this reference keeps it alive.
    data_ = retained(data);
    ownsData_ = ownsData;
    skeleton_ = std::make_unique<Skeleton>(data_);
}

bool SkeletonRenderer::initWithFile(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    std::string why;
    SkeletonData* data = SkeletonData::createFromFiles(jsonFile, atlasFile, scale, &why);
    if (!data) {
        log("twig", "skeleton %s with atlas %s is unusable: %s", jsonFile.c_str(), atlasFile.c_str(),
            why.c_str());
        return false;
    }
    initWithData(data, true);
    return true;
}

Bone* SkeletonRenderer::findBone(const std::string& name) const {
    return skeleton_ ? skeleton_->findBone(name) : nullptr;
}

Slot* SkeletonRenderer::findSlot(const std::string& name) const {
    return skeleton_ ? skeleton_->findSlot(name) : nullptr;
}

bool SkeletonRenderer::setAttachment(const std::string& slot, const std::string& attachment) {
    return skeleton_ && skeleton_->setAttachment(slot, attachment);
}

void SkeletonRenderer::setToSetupPose() {
    if (!skeleton_) return;
    // Resetting the pose alone would leave the old world transforms in place for draw and
    // getSkeletonBounds.
    skeleton_->setToSetupPose();
    skeleton_->updateWorldTransform();
}

void SkeletonRenderer::updateWorldTransform() {
    if (skeleton_) skeleton_->updateWorldTransform();
}

// The box is in the skeleton's own space, before the node's transform, and reflects the last world
// update. Corners spanning x -10 to 30 and y 0 to 20 give Rect(-10, 0, 40, 20).
Rect SkeletonRenderer::getSkeletonBounds() const {
    if (!skeleton_) return Rect();
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (const Slot* s : skeleton_->getDrawOrder()) {
        if (!s->attachment || s->color.a <= 0) continue;
        for (const Vec2& c : s->attachment->corners) {
            Vec2 p = s->bone->localToWorld(c);
            // The first corner seeds all four limits. Starting from the zeros would pull the
            // origin in: a skeleton covering x 50 to 80 would report 0 to 80.
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    return any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect();
}

void SkeletonRenderer::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!skeleton_ || opacity == 0) return;
    const float nodeR = color_.r / 255.0f, nodeG = color_.g / 255.0f, nodeB = color_.b / 255.0f;
    // Alpha comes from the opacity argument, while color_ supplies only red, green and blue.
    const float nodeA = opacity / 255.0f;
    quads_.clear();
    Texture* batchTexture = nullptr;
    // Sends the quads gathered so far under batchTexture, so it must run before that variable
    // changes. On the first texture the list is empty and nothing is sent.
    auto flush = [&]() {
        if (!quads_.empty() && batchTexture)
            renderer.addQuads(batchTexture, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quads_.data(),
                              quads_.size());
        quads_.clear();
    };
    // Slots are painted in draw order, so only neighbours sharing a texture are merged: textures
    // A, A, B, A take three addQuads calls.
    for (const Slot* s : skeleton_->getDrawOrder()) {
        const RegionAttachment* att = s->attachment;
        if (!att || !att->region) continue;
        float a = s->color.a * att->color.a * nodeA;
        if (!(a > 0)) continue;  // also NaN, which no byte can hold
        Texture* tex = att->region->page->texture();
        if (!tex) continue;
        if (tex != batchTexture) {
            flush();
            batchTexture = tex;
        }
        // Capped before the colours are multiplied by it, and so that the byte conversion below
        // cannot exceed 255.
        a = std::min(a, 1.0f);
        // Vertex colours are premultiplied, like the textures.
        auto channel = [&](float v) {
            // The cap applies after multiplying by alpha: 1.5 at alpha 0.5 stays 0.75. Adding 0.5
            // rounds to nearest, so 0.5 at alpha 0.5 gives 64.25, stored as 64.
            float x = v * a;
            return uint8_t(x > 0 ? std::min(x, 1.0f) * 255.0f + 0.5f : 0.0f);  // NaN gives 0
        };
        uint8_t r = channel(s->color.r * att->color.r * nodeR);
        uint8_t g = channel(s->color.g * att->color.g * nodeG);
        uint8_t b = channel(s->color.b * att->color.b * nodeB);
        uint8_t al = uint8_t(a * 255.0f + 0.5f);
        // Corners are in bone space; the bone's world transform takes them to skeleton space, then
        // the node's transform is applied.
        AffineTransform m = transform.concat(s->bone->getWorldTransform());
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 p = m.apply(att->corners[i]);
            v[i] = Vertex{p.x, p.y, r, g, b, al, att->u[i], att->v[i]};
        }
        quads_.push_back(Quad{v[0], v[1], v[2], v[3]});
    }
    // The last batch has no texture change after it to send it.
    flush();
}

// ---------------------------------------------------------------- SkeletonAnimation

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data, bool ownsData) {
    auto* n = new SkeletonAnimation();
    n->initWithData(data, ownsData);
    // Scheduled even if loading failed; update then returns at once.
    n->scheduleUpdate();
    return n;
}

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& jsonFile,
                                                     const std::string& atlasFile, float scale) {
    auto* n = new SkeletonAnimation();
    n->initWithFile(jsonFile, atlasFile, scale);
    n->scheduleUpdate();
    return n;
}

const Animation* SkeletonAnimation::findAnimation(const std::string& name) const {
    return data_ ? data_->findAnimation(name) : nullptr;
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    if (!skeleton_) return nullptr;
    const Animation* a = findAnimation(name);
    if (!a) {
        log("twig", "skeleton has no animation %s", name.c_str());
        return nullptr;
    }
    TrackEntry* e = state_.setAnimation(track, a, loop);
    // Poses now, so the new animation shows without waiting for the next update.
    applyPose();
    return e;
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    if (!skeleton_) return nullptr;
    const Animation* a = findAnimation(name);
    if (!a) {
        log("twig", "skeleton has no animation %s", name.c_str());
        return nullptr;
    }
    // Must be read before the call below, which can fill the track. An animation queued behind a
    // current one needs no immediate pose.
    bool wasEmpty = !state_.getCurrent(track);
    TrackEntry* e = state_.addAnimation(track, a, loop, delay);
    if (wasEmpty) applyPose();
    return e;
}

TrackEntry* SkeletonAnimation::getCurrent(int track) const { return state_.getCurrent(track); }

void SkeletonAnimation::clearTracks() {
    state_.clearTracks();
    applyPose();
}

void SkeletonAnimation::clearTrack(int track) {
    state_.clearTrack(track);
    applyPose();
}

void SkeletonAnimation::applyPose() {
    if (!skeleton_) return;
    state_.apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

void SkeletonAnimation::update(float dt) {
    if (!skeleton_) return;
    // Time advances before posing, so the pose matches the end of this step.
    state_.update(dt);
    applyPose();
}

}  // namespace twig
