// A skeleton JSON file of any bytes, against the atlases of the checked-in seeds (so the region
// attachments of real skeletons resolve); a skeleton that loads is also posed and animated.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/ref.h"
#include "engine/skeleton/atlas.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"

namespace {
twig::Atlas* seedAtlas() {
    static twig::Atlas* atlas = [] {
        std::string text;
        for (const char* name : {"Tiger.atlas", "Cow.atlas"}) {
            std::ifstream in(std::string(PW_FUZZ_SEEDS) + "/atlas/" + name);
            std::stringstream ss;
            ss << in.rdbuf();
            text += ss.str() + "\n\n";
        }
        twig::Atlas* a = twig::Atlas::createFromText(text, "", nullptr);
        if (a) a->retain();
        twig::Ref::drainDeferred();
        return a;
    }();
    return atlas;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    std::string json(reinterpret_cast<const char*>(data), size);
    if (twig::SkeletonData* sd = twig::SkeletonData::createFromJSON(json, seedAtlas(), 1, &error)) {
        twig::Skeleton skeleton(sd);
        for (auto& anim : sd->getAnimations()) {
            for (float t : {0.0f, 0.37f, 1.0f, 5.0f}) {
                skeleton.setToSetupPose();
                twig::applyAnimation(*anim, skeleton, t);
                skeleton.updateWorldTransform();
                // Every number read is range-checked, so an eased colour stays a number.
                for (const twig::Slot& slot : skeleton.getSlots())
                    if (!std::isfinite(slot.color.r + slot.color.g + slot.color.b + slot.color.a))
                        __builtin_trap();
            }
        }
    }
    twig::Ref::drainDeferred();
    return 0;
}
