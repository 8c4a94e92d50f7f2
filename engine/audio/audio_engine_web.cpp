// The web build's sound: Web Audio. A sound's bytes are read through Files like everywhere else
// and decoded by the browser (decodeAudioData, asynchronous); a play asked for before its sound
// is decoded starts when it is, unless it was stopped first. Browsers keep a page silent until
// the player touches it: the context is resumed on the first touch, click or key.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/audio/audio_common.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/files.h"
#include "engine/base/log.h"

namespace twig {

using audio_common::clamp01;
using audio_common::event;
using audio_common::findSound;
using audio_common::heardGain;
using audio_common::toMixer;

namespace {

// All of the browser's side: one context, the decoded sounds by name, the music and the effects
// playing, by id.
// clang-format off
EM_JS(int, twig_audio_open, (), {
    if (Module.twigAudio) return 1;
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return 0;
    let ctx;
    try { ctx = new AC(); } catch (e) { return 0; }
    const a = Module.twigAudio = {
        ctx: ctx, sounds: {}, playing: {}, music: null, musicGain: ctx.createGain(),
        effectsGain: ctx.createGain(), unlocked: false,
    };
    a.musicGain.connect(ctx.destination);
    a.effectsGain.connect(ctx.destination);
    const unlock = function() {
        // Browsers may refuse to resume outside a user gesture, which is why it is called in the
        // handler itself.
        if (ctx.state !== "running") ctx.resume();
        a.unlocked = true;
        // The first gesture is enough, so the handler takes itself off all four events; the true
        // must match the one given to addEventListener or nothing is removed.
        for (const t of ["pointerdown", "touchend", "mousedown", "keydown"])
            document.removeEventListener(t, unlock, true);
    };
    for (const t of ["pointerdown", "touchend", "mousedown", "keydown"]) document.addEventListener(t, unlock, true);
    return 1;
});
// clang-format on

// Starts decoding name from the bytes given (copied); nothing when it is known already.
// clang-format off
EM_JS(void, twig_audio_load, (const char* name, const char* bytes, int size), {
    const a = Module.twigAudio;
    const key = UTF8ToString(name);
    if (a.sounds[key]) return;
    const s = a.sounds[key] = {buffer: null, failed: false, waiting: []};
    const copy = HEAPU8.slice(bytes, bytes + size).buffer;
    a.ctx.decodeAudioData(copy).then(function(buffer) {
        s.buffer = buffer;
        // Plays asked for during the decode start now, in the order they came; one that was
        // stopped meanwhile returns at once from its own start.
        const waiting = s.waiting;
        s.waiting = [];
        for (const start of waiting) start();
    }, function() {
        // The entry stays in the table marked as failed, so later requests for the name are
        // refused without decoding again.
        s.failed = true;
        s.waiting = [];
        console.log("twig: audio: cannot decode \"" + key + "\"");
    });
});

EM_JS(int, twig_audio_known, (const char* name), { return Module.twigAudio.sounds[UTF8ToString(name)] ? 1 : 0; });
EM_JS(int, twig_audio_failed, (const char* name), {
    const s = Module.twigAudio.sounds[UTF8ToString(name)];
    return s && s.failed ? 1 : 0;
});
// clang-format on

// Plays a sound: id 0 is the music (one at a time), any other an effect.
// clang-format off
EM_JS(void, twig_audio_play, (const char* name, int id, int loop, double gain, double pan), {
    const a = Module.twigAudio;
    const s = a.sounds[UTF8ToString(name)];
    if (!s || s.failed) return;
    const entry = {source: null, gain: a.ctx.createGain(), stopped: false};
    entry.gain.gain.value = gain;
    let out = entry.gain;
    if (id !== 0 && pan !== 0 && a.ctx.createStereoPanner) {
        // The chain is source, gain, panner, then the shared gain node. At pan 0, or in a browser
        // without the panner, the gain connects straight to the shared node.
        const p = a.ctx.createStereoPanner();
        p.pan.value = pan;
        entry.gain.connect(p);
        out = p;
    }
    out.connect(id === 0 ? a.musicGain : a.effectsGain);
    if (id === 0) {
        // The old music may still be waiting for its decode and have no source; the stopped flag
        // then keeps it from starting later.
        if (a.music) { a.music.stopped = true; if (a.music.source) a.music.source.stop(); }
        a.music = entry;
    } else {
        // Entered before there is a source, so a play waiting for its decode can already be
        // stopped and counts as playing.
        a.playing[id] = entry;
    }
    const start = function() {
        if (entry.stopped) return;
        // A source node can be started only once, so every play makes its own; the decoded buffer
        // is shared.
        const src = a.ctx.createBufferSource();
        src.buffer = s.buffer;
        src.loop = !!loop;
        src.connect(entry.gain);
        src.onended = function() {
            // onended also comes after stop(), and later than it. When music A gives way to B,
            // a.music is B by the time A's end is reported, and the comparison keeps B in place.
            if (id === 0) { if (a.music === entry) a.music = null; }
            else if (a.playing[id] === entry) delete a.playing[id];
        };
        entry.source = src;
        src.start();
    };
    if (s.buffer) start(); else s.waiting.push(start);
});

// Removes the entry at once instead of waiting for onended, so the sound counts as over as soon as
// this returns. An id that is unknown or has ended does nothing.
EM_JS(void, twig_audio_stop, (int id), {
    const a = Module.twigAudio;
    const entry = id === 0 ? a.music : a.playing[id];
    if (!entry) return;
    entry.stopped = true;
    if (entry.source) entry.source.stop();
    if (id === 0) a.music = null; else delete a.playing[id];
});

EM_JS(void, twig_audio_stop_effects, (), {
    const a = Module.twigAudio;
    for (const id in a.playing) { const e = a.playing[id]; e.stopped = true; if (e.source) e.source.stop(); }
    a.playing = {};
});

EM_JS(int, twig_audio_is_playing, (int id), {
    const a = Module.twigAudio;
    return (id === 0 ? a.music : a.playing[id]) ? 1 : 0;
});

// The shared node sits behind the gains of the single sounds, so one write changes those playing
// now and those started later.
EM_JS(void, twig_audio_volume, (int music, double v), {
    const a = Module.twigAudio;
    (music ? a.musicGain : a.effectsGain).gain.value = v;
});

EM_JS(double, twig_audio_seconds, (const char* name), {
    const s = Module.twigAudio.sounds[UTF8ToString(name)];
    return s && s.buffer ? s.buffer.duration : 0;
});

EM_JS(void, twig_audio_forget, (const char* name), { delete Module.twigAudio.sounds[UTF8ToString(name)]; });

// Decoded samples are 32-bit floats, hence the 4: one second of stereo at 48000 Hz takes 384000
// bytes. A null name adds up every decoded sound; those still decoding have no buffer and count 0.
EM_JS(double, twig_audio_decoded_bytes, (const char* name), {
    const a = Module.twigAudio;
    let total = 0;
    const one = name ? UTF8ToString(name) : null;
    for (const k in a.sounds) {
        const b = a.sounds[k].buffer;
        if (b && (one === null || one === k)) total += b.length * b.numberOfChannels * 4;
    }
    return total;
});

EM_JS(void, twig_audio_close, (), {
    const a = Module.twigAudio;
    if (!a) return;
    a.ctx.close();
    Module.twigAudio = null;
});
// clang-format on

}  // namespace

struct AudioEngine::Impl {
    std::set<std::string> preloaded;
    std::set<std::string> played;             // effects decoded because they were played
    std::set<std::string> music;              // music files (never released with the effects)
    std::map<unsigned, std::string> effects;  // id -> file, while it may play
    std::map<unsigned, float> gains;

    // Hands the sound to the browser to decode; false when it cannot be read.
    static bool load(const std::string& name) {
        // True means the sound is accepted, not that it is decoded. The browser finds out later
        // that it cannot decode a file, so the first request for it succeeds and only requests
        // after that failure get false.
        if (twig_audio_known(name.c_str())) return !twig_audio_failed(name.c_str());
        auto data = Files::getInstance().readFile(name);
        if (!data) return false;
        // twig_audio_load copies the bytes before it returns, so data may go while the browser is
        // still decoding.
        twig_audio_load(name.c_str(), data->data(), int(data->size()));
        return true;
    }
};

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

void AudioEngine::ensureOpen() {
    if (!impl_) impl_ = new Impl();
    if (opened_) return;
    // Set even if no context comes, so that later calls do not try again until end() clears it.
    opened_ = true;
    if (!twig_audio_open()) {
        log("twig", "audio: the browser gives no audio context; sound stays off");
        return;
    }
    deviceOk_ = true;
    twig_audio_volume(1, heardGain(musicVolume_));
    twig_audio_volume(0, heardGain(effectsVolume_));
}

void AudioEngine::end() {
    if (!impl_) return;
    if (deviceOk_) twig_audio_close();
    impl_->preloaded.clear();
    impl_->played.clear();
    impl_->music.clear();
    impl_->effects.clear();
    impl_->gains.clear();
    opened_ = false;
    deviceOk_ = false;
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    ensureOpen();
    AudioEvent e = event(AudioEvent::PreloadMusic, file);
    e.ok = findSound(file, "music");
    if (e.ok && deviceOk_) e.ok = Impl::load(file);
    if (e.ok && deviceOk_) impl_->music.insert(file);
    emit(e);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    ensureOpen();
    AudioEvent e = event(AudioEvent::PlayMusic, file);
    e.loop = loop;
    e.value = musicVolume_;
    e.ok = findSound(file, "music");
    if (e.ok && deviceOk_) {
        e.ok = Impl::load(file);
        if (e.ok) {
            // Keeps the decoded sound through releaseUnpreloadedEffects even if the same file is
            // also played as an effect.
            impl_->music.insert(file);
            // Id 0 marks the music; effect ids start at 1. The gain is 1 because the music volume
            // is already on the shared node.
            twig_audio_play(file.c_str(), 0, loop, 1.0, 0.0);
        }
    }
    emit(e);
}

void AudioEngine::stopBackgroundMusic() {
    if (deviceOk_) twig_audio_stop(0);
    emit(event(AudioEvent::StopMusic));
}

bool AudioEngine::isBackgroundMusicPlaying() const { return deviceOk_ && twig_audio_is_playing(0); }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clamp01(volume);
    if (deviceOk_) twig_audio_volume(1, heardGain(musicVolume_));
    AudioEvent e = event(AudioEvent::MusicVolume);
    e.value = musicVolume_;
    emit(e);
}

// The browser has no 0..128 scale, so the number is worked out with the curve that feeds the gain
// node: volume 0.5 gives 83.
int AudioEngine::musicMixerVolume() const { return deviceOk_ ? toMixer(musicVolume_) : -1; }

void AudioEngine::preloadEffect(const std::string& file) {
    ensureOpen();
    AudioEvent e = event(AudioEvent::PreloadEffect, file);
    e.ok = findSound(file, "effect");
    if (e.ok && deviceOk_) e.ok = Impl::load(file);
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
        e.ok = Impl::load(file);
        if (e.ok) {
            float p = std::clamp(std::isnan(pan) ? 0.0f : pan, -1.0f, 1.0f);
            // The browser knows the effect by nextId_, which is raised only further down, so the
            // caller gets the same id. The gain goes in as a plain multiplier; the effects volume
            // is applied by the shared node.
            twig_audio_play(file.c_str(), int(nextId_), loop, clamp01(gain), p);
            impl_->effects[nextId_] = file;
            impl_->played.insert(file);
            impl_->gains[nextId_] = clamp01(gain);
        }
    }
    if (e.ok) e.id = nextId_++;
    emit(e);
    return e.id;
}

// There are no numbered channels here: 0 only means that the effect is playing or waiting for its
// decode, and the callers look only at the sign.
int AudioEngine::channelOf(unsigned id) const {
    if (id == 0 || !deviceOk_ || !impl_) return -1;
    return twig_audio_is_playing(int(id)) ? 0 : -1;
}

void AudioEngine::stopEffect(unsigned id) {
    // Id 0 is what a failed playEffect returns, and to twig_audio_stop it means the music, so
    // without the check stopping a failed effect would silence the music.
    if (id != 0 && deviceOk_) twig_audio_stop(int(id));
    if (impl_) {
        impl_->effects.erase(id);
        impl_->gains.erase(id);
    }
    AudioEvent e = event(AudioEvent::StopEffect);
    e.id = id;
    emit(e);
}

void AudioEngine::stopAllEffects() {
    if (deviceOk_) twig_audio_stop_effects();
    if (impl_) {
        impl_->effects.clear();
        impl_->gains.clear();
    }
    emit(event(AudioEvent::StopAllEffects));
}

bool AudioEngine::isEffectPlaying(unsigned id) const { return channelOf(id) >= 0; }

int AudioEngine::effectMixerVolume(unsigned id) const {
    if (channelOf(id) < 0) return -1;
    auto it = impl_->gains.find(id);
    return toMixer(it == impl_->gains.end() ? 1.0f : it->second, effectsVolume_);
}

// Known once the browser has decoded it (decoding is asynchronous): 0 until then.
double AudioEngine::getEffectSeconds(const std::string& file) const {
    if (!impl_ || !deviceOk_) return 0;
    return twig_audio_seconds(file.c_str());
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clamp01(volume);
    if (deviceOk_) twig_audio_volume(0, heardGain(effectsVolume_));
    AudioEvent e = event(AudioEvent::EffectsVolume);
    e.value = effectsVolume_;
    emit(e);
}

void AudioEngine::releaseUnpreloadedEffects() {
    if (!deviceOk_ || !impl_) return;
    // Nothing tells this side when an effect ends by itself, so its id and gain stay until this
    // pass finds it over. Files still playing or waiting are collected for the loop below.
    std::set<std::string> playing;
    for (auto it = impl_->effects.begin(); it != impl_->effects.end();) {
        if (twig_audio_is_playing(int(it->first))) {
            playing.insert(it->second);
            ++it;
        } else {
            impl_->gains.erase(it->first);
            it = impl_->effects.erase(it);
        }
    }
    for (auto it = impl_->played.begin(); it != impl_->played.end();) {
        if (impl_->preloaded.count(*it) || playing.count(*it) || impl_->music.count(*it)) {
            ++it;
            continue;
        }
        // With the name forgotten, twig_audio_known gives 0 again and the next play reads and
        // decodes the file afresh.
        twig_audio_forget(it->c_str());
        it = impl_->played.erase(it);
    }
}

size_t AudioEngine::getDecodedEffectBytes() const {
    if (!deviceOk_) return 0;
    return size_t(twig_audio_decoded_bytes(nullptr));
}

// The samples live in the browser, not in the game's memory.
std::string AudioEngine::getDecodedSamples(const std::string&) const { return {}; }

}  // namespace twig
