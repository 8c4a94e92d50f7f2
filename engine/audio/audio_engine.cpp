/*
 * Plays music and effects through SDL_mixer and reports preload, play, stop and volume requests to
 * the listeners. A preload or play runs ensureOpen, checks that the file exists, takes the sound
 * from the caches in Impl or loads it there, hands it to the mixer and then emits its event.
 * Callers know an effect by an id; Impl's owner table ties that id to a mixer channel, and later
 * calls about the effect go back through that table. Without a device the mixer steps are skipped
 * but the events still go out. end() empties the caches and lets the next request open the device
 * again.
 */
#include "engine/audio/audio_engine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/audio/audio_common.h"
#include "engine/base/files.h"
#include "engine/base/log.h"

namespace twig {

using audio_common::clamp01;
using audio_common::event;
using audio_common::findSound;
using audio_common::heardGain;
using audio_common::toMixer;

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkBytes = 1024;
constexpr int kFirstMixChannels = 16;

}  // namespace

// Created by the first ensureOpen and kept through end(), so methods that do not call ensureOpen
// have to check for it, directly or through deviceOk_, which is true only once it exists.
struct AudioEngine::Impl {
    bool sdlAudio = false;
    // By resource name. The mixer streams music from memory while it plays, so its bytes are kept
    // with it; an effect is decoded whole when it loads.
    struct Music {
        std::string bytes;
        Mix_Music* music = nullptr;
    };
    std::map<std::string, Music> music;
    std::map<std::string, Mix_Chunk*> chunks;
    std::set<std::string> preloaded;
    // Per mixer channel: the id of the effect last started on it and its gain. A channel that is
    // no longer playing keeps its old id until it is reused, so a stale id never stops a newer
    // play on the same channel.
    std::vector<unsigned> owner;
    std::vector<float> gain;

    Mix_Music* loadMusic(const std::string& name) {
        auto it = music.find(name);
        if (it != music.end()) return it->second.music;
        Music m;
        if (!readSound(name, m.bytes)) return nullptr;
        // The 1 lets the mixer free the SDL_RWops wrapper but not the bytes behind it: those stay
        // in the map entry for as long as the music does.
        m.music = Mix_LoadMUS_RW(SDL_RWFromConstMem(m.bytes.data(), int(m.bytes.size())), 1);
        if (!m.music) return nullptr;
        return music.emplace(name, std::move(m)).first->second.music;
    }
    Mix_Chunk* loadChunk(const std::string& name) {
        auto it = chunks.find(name);
        if (it != chunks.end()) return it->second;
        std::string bytes;
        if (!readSound(name, bytes)) return nullptr;
        // Unlike in loadMusic, bytes may go when this returns, because the chunk holds its own
        // converted samples.
        Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
        if (c) chunks[name] = c;
        return c;
    }
    static bool readSound(const std::string& name, std::string& bytes) {
        auto data = Files::getInstance().readFile(name);
        if (!data) {
            // Puts a reason where the decoders put theirs, so the callers' log line, which prints
            // Mix_GetError, also fits a file that could not be read.
            Mix_SetError("cannot read the file");
            return false;
        }
        bytes = std::move(*data);
        return true;
    }
    // A channel with nothing playing on it; doubles the channel count when every one is busy.
    int freeChannel() {
        int n = Mix_AllocateChannels(-1);
        for (int ch = 0; ch < n; ++ch)
            if (!Mix_Playing(ch)) return ch;
        // With 16 channels all busy this asks for 32, and channel 16, the first new one, is
        // returned. owner and gain must grow with the mixer, since they are indexed by channel;
        // new entries get owner 0, which stands for no effect.
        int grown = Mix_AllocateChannels(std::max(n * 2, kFirstMixChannels));
        owner.resize(grown, 0);
        gain.resize(grown, 1.0f);
        return grown > n ? n : -1;
    }
};

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

void AudioEngine::ensureOpen() {
    if (!impl_) impl_ = new Impl();
    if (opened_) return;
    // Set before the attempt, so that a failed open is not tried again at every play; only end()
    // clears it.
    opened_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("twig", "audio: no audio driver (%s); sound stays off", SDL_GetError());
        return;
    }
    // Remembered apart from deviceOk_: when the subsystem starts but the device does not open,
    // end() still has to shut the subsystem down.
    impl_->sdlAudio = true;
    // Decoders load on demand; a missing one only shows when such a file fails to load.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkBytes) != 0) {
        log("twig", "audio: cannot open the audio device (%s); sound stays off", Mix_GetError());
        return;
    }
    deviceOk_ = true;
    if (outputPaused_) SDL_PauseAudio(1);
    int n = Mix_AllocateChannels(kFirstMixChannels);
    impl_->owner.assign(n, 0);
    impl_->gain.assign(n, 1.0f);
    Mix_VolumeMusic(toMixer(musicVolume_));
}

void AudioEngine::end() {
    if (!impl_) return;
    if (deviceOk_) {
        // Playback stops first, then the sounds are freed, and the device closes last. The music
        // has to be freed before the clear() below releases the bytes it streams from.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [name, chunk] : impl_->chunks) Mix_FreeChunk(chunk);
        for (auto& [name, m] : impl_->music) Mix_FreeMusic(m.music);
        Mix_CloseAudio();
    }
    impl_->chunks.clear();
    impl_->preloaded.clear();
    impl_->music.clear();
    impl_->owner.clear();
    impl_->gain.clear();
    if (impl_->sdlAudio) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        impl_->sdlAudio = false;
    }
    opened_ = false;
    deviceOk_ = false;
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    ensureOpen();
    AudioEvent e = event(AudioEvent::PreloadMusic, file);
    e.ok = findSound(file, "music");
    if (e.ok && deviceOk_ && !impl_->loadMusic(file)) {
        log("twig", "audio: cannot decode music \"%s\": %s", file.c_str(), Mix_GetError());
        e.ok = false;
    }
    emit(e);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    ensureOpen();
    AudioEvent e = event(AudioEvent::PlayMusic, file);
    e.loop = loop;
    e.value = musicVolume_;
    e.ok = findSound(file, "music");
    if (e.ok && deviceOk_) {
        Mix_Music* m = impl_->loadMusic(file);
        if (!m) {
            log("twig", "audio: cannot decode music \"%s\": %s", file.c_str(), Mix_GetError());
            e.ok = false;
        } else {
            // The event carries the volume as the game set it, while the mixer gets the curve's
            // result: 0.5 becomes 83 of 128, and 0.01 becomes 7.
            Mix_VolumeMusic(toMixer(musicVolume_));
            // The mixer counts plays, not repeats: 1 plays once, -1 forever.
            if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
                log("twig", "audio: cannot play music \"%s\": %s", file.c_str(), Mix_GetError());
                e.ok = false;
            }
        }
    }
    emit(e);
}

void AudioEngine::stopBackgroundMusic() {
    if (deviceOk_) Mix_HaltMusic();
    emit(event(AudioEvent::StopMusic));
}

bool AudioEngine::isBackgroundMusicPlaying() const { return deviceOk_ && Mix_PlayingMusic() != 0; }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clamp01(volume);
    if (deviceOk_) Mix_VolumeMusic(toMixer(musicVolume_));
    AudioEvent e = event(AudioEvent::MusicVolume);
    e.value = musicVolume_;
    emit(e);
}

void AudioEngine::setOutputPaused(bool paused) {
    outputPaused_ = paused;
    // SDL takes the device's lock itself; with no device open this does nothing.
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_PauseAudio(paused ? 1 : 0);
}

int AudioEngine::musicMixerVolume() const { return deviceOk_ ? Mix_VolumeMusic(-1) : -1; }

void AudioEngine::preloadEffect(const std::string& file) {
    ensureOpen();
    AudioEvent e = event(AudioEvent::PreloadEffect, file);
    e.ok = findSound(file, "effect");
    if (e.ok && deviceOk_ && !impl_->loadChunk(file)) {
        log("twig", "audio: cannot decode effect \"%s\": %s", file.c_str(), Mix_GetError());
        e.ok = false;
    }
    // Also marks an effect that an earlier play had already decoded, so releaseUnpreloadedEffects
    // keeps it from now on.
    if (e.ok && deviceOk_) impl_->preloaded.insert(file);
    emit(e);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    ensureOpen();
    AudioEvent e = event(AudioEvent::PlayEffect, file);
    e.value = gain;
    e.loop = loop;
    e.pan = pan;
    e.pitch = pitch;
    e.ok = findSound(file, "effect");
    if (e.ok && deviceOk_) {
        Mix_Chunk* chunk = impl_->loadChunk(file);
        int ch = chunk ? impl_->freeChannel() : -1;
        if (!chunk) {
            log("twig", "audio: cannot decode effect \"%s\": %s", file.c_str(), Mix_GetError());
            e.ok = false;
        } else if (ch < 0) {
            log("twig", "audio: no free channel for effect \"%s\"", file.c_str());
            e.ok = false;
        } else {
            // Volume and pan go on the channel before it starts, so the first samples are right.
            float g = clamp01(gain);
            Mix_Volume(ch, toMixer(g, effectsVolume_));
            // Panning only lowers the far side: 0 gives 255 and 255, 0.5 gives 128 on the left and
            // 255 on the right, -1 gives 255 and 0. NaN counts as the centre, and the clamp keeps
            // both results within a Uint8.
            float p = std::clamp(std::isnan(pan) ? 0.0f : pan, -1.0f, 1.0f);
            auto left = static_cast<Uint8>(std::lround(255 * (p > 0 ? 1 - p : 1)));
            auto right = static_cast<Uint8>(std::lround(255 * (p < 0 ? 1 + p : 1)));
            Mix_SetPanning(ch, left, right);
            // Effects count repeats where music counts plays, so 0 here plays once.
            if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
                log("twig", "audio: cannot play effect \"%s\": %s", file.c_str(), Mix_GetError());
                e.ok = false;
            } else {
                impl_->owner[ch] = nextId_;
                impl_->gain[ch] = g;
            }
        }
    }
    // Without a device a found file still gets an id: the game keeps it and may stop it later.
    if (e.ok) e.id = nextId_++;
    emit(e);
    return e.id;
}

// Id 0 is refused because an owner of 0 marks a channel without an effect and would match. A
// matching owner is not enough either: the entry outlives the sound, so the mixer is asked whether
// the channel still plays.
int AudioEngine::channelOf(unsigned id) const {
    if (id == 0 || !deviceOk_ || !impl_) return -1;
    for (size_t ch = 0; ch < impl_->owner.size(); ++ch)
        if (impl_->owner[ch] == id) return Mix_Playing(static_cast<int>(ch)) ? static_cast<int>(ch) : -1;
    return -1;
}

void AudioEngine::stopEffect(unsigned id) {
    int ch = channelOf(id);
    if (ch >= 0) {
        Mix_HaltChannel(ch);
        impl_->owner[ch] = 0;
    }
    AudioEvent e = event(AudioEvent::StopEffect);
    e.id = id;
    emit(e);
}

void AudioEngine::stopAllEffects() {
    if (deviceOk_) {
        Mix_HaltChannel(-1);
        std::fill(impl_->owner.begin(), impl_->owner.end(), 0);
    }
    emit(event(AudioEvent::StopAllEffects));
}

bool AudioEngine::isEffectPlaying(unsigned id) const { return channelOf(id) >= 0; }

int AudioEngine::effectMixerVolume(unsigned id) const {
    int ch = channelOf(id);
    return ch >= 0 ? Mix_Volume(ch, -1) : -1;
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clamp01(volume);
    if (deviceOk_) {
        // A channel's volume holds gain and effects volume already multiplied, so it is worked out
        // again from the stored gain: gain 0.5 at volume 0.5 gives 41. Channels whose effect has
        // ended may be set too; playEffect sets the volume again before it reuses one.
        for (size_t ch = 0; ch < impl_->owner.size(); ++ch)
            if (impl_->owner[ch] != 0)
                Mix_Volume(static_cast<int>(ch), toMixer(impl_->gain[ch], effectsVolume_));
    }
    AudioEvent e = event(AudioEvent::EffectsVolume);
    e.value = effectsVolume_;
    emit(e);
}

void AudioEngine::releaseUnpreloadedEffects() {
    if (!deviceOk_ || !impl_) return;
    const int channels = Mix_AllocateChannels(-1);
    // Mix_Playing is asked first because Mix_GetChunk may still name the chunk a finished channel
    // played last.
    auto playing = [channels](Mix_Chunk* chunk) {
        for (int ch = 0; ch < channels; ++ch)
            if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk) return true;
        return false;
    };
    // An effect stays when it was preloaded or when some channel plays it, since freeing it would
    // cut that sound off.
    std::erase_if(impl_->chunks, [&](const auto& entry) {
        if (impl_->preloaded.count(entry.first) || playing(entry.second)) return false;
        Mix_FreeChunk(entry.second);
        return true;
    });
}

size_t AudioEngine::getDecodedEffectBytes() const {
    size_t bytes = 0;
    if (impl_)
        for (const auto& [name, chunk] : impl_->chunks) bytes += chunk->alen;
    return bytes;
}

double AudioEngine::getEffectSeconds(const std::string& file) const {
    if (!impl_ || !deviceOk_) return 0;
    auto it = impl_->chunks.find(file);
    if (it == impl_->chunks.end()) return 0;
    // The device may run at another rate or format than asked for, so the real one is queried. In
    // 16-bit stereo a frame takes 4 bytes, so at 44100 Hz 176400 bytes last one second.
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || rate <= 0 || channels <= 0) return 0;
    double frameBytes = double(channels) * double(SDL_AUDIO_BITSIZE(format) / 8);
    return double(it->second->alen) / frameBytes / double(rate);
}

std::string AudioEngine::getDecodedSamples(const std::string& file) const {
    if (!impl_) return {};
    auto it = impl_->chunks.find(file);
    if (it == impl_->chunks.end()) return {};
    // The length is passed because samples may contain zero bytes.
    return std::string(reinterpret_cast<const char*>(it->second->abuf), it->second->alen);
}

}  // namespace twig
