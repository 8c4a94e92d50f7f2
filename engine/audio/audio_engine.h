// Sound: one background-music channel and any number of one-shot effects (SDL2_mixer).
// A sound that cannot be loaded plays nothing and logs a line. Every call is reported to the
// listeners, so tests can read what was played, stopped and how loud.
//
// The device is opened on first use (44100 Hz stereo). When no device can be opened the engine
// stays silent but keeps answering: effects of files that exist still get ids, and every call is
// still reported.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <string>

namespace twig {

struct AudioEvent {
    enum Kind {
        PreloadMusic,
        PlayMusic,
        MusicVolume,
        PreloadEffect,
        PlayEffect,
        StopEffect,
        EffectsVolume,
        StopMusic,
        StopAllEffects
    };
    Kind kind;
    std::string file;  // as the game named it
    unsigned id = 0;   // effect id (0 when the effect could not play)
    float value = 0;   // volume, or gain for PlayEffect
    bool loop = false;
    bool ok = true;   // false when the file could not be loaded
    float pan = 0;    // PlayEffect only
    float pitch = 1;  // PlayEffect only; the mixer plays every effect at its own pitch
};

class AudioEngine {
public:
    static AudioEngine& getInstance();
    // Opens the audio device on first use; with no device the engine keeps working silently.
    // end() stops everything, frees the loaded sounds and closes the device; the next call
    // opens it again. Volumes, listeners and the id counter are kept.
    void end();

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);  // 0 to 1
    float getBackgroundMusicVolume() const { return musicVolume_; }

    void preloadEffect(const std::string& file);
    // Returns an id for stopEffect; 0 when nothing could be played.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    bool isEffectPlaying(unsigned id) const;
    // Seconds a loaded effect lasts at the device's rate; 0 when it is not loaded.
    double getEffectSeconds(const std::string& file) const;
    void setEffectsVolume(float volume);  // 0 to 1
    float getEffectsVolume() const { return effectsVolume_; }

    int addListener(std::function<void(const AudioEvent&)> fn);
    void removeListener(int id);

    // What the mixer was told, for tests and diagnostics: the 0..128 volume of the channel that
    // plays effect id (-1 when that play is over or unknown) and of the music.
    int effectMixerVolume(unsigned id) const;
    int musicMixerVolume() const;
    bool isDeviceOpen() const { return deviceOk_; }
    // Any thread: silences the whole output at once, or lets it play on. For a host whose pause
    // comes from another thread and is followed by no frame (a phone in the background).
    void setOutputPaused(bool paused);
    bool isOutputPaused() const { return outputPaused_; }

    // Effects are kept decoded (in the device's format, so they start at once). Those that were
    // not preloaded, only played, go when this is called (a scene has ended) unless they are
    // playing: a voice line decodes again when its level comes back, as on its first play.
    void releaseUnpreloadedEffects();
    // Bytes of decoded effects held now, and one effect's samples as the mixer plays them (empty
    // when it is not decoded): for tests and diagnostics.
    size_t getDecodedEffectBytes() const;
    std::string getDecodedSamples(const std::string& file) const;

private:
    AudioEngine() = default;
    void ensureOpen();
    void emit(const AudioEvent& e);
    int channelOf(unsigned id) const;
    bool opened_ = false, deviceOk_ = false;
    std::atomic<bool> outputPaused_{false};
    float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
    unsigned nextId_ = 1;
    std::map<int, std::function<void(const AudioEvent&)>> listeners_;
    int nextListener_ = 1;
    struct Impl;
    Impl* impl_ = nullptr;
};

}  // namespace twig
