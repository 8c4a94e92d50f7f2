// A posed skeleton (one per node) over shared SkeletonData, and the tracks that animate it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/skeleton/skeleton_data.h"

namespace twig {

struct Bone {
    const BoneData* data = nullptr;
    Bone* parent = nullptr;
    // Local pose, relative to the parent.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World pose in the skeleton's space: p' = (a*x + b*y + worldX, c*x + d*y + worldY).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    void setToSetupPose();
    AffineTransform getWorldTransform() const { return {a, c, b, d, worldX, worldY}; }
    Vec2 localToWorld(Vec2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }
    // Direction of the bone's x axis in the skeleton's space, degrees counter-clockwise.
    float getWorldRotationX() const;
};

struct Slot {
    const SlotData* data = nullptr;
    Bone* bone = nullptr;
    // Mutable tint; alpha 0 hides the slot. Colour timelines write it while they key the slot.
    RgbaF color;
    const RegionAttachment* attachment = nullptr;
};

class Skeleton {
public:
    // data must outlive the skeleton (its node holds a reference).
    explicit Skeleton(const SkeletonData* data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData* getData() const { return data_; }
    std::vector<Bone>& getBones() { return bones_; }
    std::vector<Slot>& getSlots() { return slots_; }
    const std::vector<Slot>& getSlots() const { return slots_; }
    // Slots in the order they are drawn (back to front).
    const std::vector<Slot*>& getDrawOrder() const { return drawOrder_; }
    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);
    // Shows the default skin's attachment of that name in the slot ("" shows nothing); false
    // when either is unknown.
    bool setAttachment(const std::string& slot, const std::string& attachment);

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // Recomputes every bone's world pose from the local ones, parents first.
    void updateWorldTransform();

private:
    const SkeletonData* data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Slot*> drawOrder_;
};

// One animation playing on a track.
struct TrackEntry {
    const Animation* animation = nullptr;
    bool loop = false;
    float trackTime = 0;  // seconds since it started
    // For a queued entry: the current entry's track time at which this one takes over.
    float delay = 0;
    std::unique_ptr<TrackEntry> next;

    // Where in the animation the track is: wrapped when looping, held at the end otherwise.
    float getAnimationTime() const;
    bool isComplete() const;
};

// Tracks of animations applied in track order each frame. Bones return to the setup pose before
// the tracks are applied, so a bone no animation keys stands in its setup pose. Slot colours and
// attachments keep what was set until a timeline keys them; when an animation leaves a track,
// the slots it keyed go back to their setup colour and attachment. There is no cross-fading:
// animations that follow each other are made to meet in the same pose.
class AnimationState {
public:
    TrackEntry* setAnimation(int track, const Animation* animation, bool loop);
    // Queues an animation after the last one on the track. delay > 0: that many seconds after
    // the previous entry starts; delay <= 0: when it ends (a looping one: at the end of its
    // current loop) plus delay. On an empty track it starts at once.
    TrackEntry* addAnimation(int track, const Animation* animation, bool loop, float delay = 0);
    TrackEntry* getCurrent(int track) const;
    void clearTrack(int track);
    void clearTracks();
    size_t getTrackCount() const { return tracks_.size(); }

    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    // Advances every track by dt (times the time scale) and moves to queued entries.
    void update(float dt);
    // Poses the skeleton from the tracks (world transforms are left to the caller).
    void apply(Skeleton& skeleton);

private:
    void retire(std::unique_ptr<TrackEntry> entry);
    std::vector<std::unique_ptr<TrackEntry>> tracks_;
    std::vector<const Animation*> retired_;
    float timeScale_ = 1;
};

// Applies an animation at a time (seconds into it) on top of the current pose.
void applyAnimation(const Animation& animation, Skeleton& skeleton, float time);

}  // namespace twig
