// The process-wide skeleton cache and a few operations on skeleton nodes.
//
// The splash screen loads each character once ("Tiger.atlas" with "Tiger.json", ...) into
// skeleRendererCache; scenes build their animated nodes from the cached data without owning it:
//
//   auto* r = skeleRendererCache["Girl.atlas"];
//   auto* girl = twig::SkeletonAnimation::createWithData(r->getSkeletonData(), false);
//
// The cached renderers are never added to a scene.
#pragma once
#include <map>
#include <string>

#include "engine/scene/node_factory.h"
#include "engine/scene/scene.h"
#include "engine/skeleton/skeleton_animation.h"

// Atlas file name -> renderer. The map holds one reference on every value; insert through
// cacheSkeletonRenderer so that a value replaced under the same key loses it. Emptied (the
// references dropped) when the process exits. An empty entry, as a look-up with [] of an absent
// name leaves behind, counts as absent everywhere.
extern std::map<std::string, twig::SkeletonRenderer*> skeleRendererCache;

// Stores renderer under key, taking a reference on it and dropping the one on the renderer that
// was there before. nullptr is ignored.
void cacheSkeletonRenderer(const std::string& atlasName, twig::SkeletonRenderer* renderer);
// When atlasName is not yet cached: loads jsonName with that atlas at scale 1.0 and caches the
// renderer, even an empty one (a broken file is logged once, not read again). Returns whether it
// loaded anything now; an entry already present stays as it is.
bool loadSkeletonIntoCache(const std::string& atlasName, const std::string& jsonName);
// The cached renderer, or nullptr.
twig::SkeletonRenderer* findCachedSkeleton(const std::string& atlasName);

// Static operations on a skeleton node. They take any node: one that is not a skeleton node, a
// null node, an empty skeleton node or a name the skeleton lacks do nothing, and
// getAnimatonDuration then returns 0.
class Spine_Helper : public twig::Layer {
public:
    static twig::Scene* createScene();
    static Spine_Helper* create();

    static float getAnimatonDuration(twig::Node* node, const char* name);
    static void hideSlot(twig::Node* node, const char* name);
    static void showSlot(twig::Node* node, const char* name);
    // Sets the slot's alpha; a slot whose alpha is negative at the time is set to 0 instead.
    static void slotOpacity(twig::Node* node, const char* name, float alpha);
    static void addSkeletonSprite(twig::Node* node, const char* name);

    // The screens' side of the cache: the splash loads, the menu builds and animates.
    // loadIntoCache is loadSkeletonIntoCache(atlasName, jsonName).
    static void loadIntoCache(const char* jsonName, const char* atlasName);
    // A new animation node sharing the cached renderer's data (not owning it), scale 1.0; an
    // empty skeleton node (and a log line) when the atlas name is not cached or its
    // files could not be read.
    static twig::SkeletonAnimation* createFromCache(const char* atlasName);
    // Sets a named animation on a track of a skeleton animation node; anything else: nothing.
    static void setAnimation(twig::Node* node, int track, const char* name, bool loop);

    void update(float dt) override;

protected:
    friend class twig::NodeFactory;
    Spine_Helper() = default;
    void init();
};
