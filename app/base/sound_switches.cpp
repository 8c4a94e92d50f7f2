/*
 * Each switch sets its global flag, stores it with a flush, then sets the engine volume from the
 * level global as it stands at that moment.
 */
#include "app/base/sound_switches.h"

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/store_keys.h"
#include "engine/audio/audio_engine.h"

namespace sound_switches {

void setMusicStatus(bool on) {
    // CommanBridge::volumeOn() checks this flag before it restores the volumes.
    isMusicOn = on;
    CommanBridge::getInstance()->SetBoolUserDefault(store_keys::kMusicOn, on);
    twig::AudioEngine::getInstance().setBackgroundMusicVolume(on ? bg_sound_volume : 0.0f);
}

void setSoundStatus(bool on) {
    isSoundOn = on;
    CommanBridge::getInstance()->SetBoolUserDefault(store_keys::kSoundOn, on);
    twig::AudioEngine::getInstance().setEffectsVolume(on ? effect_sound_volume : 0.001f);
}

}  // namespace sound_switches
