#include "engine/audio/audio_common.h"

#include <cmath>

#include "engine/base/files.h"
#include "engine/base/log.h"

namespace twig {

namespace audio_common {

namespace {
// A tenfold step of the game's volume is 12.6 dB of gain (gain = volume^0.63), not the 20 dB of a
// plain multiplier, so the music's 0.01 is a quiet background a parent still hears under the
// voices at 0.5 (about 16 LU under them, measured from the mixed output) while 1 stays full.
// Below 0.005 is silence, so the sound switch's "off" (0.001) stays silent as it always was.
constexpr float kHeardExponent = 0.63f;
constexpr float kSilentBelow = 0.005f;
constexpr float kMixerMax = 128;  // SDL_mixer's MIX_MAX_VOLUME, reported the same by every engine
}  // namespace

float clamp01(float v) {
    if (!(v > 0.0f)) return 0.0f;  // NaN too
    return v > 1.0f ? 1.0f : v;
}

float heardGain(float volume) {
    const float v = clamp01(volume);
    return v < kSilentBelow ? 0.0f : std::pow(v, kHeardExponent);
}

int toMixer(float volume) { return static_cast<int>(std::lround(heardGain(volume) * kMixerMax)); }
int toMixer(float gain, float volume) {
    return static_cast<int>(std::lround(clamp01(gain) * heardGain(volume) * kMixerMax));
}

AudioEvent event(AudioEvent::Kind kind, const std::string& file) {
    AudioEvent e{kind, file};
    return e;
}

bool findSound(const std::string& file, const char* what) {
    bool found = Files::getInstance().exists(file);
    if (!found) log("twig", "audio: %s \"%s\" not found", what, file.c_str());
    return found;
}

}  // namespace audio_common

void AudioEngine::emit(const AudioEvent& e) {
    // A copy, so a listener may add or remove listeners while it is called.
    auto listeners = listeners_;
    for (auto& [id, fn] : listeners) fn(e);
}

int AudioEngine::addListener(std::function<void(const AudioEvent&)> fn) {
    int id = nextListener_++;
    listeners_[id] = std::move(fn);
    return id;
}

void AudioEngine::removeListener(int id) { listeners_.erase(id); }

}  // namespace twig
