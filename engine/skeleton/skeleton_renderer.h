// A node that draws a skeleton's region attachments as textured quads, in slot order, in the
// node's space (the root bone's origin is the node's origin; content size stays 0).
//
// A renderer either loads its own data from files (and owns it) or shows data loaded elsewhere.
// Either way it holds a reference on the data while it lives, so shared data never disappears
// under a node and is never freed by one that merely borrowed it while the owner keeps it.
// Files that cannot be read give an empty node (draws nothing, finds nothing) and one log line.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/skeleton/skeleton.h"

namespace twig {

class SkeletonRenderer : public Node {
public:
    static SkeletonRenderer* createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                            float scale = 1);
    static SkeletonRenderer* createWithData(SkeletonData* data, bool ownsData = false);

    bool isEmpty() const { return !skeleton_; }
    SkeletonData* getSkeletonData() const { return data_; }
    bool ownsSkeletonData() const { return ownsData_; }
    // nullptr on an empty node.
    Skeleton* getSkeleton() const { return skeleton_.get(); }
    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;
    bool setAttachment(const std::string& slot, const std::string& attachment);
    void setToSetupPose();
    void updateWorldTransform();

    // Box of the drawn attachments (slots with some alpha) in the node's space.
    Rect getSkeletonBounds() const;

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    SkeletonRenderer() = default;
    ~SkeletonRenderer() override;
    // Takes a reference on data (which may be nullptr: an empty node).
    void initWithData(SkeletonData* data, bool ownsData);
    bool initWithFile(const std::string& jsonFile, const std::string& atlasFile, float scale);

    SkeletonData* data_ = nullptr;
    bool ownsData_ = false;
    std::unique_ptr<Skeleton> skeleton_;

private:
    std::vector<Quad> quads_;
};

}  // namespace twig
