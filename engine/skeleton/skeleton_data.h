// Skeleton data read from a JSON skeleton file (the widespread 3.x / 4.x layout): bones, slots,
// region attachments of the default skin, and animations made of bone and slot timelines.
//
// What is read:
//  - bones: name, parent, length, x, y, rotation, scaleX/Y, shearX/Y (inheritance is always full);
//  - slots: name, bone, attachment, color (RRGGBBAA), in draw order;
//  - region attachments (type absent or "region"): x, y, rotation, scaleX/Y, width, height,
//    color, path; other attachment types are skipped;
//  - animations: bone rotate / translate / scale / shear timelines (and the single-axis 4.x
//    ones), slot color / rgba / rgb / alpha and attachment timelines. Each key's curve is
//    linear, "stepped" or a bezier in any of the three spellings: "curve": [cx1, cy1, cx2, cy2]
//    (3.7 and before), "curve": cx1, "c2": cy1, "c3": cx2, "c4": cy2 (3.8), and the 4.x array
//    of four absolute numbers per channel. Which bezier spelling an array is follows the
//    file's "skeleton": {"spine": "..."} version (4 and up: absolute).
// An animation lasts until its last key.
//
// Data is shared: any number of skeletons pose the same data, which is reference counted.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace twig {

class Atlas;
struct AtlasRegion;

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;  // index of the parent bone, -1 for the root
    float length = 0;
    float x = 0, y = 0, rotation = 0;  // rotation in degrees, counter-clockwise
    float scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
};

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    std::string attachment;  // shown in the setup pose; empty: none
    RgbaF color;
};

struct RegionAttachment {
    std::string name;
    std::string path;  // region name in the atlas (the attachment name unless "path" says)
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    RgbaF color;
    const AtlasRegion* region = nullptr;
    // Corners in the bone's space and their texture coordinates, in the order bottom-left,
    // bottom-right, top-left, top-right of the upright picture.
    Vec2 corners[4];
    float u[4] = {}, v[4] = {};
};

// How the values go from one key to the next, per channel. Bezier control points are absolute
// (time, value) pairs between the two keys.
struct Curve {
    enum Type : uint8_t { Linear, Stepped, Bezier };
    Type type = Linear;
    float cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
};

struct Timeline {
    enum Kind { Rotate, Translate, Scale, Shear, Color, Attachment };
    Kind kind = Rotate;
    int target = 0;  // bone index, or slot index for Color and Attachment
    // Channels held per key and where they go: Rotate 1; Translate/Scale/Shear x and y (a
    // single-axis timeline has one channel starting at 0 for x or 1 for y); Color r,g,b,a (rgb:
    // three from 0; alpha: one from 3).
    int channels = 1;
    int firstChannel = 0;
    std::vector<float> times;
    std::vector<float> values;       // channels values per key
    std::vector<Curve> curves;       // channels curves per key: from that key to the next
    std::vector<std::string> names;  // Attachment: per key; empty shows nothing

    size_t keyCount() const { return times.size(); }
    // Values at time t into out[0..channels); false when t lies before the first key.
    bool evaluate(float t, float* out) const;
    // Attachment key in force at t, or -1 before the first key.
    int keyAt(float t) const;
};

class Animation {
public:
    const std::string& getName() const { return name_; }
    float getDuration() const { return duration_; }
    const std::vector<Timeline>& getTimelines() const { return timelines_; }

private:
    friend class SkeletonJson;
    std::string name_;
    float duration_ = 0;
    std::vector<Timeline> timelines_;
};

class SkeletonData : public Ref {
public:
    // Reads the atlas, then the skeleton; both found on the search path. Autoreleased; nullptr
    // with the reason in `error` when either file is missing or unusable.
    static SkeletonData* createFromFiles(const std::string& jsonFile, const std::string& atlasFile,
                                         float scale = 1, std::string* error = nullptr);
    // From JSON text and an atlas that region attachments find their pictures in (retained).
    static SkeletonData* createFromJSON(const std::string& json, Atlas* atlas, float scale = 1,
                                        std::string* error = nullptr);

    const std::vector<BoneData>& getBones() const { return bones_; }
    const std::vector<SlotData>& getSlots() const { return slots_; }
    const std::vector<std::unique_ptr<Animation>>& getAnimations() const { return animations_; }
    const BoneData* findBone(const std::string& name) const;
    int findBoneIndex(const std::string& name) const;
    const SlotData* findSlot(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;
    const Animation* findAnimation(const std::string& name) const;
    // The default skin's region attachment of that name in that slot, or nullptr.
    const RegionAttachment* findAttachment(int slot, const std::string& name) const;
    Atlas* getAtlas() const { return atlas_; }
    // "skeleton" section: the editor version string and the setup pose's size.
    const std::string& getVersion() const { return version_; }
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }

protected:
    SkeletonData() = default;
    ~SkeletonData() override;

private:
    friend class SkeletonJson;
    std::vector<BoneData> bones_;
    std::vector<SlotData> slots_;
    std::vector<std::map<std::string, std::unique_ptr<RegionAttachment>>> attachments_;  // per slot
    std::vector<std::unique_ptr<Animation>> animations_;
    Atlas* atlas_ = nullptr;
    std::string version_;
    float width_ = 0, height_ = 0;
};

}  // namespace twig
