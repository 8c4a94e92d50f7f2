/*
 * Holds a skeleton's current pose and drives it from animation tracks. AnimationState::update
 * moves track times on and promotes queued entries, then apply resets the bones and lays each
 * track over them through applyAnimation. That changes local values alone, so updateWorldTransform
 * must run afterwards before world positions are read. Slots are not reset each frame: they keep
 * their colour and attachment until a timeline, a caller or the retired list changes them. Bones,
 * slots and timelines refer to each other by the indices of the shared data.
 */
#include "engine/skeleton/skeleton.h"

#include <algorithm>
#include <cmath>

namespace twig {

namespace {
constexpr float kDegToRad = float(M_PI) / 180.0f;
float cosDeg(float d) { return std::cos(d * kDegToRad); }
float sinDeg(float d) { return std::sin(d * kDegToRad); }
}  // namespace

// ---------------------------------------------------------------- pose

void Bone::setToSetupPose() {
    // Copies the local values alone; the world pose stays stale until updateWorldTransform runs.
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

// (a, c) is where the bone's x axis points, parents included. The result lies between -180 and
// 180, so it does not count full turns.
float Bone::getWorldRotationX() const { return std::atan2(c, a) / kDegToRad; }

Skeleton::Skeleton(const SkeletonData* data) : data_(data) {
    // Sized once, before addresses are taken. Child bones, slots and the draw order point into
    // these vectors, so they must not be resized later.
    bones_.resize(data->getBones().size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        bones_[i].data = &data->getBones()[i];
        int p = bones_[i].data->parent;
        bones_[i].parent = p >= 0 ? &bones_[size_t(p)] : nullptr;
    }
    slots_.resize(data->getSlots().size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].data = &data->getSlots()[i];
        slots_[i].bone = &bones_[size_t(slots_[i].data->bone)];
        drawOrder_.push_back(&slots_[i]);
    }
    // The local pose must be set before world transforms are computed from it.
    setToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) {
    // bones_ is built in the order of the data's list, so an index found there fits here too.
    int i = data_->findBoneIndex(name);
    return i < 0 ? nullptr : &bones_[size_t(i)];
}

Slot* Skeleton::findSlot(const std::string& name) {
    int i = data_->findSlotIndex(name);
    return i < 0 ? nullptr : &slots_[size_t(i)];
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachment) {
    Slot* s = findSlot(slotName);
    if (!s) return false;
    if (attachment.empty()) {
        s->attachment = nullptr;
        return true;
    }
    const RegionAttachment* a = data_->findAttachment(s->data->index, attachment);
    // An unknown name leaves the slot showing what it showed before.
    if (!a) return false;
    s->attachment = a;
    return true;
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& b : bones_) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (auto& s : slots_) {
        s.color = s.data->color;
        s.attachment =
            s.data->attachment.empty() ? nullptr : data_->findAttachment(s.data->index, s.data->attachment);
    }
}

void Skeleton::updateWorldTransform() {
    // Bones are listed parents first, so one pass suffices.
    for (auto& b : bones_) {
        // The two axes are turned separately so that shear can push them off the right angle. With
        // rotation 30 and no shear, x points to 30 degrees and y to 120; a shearY of 10 moves y
        // alone to 130.
        float ry = b.rotation + 90 + b.shearY;
        float la = cosDeg(b.rotation + b.shearX) * b.scaleX, lb = cosDeg(ry) * b.scaleY;
        float lc = sinDeg(b.rotation + b.shearX) * b.scaleX, ld = sinDeg(ry) * b.scaleY;
        const Bone* p = b.parent;
        if (!p) {
            b.a = la, b.b = lb, b.c = lc, b.d = ld;
            b.worldX = b.x;
            b.worldY = b.y;
            continue;
        }
        // The parent's matrix places the child's origin. With a parent at (10, 0) turned 90
        // degrees (a 0, b -1, c 1, d 0), a child at x 5, y 0 lands at (10, 5).
        b.worldX = p->a * b.x + p->b * b.y + p->worldX;
        b.worldY = p->c * b.x + p->d * b.y + p->worldY;
        // Parent matrix times local matrix, so a child inherits the parent's rotation, scale and
        // shear.
        b.a = p->a * la + p->b * lc;
        b.b = p->a * lb + p->b * ld;
        b.c = p->c * la + p->d * lc;
        b.d = p->c * lb + p->d * ld;
    }
}

// ---------------------------------------------------------------- applying animations

void applyAnimation(const Animation& animation, Skeleton& skeleton, float time) {
    auto& bones = skeleton.getBones();
    auto& slots = skeleton.getSlots();
    float v[4];
    for (const Timeline& tl : animation.getTimelines()) {
        if (tl.kind == Timeline::Attachment) {
            Slot& s = slots[size_t(tl.target)];
            int k = tl.keyAt(time);
            // Before the first key the slot shows its setup attachment. An empty key name hides
            // it.
            const std::string& name = k < 0 ? s.data->attachment : tl.names[size_t(k)];
            s.attachment = name.empty() ? nullptr : skeleton.getData()->findAttachment(s.data->index, name);
            continue;
        }
        if (tl.kind == Timeline::Color) {
            Slot& s = slots[size_t(tl.target)];
            float* c[4] = {&s.color.r, &s.color.g, &s.color.b, &s.color.a};
            const RgbaF& setup = s.data->color;
            const float setupC[4] = {setup.r, setup.g, setup.b, setup.a};
            // Slots are not reset every frame, so before the first key the setup colour is written
            // back here; otherwise the colour left by an earlier loop would stay.
            bool keyed = tl.evaluate(time, v);
            for (int ch = 0; ch < tl.channels; ++ch) {
                // An alpha timeline has one channel starting at 3, so its v[0] goes to c[3] and
                // red, green and blue are left alone. The clamp matters because an eased curve can
                // overshoot its keys.
                int i = tl.firstChannel + ch;
                *c[i] = std::clamp(keyed ? v[ch] : setupC[i], 0.0f, 1.0f);
            }
            continue;
        }
        // Bone timelines: before the first key the bone keeps its setup value.
        if (!tl.evaluate(time, v)) continue;
        Bone& b = bones[size_t(tl.target)];
        const BoneData& d = *b.data;
        switch (tl.kind) {
            case Timeline::Rotate:
                // Keys are relative to the setup pose, not to the current one. With a setup of 30
                // and a key of 15 the bone stands at 45, whatever an earlier track did to it.
                b.rotation = d.rotation + v[0];
                break;
            case Timeline::Translate:
                for (int ch = 0; ch < tl.channels; ++ch)
                    (tl.firstChannel + ch == 0 ? b.x : b.y) = (tl.firstChannel + ch == 0 ? d.x : d.y) + v[ch];
                break;
            case Timeline::Scale:
                // Scale keys multiply the setup value, so 1 means unchanged: a setup of 2 with a
                // key of 0.5 gives 1.
                for (int ch = 0; ch < tl.channels; ++ch)
                    (tl.firstChannel + ch == 0 ? b.scaleX : b.scaleY) =
                        (tl.firstChannel + ch == 0 ? d.scaleX : d.scaleY) * v[ch];
                break;
            case Timeline::Shear:
                for (int ch = 0; ch < tl.channels; ++ch)
                    (tl.firstChannel + ch == 0 ? b.shearX : b.shearY) =
                        (tl.firstChannel + ch == 0 ? d.shearX : d.shearY) + v[ch];
                break;
            default:
                break;
        }
    }
}

float TrackEntry::getAnimationTime() const {
    float d = animation ? animation->getDuration() : 0;
    // Also keeps fmod from dividing by zero. For a duration of 1 and a track time of 2.5, a
    // looping entry gives 0.5 and any other is held at 1.
    if (d <= 0) return 0;
    if (loop) return std::fmod(trackTime, d);
    return std::min(trackTime, d);
}

bool TrackEntry::isComplete() const { return !loop && animation && trackTime >= animation->getDuration(); }

void AnimationState::retire(std::unique_ptr<TrackEntry> entry) {
    // The entry dies on return, together with whatever is still queued behind it. The animation
    // pointer is borrowed until the next apply, so the animation must live that long.
    if (entry && entry->animation) retired_.push_back(entry->animation);
}

TrackEntry* AnimationState::setAnimation(int track, const Animation* animation, bool loop) {
    if (track < 0 || !animation) return nullptr;
    // Tracks skipped by the growth stay null, and update and apply pass over them.
    if (size_t(track) >= tracks_.size()) tracks_.resize(size_t(track) + 1);
    retire(std::move(tracks_[size_t(track)]));
    auto e = std::make_unique<TrackEntry>();
    e->animation = animation;
    e->loop = loop;
    tracks_[size_t(track)] = std::move(e);
    // The track owns the entry; the pointer is good until the entry is replaced, cleared or
    // followed by a queued one.
    return tracks_[size_t(track)].get();
}

TrackEntry* AnimationState::addAnimation(int track, const Animation* animation, bool loop, float delay) {
    if (track < 0 || !animation) return nullptr;
    TrackEntry* last = getCurrent(track);
    if (!last) return setAnimation(track, animation, loop);
    while (last->next) last = last->next.get();
    auto e = std::make_unique<TrackEntry>();
    e->animation = animation;
    e->loop = loop;
    if (delay <= 0) {
        // Delay counts on the previous entry's clock. For a loop of 2 seconds now at 5, the
        // current round ends at 2 * (1 + 2) = 6, so a delay of -0.5 starts the new entry at 5.5. A
        // one-shot already past its end hands over at its present time.
        float d = last->animation->getDuration();
        float end;
        if (d <= 0)
            end = last->trackTime;
        else if (last->loop)
            end = d * (1 + std::floor(last->trackTime / d));
        else
            end = std::max(d, last->trackTime);
        delay += end;
    }
    e->delay = std::max(0.0f, delay);
    last->next = std::move(e);
    return last->next.get();
}

TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || size_t(track) >= tracks_.size()) return nullptr;
    return tracks_[size_t(track)].get();
}

void AnimationState::clearTrack(int track) {
    if (track < 0 || size_t(track) >= tracks_.size()) return;
    retire(std::move(tracks_[size_t(track)]));
}

void AnimationState::clearTracks() {
    for (auto& t : tracks_) retire(std::move(t));
    tracks_.clear();
}

void AnimationState::update(float dt) {
    float step = dt * timeScale_;
    for (auto& t : tracks_) {
        if (!t) continue;
        t->trackTime += step;
        // A queued entry takes over with the time left beyond its start, so chains have no gaps.
        while (t->next && t->trackTime >= t->next->delay) {
            float over = t->trackTime - t->next->delay;
            // The successor must be taken out first, because retire destroys the old entry with
            // all it still owns. If 2.3 seconds have passed and the delay was 2, the successor
            // starts at 0.3; the loop lets one long step run through several short entries.
            std::unique_ptr<TrackEntry> next = std::move(t->next);
            retire(std::move(t));
            t = std::move(next);
            t->trackTime = over;
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) {
    auto& slots = skeleton.getSlots();
    // Goes before the tracks, so that an animation still playing on the same slots has the last
    // word.
    for (const Animation* a : retired_) {
        for (const Timeline& tl : a->getTimelines()) {
            if (tl.kind != Timeline::Color && tl.kind != Timeline::Attachment) continue;
            Slot& s = slots[size_t(tl.target)];
            if (tl.kind == Timeline::Color)
                s.color = s.data->color;
            else
                s.attachment = s.data->attachment.empty()
                                   ? nullptr
                                   : skeleton.getData()->findAttachment(s.data->index, s.data->attachment);
        }
    }
    retired_.clear();
    skeleton.setBonesToSetupPose();
    // Where two tracks key the same value, the higher track wins, because it is written later.
    for (auto& t : tracks_)
        if (t && t->animation) applyAnimation(*t->animation, skeleton, t->getAnimationTime());
}

}  // namespace twig
