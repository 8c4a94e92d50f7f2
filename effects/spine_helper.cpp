/*
 * Keeps skeletons loaded once in a map keyed by atlas name, and builds animation nodes on their
 * shared data so that later screens read no files. A load asks findCachedSkeleton first and then
 * stores through cacheSkeletonRenderer, which takes the map's reference and arranges for its
 * release at exit. The node operations accept a plain Node, cast it to the skeleton type they
 * need, and do nothing when the cast or the name look-up fails.
 */
#include "effects/spine_helper.h"

using namespace twig;

std::map<std::string, SkeletonRenderer*> skeleRendererCache;

namespace {

// Drops the cache's references when the process ends. Made on the first insertion, after the
// runtime's object pool exists, so it is torn down before that pool.
struct CacheRelease {
    ~CacheRelease() {
        for (auto& [key, r] : skeleRendererCache)
            if (r) r->release();
        skeleRendererCache.clear();
        Ref::drainDeferred();
    }
};

void ensureReleasedAtExit() {
    (void)Ref::pendingCount();  // makes sure the pool is built first
    // Built once, on the first call. Static objects are destroyed in reverse order of
    // construction, so this one runs while the pool touched above still exists.
    static CacheRelease release;
}

}  // namespace

void cacheSkeletonRenderer(const std::string& atlasName, SkeletonRenderer* renderer) {
    if (!renderer) return;
    ensureReleasedAtExit();
    // Retained before the old value is released: if the same renderer is stored again under its
    // own key, the count goes 1, 2, 1 instead of reaching zero in between.
    renderer->retain();
    auto it = skeleRendererCache.find(atlasName);
    if (it != skeleRendererCache.end()) {
        SkeletonRenderer* old = it->second;
        it->second = renderer;
        if (old) old->release();  // a look-up with [] leaves an empty entry
    } else {
        skeleRendererCache.emplace(atlasName, renderer);
    }
}

bool loadSkeletonIntoCache(const std::string& atlasName, const std::string& jsonName) {
    // An entry holding nullptr also passes this test, because findCachedSkeleton returns the
    // stored value itself; the load then fills that entry.
    if (findCachedSkeleton(atlasName)) return false;
    cacheSkeletonRenderer(atlasName, SkeletonRenderer::createWithFile(jsonName, atlasName, 1.0f));
    return true;
}

SkeletonRenderer* findCachedSkeleton(const std::string& atlasName) {
    // Uses find and not [], so asking for an unknown name adds no empty entry to the map.
    auto it = skeleRendererCache.find(atlasName);
    return it == skeleRendererCache.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- Spine_Helper

Scene* Spine_Helper::createScene() { return NodeFactory::sceneWith<Spine_Helper>(); }

Spine_Helper* Spine_Helper::create() { return NodeFactory::create<Spine_Helper>(); }

void Spine_Helper::init() { scheduleUpdate(); }

void Spine_Helper::update(float) {}

namespace {
SkeletonRenderer* skeletonOf(Node* node) { return dynamic_cast<SkeletonRenderer*>(node); }

// Shared gate of the slot operations. dynamic_cast turns a null node into a null result, so
// callers need to test only the returned slot.
Slot* slotOf(Node* node, const char* name) {
    SkeletonRenderer* r = skeletonOf(node);
    return r && name ? r->findSlot(name) : nullptr;
}
}  // namespace

float Spine_Helper::getAnimatonDuration(Node* node, const char* name) {
    SkeletonRenderer* r = skeletonOf(node);
    if (!r || !name || !r->getSkeletonData()) return 0;
    const Animation* a = r->getSkeletonData()->findAnimation(name);
    return a ? a->getDuration() : 0;
}

void Spine_Helper::hideSlot(Node* node, const char* name) {
    if (Slot* s = slotOf(node, name)) s->color.a = 0;
}

void Spine_Helper::showSlot(Node* node, const char* name) {
    if (Slot* s = slotOf(node, name)) s->color.a = 1.0f;
}

void Spine_Helper::slotOpacity(Node* node, const char* name, float alpha) {
    Slot* s = slotOf(node, name);
    if (!s) return;
    s->color.a = s->color.a < 0 ? 0 : alpha;
}

void Spine_Helper::addSkeletonSprite(Node*, const char*) {}

void Spine_Helper::loadIntoCache(const char* jsonName, const char* atlasName) {
    if (jsonName && atlasName) loadSkeletonIntoCache(atlasName, jsonName);
}

SkeletonAnimation* Spine_Helper::createFromCache(const char* atlasName) {
    // The false below leaves ownership of the data with the cached renderer, which therefore has
    // to outlive the node built here.
    SkeletonRenderer* cached = atlasName ? findCachedSkeleton(atlasName) : nullptr;
    // Without data createWithData gives the empty node and logs it.
    SkeletonAnimation* node =
        SkeletonAnimation::createWithData(cached ? cached->getSkeletonData() : nullptr, false);
    node->setScale(1.0f);
    return node;
}

void Spine_Helper::setAnimation(Node* node, int track, const char* name, bool loop) {
    // Needs a SkeletonAnimation: a node that is only a SkeletonRenderer has slots but is ignored
    // here.
    if (auto* a = dynamic_cast<SkeletonAnimation*>(node); a && name) a->setAnimation(track, name, loop);
}
