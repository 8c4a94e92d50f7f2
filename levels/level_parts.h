// What the level framework's own files share: the timings of a level and two small helpers.
#pragma once
#include <string>

#include "engine/base/types.h"

namespace twig {
class Node;
class Sprite;
}  // namespace twig

namespace level_parts {

constexpr float kStartGate = 1.0f;
constexpr float kButtonDelay = 0.5f;
constexpr float kButtonFade = 0.25f;
constexpr float kBackKeyFade = 0.5f;
constexpr float kFlyIn = 0.5f;
constexpr float kTargetShown = 0.49f;
constexpr float kRefillDelay = 0.5f;
constexpr float kPraiseDelay = 0.5f;
constexpr float kGoodDropGate = 0.51f;
constexpr float kFlyBack = 0.35f;
constexpr float kSlotShownAgain = 0.34f;
constexpr float kHintCloseDelay = 0.35f;
constexpr float kPromptDelay = 0.5f;
constexpr float kPraiseCooldown = 2.1f;
constexpr float kCompletionDelay = 1.0f;
// The complete popup's pictures go to the GL from this long after the last drop, clear of that
// drop's own busy frames (its sparkles, the confetti's start).
constexpr float kPopupAheadDelay = 0.3f;
constexpr float kCompletionGate = 1.0f;
// A child who has not touched the glass for this long is shown one drag by the hint hand.
constexpr float kIdleHint = 6.0f;
constexpr float kHintDrag = 1.2f;      // the hand's drag from the picture to its place
constexpr float kHintDragShow = 2.0f;  // the whole showing: fade in, drag, rest, fade out

// A name with its one "%d" replaced by n: "Level_%d_Bg.png" and the like. The patterns come from
// content files too, so this is text replacement, never printf.
inline std::string formatted(const std::string& pattern, int n) {
    std::string out = pattern;
    if (size_t at = out.find("%d"); at != std::string::npos) out.replace(at, 2, std::to_string(n));
    return out;
}

// A sprite of `file` at pos, added to parent at z.
twig::Sprite* addSprite(twig::Node* parent, const std::string& file, twig::Vec2 pos, int z = 0);

}  // namespace level_parts
