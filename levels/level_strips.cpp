/*
 * Decides which strip takes a dropped picture. init() reads the limits from the content file and
 * fails when a required rule is missing; judgeDrop() then turns a finger position into a bin
 * index, or -1 when no strip takes the picture.
 */
#include "levels/level_strips.h"

#include <limits>
#include <string>

#include "app/base/layout.h"
#include "engine/scene/sprite.h"

using twig::Rect;
using twig::Vec2;

bool Level_Strips::init() {
    if (!Level_Field::init()) return false;
    const LevelContent& c = content();
    std::vector<float> r = c.ruleFloats("finger_rect");
    if (r.size() != 4 || r[2] < 0 || r[3] < 0) return broken("rules.finger_rect needs [x, y, width, height]");
    if (!c.hasRule("max_x")) return broken("rules.max_x is missing");
    Finger_Rect = Rect(r[0], r[1], r[2], r[3]);
    Max_X = c.ruleFloat("max_x", 0) * layout::fx();
    // A strip without a height rule gets an infinite limit, which every finger height passes.
    constexpr float kNone = std::numeric_limits<float>::infinity();
    // One entry per bin in the file's order, since judgeDrop() uses the same index for Bins and
    // Bin_Limits.
    for (const LevelBin& bin : c.bins)
        Bin_Limits.push_back({c.ruleFloat("min_y." + bin.area, -kNone) * layout::fy(),
                              c.ruleFloat("max_y." + bin.area, kNone) * layout::fy()});
    return true;
}

Rect Level_Strips::fingerRect(Vec2 P) const {
    return Rect(P.x + Finger_Rect.origin.x * layout::fx(), P.y + Finger_Rect.origin.y * layout::fy(),
                Finger_Rect.size.width * layout::fx(), Finger_Rect.size.height * layout::fy());
}

int Level_Strips::judgeDrop(Vec2 P) {
    // Comes first, so a touch on the forbidden strip wins over a strip that would fit.
    if (refused()) return -1;
    const int tag = pickedSourcePicture()->getTag();
    const Rect finger = fingerRect(P);
    for (size_t k = 0; k < Bins.size(); ++k) {
        // A strip that fails any test does not stop the test of the next.
        if (!Bins[k].area->getBoundingBox().intersectsRect(finger)) continue;
        if (P.x > Max_X || Bins[k].tag != tag) continue;
        if (P.y < Bin_Limits[k].minY || P.y > Bin_Limits[k].maxY) continue;
        return int(k);
    }
    return -1;
}
