// The effects kit every interactive scene owns once: button click and press pulse, the hint hand,
// the sparkle burst of a good drop and the celebration burst with its cheer.
#pragma once
#include <string>
#include <vector>

#include "engine/scene/node_factory.h"
#include "engine/scene/scene.h"

namespace twig {
class ParticleSystem;
class Sprite;
}  // namespace twig

class helper_class : public twig::Layer {
public:
    static helper_class* create();

    // Button feedback
    void Tap_sound();
    void Scale_in_out_once(twig::Node* node);
    void Scale_in_out(twig::Node* node);
    void Scale_in_out_2(twig::Node* node, float s);
    void Scale_in_out_2_once(twig::Node* node, float s);

    // Hint hand
    void Hint_main();
    // The pictures Hint_main shows.
    static std::vector<std::string> hintPictures();
    // The pictures the sparkle and confetti bursts are made of (their particle files name them).
    static std::vector<std::string> burstPictures();
    void hide_hint();
    void show_hint();
    void start_hint();
    void one_way_hint(float t, float x1, float y1, float x2, float y2, float delay, float angle);
    void one_way_hint_2(float t, float x1, float y1, float x2, float y2, float delay, float angle);
    void blink_hint_Hand(float delay, float x, float y);
    void blink_hint(float delay, float x, float y);
    void blink_hint_2(float delay, float x, float y);
    // One drag shown by the hand's fingertip from `from` to `to` in t seconds: it fades in, slides,
    // rests a moment and fades out, once.
    void drag_hint_once(float t, twig::Vec2 from, twig::Vec2 to);

    // Particle bursts, prepared now and fired after the delay
    void parti_main(twig::Vec2 position, float delay);
    void reset_parti();
    void parti_main_two(twig::Vec2 position, float delay);
    void reset_partitwo();
    void parti_full_main(float delay);
    void reset_parti_full();

    twig::Sprite* hint_hand = nullptr;
    twig::Sprite* hint_sparkle = nullptr;
    twig::Sprite* hint_hand_2 = nullptr;
    twig::ParticleSystem* parti = nullptr;
    twig::ParticleSystem* partitwo = nullptr;
    twig::ParticleSystem* parti_full = nullptr;

protected:
    friend class twig::NodeFactory;
    helper_class() = default;
    void init() {}

private:
    twig::ParticleSystem* prepareBurst(const char* file, twig::Vec2 position, float scaleX, float scaleY,
                                       float delay, const char* resetKey, void (helper_class::*reset)());
};
