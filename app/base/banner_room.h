// The room a banner at the bottom of the screen takes from the game. The running scene and every
// scene that starts while the banner is up are squeezed to the same share of the height with their
// top edge kept, so the banner's whole height below them stays free of the game.
#pragma once
#include <optional>

namespace twig {
class Scene;
}

namespace banner_room {

// The share of the height the game has now (the stored "AdScaleRatio"; 1 without a banner).
float ratio();
// Squeezes `scene` to `ratio` of the height, pivoting on its top edge; over `seconds`, or at once.
void squeeze(twig::Scene* scene, float ratio, float seconds);
// Every scene that starts gets the squeeze in force (at launch).
void applyToEveryScene();
// A banner's height in pixels as a share of the height left to the game; refused (nullopt, with a
// log line naming `from`) when it is not a number, negative, or half the screen or more.
std::optional<float> ratioForHeight(float bannerPx, float screenPx, const char* from);
// Whether a ratio is one a banner can leave: a number above one half, up to 1.
bool isSound(float ratio);

}  // namespace banner_room
