// What both sound engines (SDL_mixer on the desktop and phone, Web Audio in a page) share: the
// curve from a game volume to what is heard, the events they report and the file check. One copy,
// so the two cannot drift apart.
#pragma once
#include <string>

#include "engine/audio/audio_engine.h"

namespace twig::audio_common {

float clamp01(float v);

// A volume is heard, not measured: see audio_common.cpp.
float heardGain(float volume);

// The mixer's 0..128 for a volume, and for one play's own gain (a plain multiplier) at a volume.
int toMixer(float volume);
int toMixer(float gain, float volume);

AudioEvent event(AudioEvent::Kind kind, const std::string& file = {});

// True when the sound's file is there; a log line naming it when not.
bool findSound(const std::string& file, const char* what);

}  // namespace twig::audio_common
