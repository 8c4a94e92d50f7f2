// A skeleton renderer that plays named animations on tracks, advanced every frame by the node's
// update (so it runs while the node is in the running scene, on the game's virtual time).
#pragma once
#include <string>

#include "engine/skeleton/skeleton_renderer.h"

namespace twig {

class SkeletonAnimation : public SkeletonRenderer {
public:
    // A node showing shared data, typically data a cached renderer loaded.
    static SkeletonAnimation* createWithData(SkeletonData* data, bool ownsData = false);
    static SkeletonAnimation* createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                             float scale = 1);

    // Starts the animation now on the track, replacing what played there; the pose at its
    // start shows from this frame on. nullptr (and a log line) for a name the data lacks.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    TrackEntry* getCurrent(int track = 0) const;
    void clearTracks();
    void clearTrack(int track = 0);
    const Animation* findAnimation(const std::string& name) const;

    void setTimeScale(float s) { state_.setTimeScale(s); }
    float getTimeScale() const { return state_.getTimeScale(); }
    AnimationState& getState() { return state_; }

    void update(float dt) override;

protected:
    SkeletonAnimation() = default;
    void applyPose();
    AnimationState state_;
};

}  // namespace twig
