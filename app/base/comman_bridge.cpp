/*
 * Passes settings to the key-value store and sound calls to the audio engine through one
 * process-wide object. A setter writes its value and then flushes, so a run of setters costs one
 * flush each, while a getter reads straight from the store. Muting works on the engine's two
 * volumes alone, and the levels to come back to are read from the shared globals at that moment.
 */
#include "app/base/comman_bridge.h"

#include "app/base/globals.h"
#include "engine/audio/audio_engine.h"
#include "engine/store/user_default.h"

using twig::AudioEngine;
using twig::UserDefault;

CommanBridge* CommanBridge::getInstance() {
    // The lambda runs once, on the first call; later calls return the same pointer, which callers
    // must not delete.
    static CommanBridge* instance = [] {
        return twig::retained(new CommanBridge());  // kept for the whole process
    }();
    return instance;
}

void CommanBridge::SetIntUserDefault(const std::string& key, int value) {
    UserDefault::getInstance().setIntegerForKey(key, value);
    UserDefault::getInstance().flush();
}
void CommanBridge::SetBoolUserDefault(const std::string& key, bool value) {
    UserDefault::getInstance().setBoolForKey(key, value);
    UserDefault::getInstance().flush();
}
void CommanBridge::SetFloatUserDefault(const std::string& key, float value) {
    UserDefault::getInstance().setFloatForKey(key, value);
    UserDefault::getInstance().flush();
}
void CommanBridge::SetStringUserDefault(const std::string& key, const std::string& value) {
    UserDefault::getInstance().setStringForKey(key, value);
    UserDefault::getInstance().flush();
}
int CommanBridge::GetIntUserDefault(const std::string& key) {
    return UserDefault::getInstance().getIntegerForKey(key);
}
bool CommanBridge::GetBoolUserDefault(const std::string& key) {
    return UserDefault::getInstance().getBoolForKey(key);
}
float CommanBridge::GetFloatUserDefault(const std::string& key) {
    return UserDefault::getInstance().getFloatForKey(key);
}
std::string CommanBridge::GetStringUserDefault(const std::string& key) {
    return UserDefault::getInstance().getStringForKey(key);
}
// The key turns into a std::string on the way, so it must not be null.
void CommanBridge::setBoolValue(const char* key, bool value) { SetBoolUserDefault(key, value); }
bool CommanBridge::getBoolValue(const char* key) { return GetBoolUserDefault(key); }

void CommanBridge::preloadBGMusic(const char* path) {
    AudioEngine::getInstance().preloadBackgroundMusic(path);
}
void CommanBridge::preloadSEffect(const char* path) { AudioEngine::getInstance().preloadEffect(path); }
void CommanBridge::playBGMusic(const char* path, bool loop) {
    AudioEngine::getInstance().playBackgroundMusic(path, loop);
}
unsigned CommanBridge::playSEffect(const char* path, bool loop) {
    return AudioEngine::getInstance().playEffect(path, loop, 1.0f, 0.0f, 1.0f);
}

// Leaves isMusicOn, isSoundOn and their stored values alone, so volumeOn() can still tell what the
// player chose.
void CommanBridge::volumeOff() {
    AudioEngine::getInstance().setBackgroundMusicVolume(0);
    AudioEngine::getInstance().setEffectsVolume(0);
}

void CommanBridge::volumeOn() {
    // Both switches move together, so the music switch stands for both.
    if (!isMusicOn) return;
    // With the start values of the globals, music returns to 0.01 and effects to 0.5.
    AudioEngine::getInstance().setBackgroundMusicVolume(bg_sound_volume);
    AudioEngine::getInstance().setEffectsVolume(effect_sound_volume);
}
