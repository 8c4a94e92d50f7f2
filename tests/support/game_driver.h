// Boots the whole game headless on virtual time and plays it like a child would: taps, drags and
// key presses, in design points (the 1136 x 640 frame), view points or device pixels.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_network.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/types.h"
#include "engine/scene/scene.h"
#include "tests/support/recording_host.h"

namespace twig {
class Sprite;
class PlatformView;
}  // namespace twig

namespace pw_test {

// First node below (or at) root of type T, depth first in child order.
template <class T>
T* findFirst(twig::Node* root) {
    if (!root) return nullptr;
    if (auto* t = dynamic_cast<T*>(root)) return t;
    for (twig::Node* c : root->getChildren())
        if (T* t = findFirst<T>(c)) return t;
    return nullptr;
}

struct SoundEvent {
    double time;  // virtual seconds since boot
    twig::AudioEvent event;
};

struct LogLine {
    std::string tag, text;
};

class GameDriver {
public:
    static constexpr float kFrame = 1.0f / 60;

    // Boots a fresh install at a device size in pixels (landscape 1136 x 640 by default).
    explicit GameDriver(int widthPx = 1136, int heightPx = 640);
    ~GameDriver();
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    // Where the ad layer of the next boot asks for its configuration. Offline unless a test points
    // it at its own server; each boot takes it and puts offline back.
    static AdServerOptions& adServerForNextBoot();
    // Makes the view of the next boot instead of a headless one (a real window, say); each boot
    // takes it and puts the headless view back.
    static std::function<twig::PlatformView*(int widthPx, int heightPx)>& viewForNextBoot();

    // Kills the game (no clean exit) and launches it again on the same data directory.
    void relaunch(int widthPx = 0, int heightPx = 0);
    // Boots again but first lets the test prepare the data directory (write a store, corrupt it...).
    void relaunchWith(const std::function<void(const std::string& dataDir)>& prepare);

    // Time
    void step(int frames = 1);
    // Advances by whole frames: round(seconds * 60).
    void advance(double seconds);
    double now() const;
    // Steps until pred() holds or the time limit passes; returns whether it held.
    bool advanceUntil(const std::function<bool()>& pred, double maxSeconds);

    // Touches. A tap is began + ended at the same point, then one frame.
    void tapDesign(float x, float y);
    void tapView(float x, float y);
    void tapWorld(twig::Vec2 p);
    void tapPixels(float x, float y);
    // `finger` tells the fingers of a hand apart; a finger is down from its down to its up or
    // cancel.
    void touchDownWorld(twig::Vec2 p, intptr_t finger = 0);
    void touchMoveWorld(twig::Vec2 p, intptr_t finger = 0);
    void touchUpWorld(twig::Vec2 p, intptr_t finger = 0);
    // The system takes the finger away (an incoming call, say).
    void touchCancelWorld(twig::Vec2 p, intptr_t finger = 0);
    // Drags from a to b in world points over `frames` frames of moves, then lifts.
    void dragWorld(twig::Vec2 a, twig::Vec2 b, int frames = 6);
    void dragDesign(twig::Vec2 a, twig::Vec2 b, int frames = 6);
    void pressBack();
    void releaseKey(int keyCode);

    // Coordinates
    twig::Vec2 designToWorld(float x, float y) const;
    twig::Vec2 viewPointToWorld(float x, float y) const;
    twig::Vec2 worldToPixels(twig::Vec2 p) const;
    // Centre of a node's box in world points.
    static twig::Vec2 worldCenter(const twig::Node* n);

    // Scene
    twig::Scene* scene() const;
    twig::Node* findByName(const std::string& name) const;
    // Sprites in the running scene showing this picture, in draw order.
    std::vector<twig::Sprite*> spritesWithFile(const std::string& file) const;
    twig::Sprite* spriteWithFile(const std::string& file) const;
    // Whether a node is on screen: visible with its parents and inside the running scene.
    static bool isShown(const twig::Node* n);
    // The straight-alpha RGBA rows (top-down) of the picture file a sprite shows; empty when it
    // has none. Textures keep no copy of their pixels, so tests that look at them read the file.
    static const std::string& picturePixels(const twig::Sprite* s, int& width, int& height);
    template <class T>
    T* findLayer() const;
    // Puts an empty scene holding one layer in place of the running one and runs its first frame;
    // returns the layer.
    twig::Layer* runEmptyScene();

    // Store
    int storeInt(const std::string& key) const;
    bool storeBool(const std::string& key) const;
    float storeFloat(const std::string& key) const;
    std::string storeString(const std::string& key) const;
    bool storeHas(const std::string& key) const;
    const std::string& dataDir() const { return dataDir_; }

    // Sounds and logs
    const std::vector<SoundEvent>& sounds() const { return sounds_; }
    std::vector<SoundEvent> soundsOf(twig::AudioEvent::Kind kind, const std::string& file = "") const;
    int playCount(const std::string& file) const;
    void clearSounds() { sounds_.clear(); }
    const std::vector<LogLine>& logs() const { return logs_; }
    bool logContains(const std::string& text) const;

    // Lifecycle
    void background();
    void foreground();

    // Frames reach the GPU only for screenshots and captures unless a test asks to see every one.
    void setRasterizing(bool on);

    // Writes the next frame to a PNG; returns true on success.
    bool screenshot(const std::string& path);

    twig::PlatformView* view() const { return view_; }

    // The host activity the game talks to: every call recorded, answers set by the test. It stays
    // the same device across relaunch().
    RecordingHost& host() { return *host_; }

private:
    void boot(int w, int h);
    void shutdown();
    int width_, height_;
    std::string dataDir_;
    twig::PlatformView* view_ = nullptr;
    int audioListener_ = 0, logSink_ = 0;
    std::vector<SoundEvent> sounds_;
    std::vector<LogLine> logs_;
    double bootTime_ = 0;
    std::unique_ptr<RecordingHost> host_ = std::make_unique<RecordingHost>();
};

template <class T>
T* GameDriver::findLayer() const {
    return findFirst<T>(scene());
}

}  // namespace pw_test
