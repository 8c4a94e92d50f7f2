/*
 * Runs the whole game inside the test process, one frame of 1/60 s at a time. A boot clears the
 * state the last run left in the engine, the globals and the store, starts the game on this
 * driver's data folder and launches it in a view; a relaunch is a shutdown followed by a boot. The
 * data folder, the recording host and the sounds and logs gathered so far outlive a relaunch.
 * Touches and keys are turned into calls on the view's own input handlers, and the helpers for
 * whole gestures then step a frame so that the game can react.
 */
#include "tests/support/game_driver.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

#include "app/base/globals.h"
#include "app/base/host_bridge.h"
#include "app/base/layout.h"
#include "app/game_application.h"
#include "app/game_runtime.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/misuse.h"
#include "engine/platform/platform_view.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "engine/store/user_default.h"
#include "screens/parental_gate.h"

namespace fs = std::filesystem;
using namespace twig;

namespace pw_test {
namespace {
std::string makeDataDir() {
    static std::atomic<int> counter{0};
    fs::path base = fs::temp_directory_path() / ("pebblewick-test-" + std::to_string(getpid()));
    fs::path dir = base / std::to_string(counter++);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// Adds a parent before its children, so the first match in the list is also the first met walking
// down the tree. The file name has to match exactly.
void collectSprites(Node* n, const std::string& file, std::vector<Sprite*>& out) {
    if (auto* s = dynamic_cast<Sprite*>(n))
        if (s->getFileName() == file) out.push_back(s);
    for (Node* c : n->getChildren()) collectSprites(c, file, out);
}
}  // namespace

std::function<PlatformView*(int, int)>& GameDriver::viewForNextBoot() {
    // Static, so that a test can fill it before it constructs a driver, whose constructor already
    // boots. An empty function stands for the headless view.
    static std::function<PlatformView*(int, int)> make;
    return make;
}

AdServerOptions& GameDriver::adServerForNextBoot() {
    static AdServerOptions options = [] {
        AdServerOptions o;
        o.offline = true;  // no test reaches past this machine
        return o;
    }();
    return options;
}

GameDriver::GameDriver(int w, int h) : width_(w), height_(h), dataDir_(makeDataDir()) {
    // The last argument, 0, keeps a value already set in the environment, so a run can choose
    // another driver from outside.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    boot(w, h);
}

GameDriver::~GameDriver() {
    shutdown();
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
}

void GameDriver::boot(int w, int h) {
    width_ = w;
    height_ = h;
    setLogToStderr(false);
    // Both listeners are attached before the game starts, so what it logs and plays while
    // launching is recorded too.
    logSink_ = addLogSink([this](const std::string& tag, const std::string& line) {
        logs_.push_back({tag, line});
    });
    audioListener_ = AudioEngine::getInstance().addListener([this](const AudioEvent& e) {
        sounds_.push_back({now(), e});
    });
    auto& engine = Engine::getInstance();
    engine.reset();
    forgetMisuseReports();  // each boot is a run of its own: its misuse is told again
    resetGlobalsForTests();
    layout::resetForTests();
    // The game's own paths are tested as they stand; the gate's tests put it in front of them.
    ParentalGate::reset();
    ParentalGate::setEnabled(false);
    // Dropped before the game is started on the data folder, so that values held in memory by the
    // last run do not stand in for what the folder holds.
    UserDefault::destroyInstance();

    startGame({std::make_shared<FolderSource>(std::vector<std::string>{PW_TEST_RESOURCES}), dataDir_});
    // Held here too: a test may hand the engine another view for a while.
    if (auto make = std::exchange(viewForNextBoot(), nullptr))
        view_ = retained(make(w, h));
    else
        view_ = retained(createHeadlessView("pebblewick-test", Size(float(w), float(h))));
    if (!view_) {
        std::fprintf(stderr, "GameDriver: no headless GL view\n");
        std::abort();
    }
    engine.setRasterizing(false);
    // The host and the ad options are set before launchGame(), so the launch itself already finds
    // them.
    setHostBridge(host_.get());
    setAdServerOptions(adServerForNextBoot());
    adServerForNextBoot() = AdServerOptions{};
    // Set again by hand because the initializer in adServerForNextBoot() runs only once per
    // process.
    adServerForNextBoot().offline = true;
    // Subtracted in now(), so that time counts from this boot whatever the engine's clock reads.
    bootTime_ = engine.getTotalTime();
    launchGame(view_);
}

void GameDriver::shutdown() {
    safeRelease(view_);  // deleted once the engine lets go of it as well
    stopGame();
    // Cleared only if it is still this driver's host; a bridge that somebody else has set since
    // stays in place.
    if (hostBridge() == host_.get()) setHostBridge(nullptr);
    // The listener and the sink both capture this driver, so they must be gone before it is
    // destroyed.
    AudioEngine::getInstance().removeListener(audioListener_);
    removeLogSink(logSink_);
    setLogToStderr(true);
}

void GameDriver::relaunch(int w, int h) {
    shutdown();
    // A size of 0 keeps the current one: relaunch(800) changes the width alone. boot() stores the
    // result, so later relaunches keep it.
    boot(w ? w : width_, h ? h : height_);
}

void GameDriver::relaunchWith(const std::function<void(const std::string&)>& prepare) {
    shutdown();
    // Runs between the two halves of a relaunch, when the old game has stopped and the new one has
    // read nothing yet.
    prepare(dataDir_);
    boot(width_, height_);
}

twig::Layer* GameDriver::runEmptyScene() {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Engine::getInstance().replaceScene(scene);
    step();
    return layer;
}

void GameDriver::step(int frames) {
    for (int i = 0; i < frames; ++i) Engine::getInstance().runFrame(kFrame);
}

// Rounds to the nearest frame: 0.51 s is 30.6 frames and runs 31, while 0.008 s is 0.48 and runs
// none.
void GameDriver::advance(double seconds) { step(int(std::lround(seconds * 60))); }

double GameDriver::now() const { return Engine::getInstance().getTotalTime() - bootTime_; }

// The condition is tested before each frame and once more after the last. One that already holds
// costs no frame, and one that the final frame brings about still counts; a limit of 0.5 s allows
// 30 frames and 31 tests.
bool GameDriver::advanceUntil(const std::function<bool()>& pred, double maxSeconds) {
    int frames = int(std::lround(maxSeconds * 60));
    for (int i = 0; i < frames; ++i) {
        if (pred()) return true;
        step();
    }
    return pred();
}

// Design points lie inside the game layer, so its offset is added; view points are converted
// without it.
Vec2 GameDriver::designToWorld(float x, float y) const {
    return layout::gameLayerOffset() + layout::designPoint(x, y);
}
Vec2 GameDriver::viewPointToWorld(float x, float y) const { return layout::viewPoint(x, y); }
Vec2 GameDriver::worldToPixels(Vec2 p) const { return view_->glToView(p); }

Vec2 GameDriver::worldCenter(const Node* n) {
    Size s = n->getContentSize();
    return n->localToWorld(Vec2(s.width / 2, s.height / 2));
}

// Phases are 0 for down, 1 for move, 2 for up and anything else for cancel. The handlers take
// arrays, so a single finger is passed as a count of 1 with the addresses of its values.
static void sendTouch(PlatformView* v, int phase, Vec2 px, intptr_t id) {
    float x = px.x, y = px.y;
    switch (phase) {
        case 0:
            v->handleTouchesBegin(1, &id, &x, &y);
            break;
        case 1:
            v->handleTouchesMove(1, &id, &x, &y);
            break;
        case 2:
            v->handleTouchesEnd(1, &id, &x, &y);
            break;
        default:
            v->handleTouchesCancel(1, &id, &x, &y);
            break;
    }
}

void GameDriver::touchDownWorld(Vec2 p, intptr_t finger) { sendTouch(view_, 0, worldToPixels(p), finger); }
void GameDriver::touchMoveWorld(Vec2 p, intptr_t finger) { sendTouch(view_, 1, worldToPixels(p), finger); }
void GameDriver::touchUpWorld(Vec2 p, intptr_t finger) { sendTouch(view_, 2, worldToPixels(p), finger); }
void GameDriver::touchCancelWorld(Vec2 p, intptr_t finger) { sendTouch(view_, 3, worldToPixels(p), finger); }

void GameDriver::tapWorld(Vec2 p) {
    // Down and up are both delivered before the frame runs, so no frame passes with the finger
    // held. Use dragWorld() or the separate touch calls when the game has to see a press that
    // lasts.
    touchDownWorld(p);
    touchUpWorld(p);
    step();
}
void GameDriver::tapDesign(float x, float y) { tapWorld(designToWorld(x, y)); }
void GameDriver::tapView(float x, float y) { tapWorld(viewPointToWorld(x, y)); }
// Converted to world points here and back to pixels in touchDownWorld(), so that all taps share
// one path.
void GameDriver::tapPixels(float x, float y) { tapWorld(view_->viewToGL(Vec2(x, y))); }

void GameDriver::dragWorld(Vec2 a, Vec2 b, int frames) {
    touchDownWorld(a);
    step();
    // Starts at 1 because the press already covered the starting point. With 6 frames the moves
    // fall at 1/6, 2/6 and so on up to exactly b, where the finger lifts; with 0 frames there are
    // no moves and no division.
    for (int i = 1; i <= frames; ++i) {
        float t = float(i) / float(frames);
        touchMoveWorld(a + (b - a) * t);
        step();
    }
    touchUpWorld(b);
    step();
}

void GameDriver::dragDesign(Vec2 a, Vec2 b, int frames) {
    dragWorld(designToWorld(a.x, a.y), designToWorld(b.x, b.y), frames);
}

void GameDriver::releaseKey(int keyCode) {
    view_->handleKeyPressed(keyCode);
    view_->handleKeyReleased(keyCode);
    step();
}
void GameDriver::pressBack() { releaseKey(kKeyBack); }

Scene* GameDriver::scene() const { return Engine::getInstance().getRunningScene(); }

Node* GameDriver::findByName(const std::string& name) const {
    Scene* s = scene();
    if (!s) return nullptr;
    return s->getName() == name ? s : s->findByName(name);
}

std::vector<Sprite*> GameDriver::spritesWithFile(const std::string& file) const {
    std::vector<Sprite*> out;
    if (Scene* s = scene()) collectSprites(s, file, out);
    return out;
}

Sprite* GameDriver::spriteWithFile(const std::string& file) const {
    auto all = spritesWithFile(file);
    return all.empty() ? nullptr : all.front();
}

bool GameDriver::isShown(const Node* n) {
    if (!n || !n->isRunning() || !n->isVisibleInTree()) return false;
    // Judged by the centre alone, edges included: in a visible width of 1136 a centre at 1136
    // counts as shown and one at 1137 does not, however much of the node reaches in. A node
    // covered by another still counts.
    Vec2 p = worldCenter(n);
    Size vis = Engine::getInstance().getVisibleSize();
    return p.x >= 0 && p.y >= 0 && p.x <= vis.width && p.y <= vis.height;
}

int GameDriver::storeInt(const std::string& key) const {
    return UserDefault::getInstance().getIntegerForKey(key);
}
bool GameDriver::storeBool(const std::string& key) const {
    return UserDefault::getInstance().getBoolForKey(key);
}
float GameDriver::storeFloat(const std::string& key) const {
    return UserDefault::getInstance().getFloatForKey(key);
}
std::string GameDriver::storeString(const std::string& key) const {
    return UserDefault::getInstance().getStringForKey(key);
}
bool GameDriver::storeHas(const std::string& key) const { return UserDefault::getInstance().hasKey(key); }

std::vector<SoundEvent> GameDriver::soundsOf(AudioEvent::Kind kind, const std::string& file) const {
    std::vector<SoundEvent> out;
    // An empty file name matches every file.
    for (auto& s : sounds_)
        if (s.event.kind == kind && (file.empty() || s.event.file == file)) out.push_back(s);
    return out;
}

// Counts starts of effects and of music alike. The list carries on across relaunches, so call
// clearSounds() first to count from a given moment.
int GameDriver::playCount(const std::string& file) const {
    int n = 0;
    for (auto& s : sounds_)
        if ((s.event.kind == AudioEvent::PlayEffect || s.event.kind == AudioEvent::PlayMusic) &&
            s.event.file == file)
            ++n;
    return n;
}

bool GameDriver::logContains(const std::string& text) const {
    for (auto& l : logs_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

void GameDriver::background() { pebblewick_application()->onBackground(); }
void GameDriver::foreground() { pebblewick_application()->onForeground(); }

void GameDriver::setRasterizing(bool on) { Engine::getInstance().setRasterizing(on); }

const std::string& GameDriver::picturePixels(const Sprite* s, int& width, int& height) {
    // Bots ask for the same few pictures many times a frame: decode each once.
    struct Picture {
        std::string rgba;
        int w = 0, h = 0;
    };
    // Kept by file name for the life of the process. The reference returned stays good as more
    // pictures are added, because a map does not move its entries.
    static std::map<std::string, Picture> decoded;
    auto it = decoded.find(s->getFileName());
    if (it == decoded.end()) {
        Picture p;
        auto bytes = Files::getInstance().readFile(s->getFileName());
        // A file that cannot be read or decoded is remembered as an empty 0 x 0 picture, so it is
        // not tried again.
        if (!bytes || !decodePNG(*bytes, p.rgba, p.w, p.h)) p = Picture{};
        it = decoded.emplace(s->getFileName(), std::move(p)).first;
    }
    width = it->second.w;
    height = it->second.h;
    return it->second.rgba;
}

bool GameDriver::screenshot(const std::string& path) {
    bool ok = false, called = false;
    Engine::getInstance().captureScreen(path, [&](bool success, const std::string&) {
        ok = success;
        called = true;
    });
    step();
    // Succeeds only if the capture reported back during the one frame stepped above.
    return called && ok;
}

}  // namespace pw_test
