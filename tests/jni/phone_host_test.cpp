// The game as a phone's host drives it, in a real JVM: the host owns the GL context (a headless
// one, made by a small test native) and the input, and calls the view natives of the host class.
// PhoneHost.java plays from the splash to Level 1's complete popup by touches alone, once with a
// GL thread that ends in the middle of the level; a second test sends fingers from a Java thread
// that does not draw and checks what the game received.
#include "host/jni/phone_host.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/base/layout.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/platform/platform_view.h"
#include "engine/render/gl.h"
#include "engine/render/render_context.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/store/user_default.h"
#include "tests/jni/test_jvm.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_jni_test::jvm;
using pw_jni_test::toStd;
namespace fs = std::filesystem;

namespace {

// --- The test natives of PhoneHost: the host's GL context and a child's eye on the screen.

PlatformView* g_surface = nullptr;  // the host's own surface: an off-screen framebuffer
std::atomic<std::thread::id> g_glThread;

jboolean JNICALL makeContext(JNIEnv*, jclass, jint w, jint h) {
    g_surface = retained(createHeadlessView("host-surface", Size(float(w), float(h))));
    if (!g_surface) return JNI_FALSE;
    g_surface->makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, g_surface->getDefaultFramebuffer());
    glViewport(0, 0, w, h);
    g_glThread = std::this_thread::get_id();
    return JNI_TRUE;
}

// The context is current on one thread at a time: the host's GL thread lets go when it is done.
void JNICALL releaseContext(JNIEnv*, jclass) {
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// The window surface of a host that made a context of its own: a framebuffer nothing in the game
// knows of, bound, as a phone's is when it calls in.
GLuint g_hostFramebuffer = 0;
GLuint bindHostFramebuffer(int w, int h) {
    GLuint colour = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &g_hostFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, g_hostFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? g_hostFramebuffer : 0;
}

// A phone's new GL thread: the old context is destroyed with everything made on it.
jboolean JNICALL makeNewContext(JNIEnv*, jclass, jint w, jint h) {
    if (!replaceHeadlessContext() || !bindHostFramebuffer(w, h)) return JNI_FALSE;
    g_glThread = std::this_thread::get_id();
    return JNI_TRUE;
}

std::atomic<int> g_logLines{0};
jint JNICALL logLines(JNIEnv*, jclass) { return g_logLines; }

Sprite* shownSprite(Node* n, const std::string& file) {
    if (!n) return nullptr;
    if (auto* s = dynamic_cast<Sprite*>(n))
        if (s->getFileName() == file && pw_test::GameDriver::isShown(s)) return s;
    for (Node* c : n->getChildren())
        if (Sprite* s = shownSprite(c, file)) return s;
    return nullptr;
}

jfloatArray floats(JNIEnv* env, std::vector<float> v) {
    jfloatArray a = env->NewFloatArray(jsize(v.size()));
    env->SetFloatArrayRegion(a, 0, jsize(v.size()), v.data());
    return a;
}

jfloatArray JNICALL pictureBox(JNIEnv* env, jclass, jstring picture) {
    Sprite* s = shownSprite(Engine::getInstance().getRunningScene(), toStd(env, picture));
    PlatformView* view = Engine::getInstance().getView();
    if (!s || !view) return nullptr;
    Size size = s->getContentSize();
    Vec2 a = view->glToView(s->localToWorld(Vec2(0, 0)));
    Vec2 b = view->glToView(s->localToWorld(Vec2(size.width, size.height)));
    return floats(env, {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
}

jfloatArray JNICALL designToPixels(JNIEnv* env, jclass, jfloat x, jfloat y) {
    Vec2 p = Engine::getInstance().getView()->glToView(layout::gameLayerOffset() + layout::designPoint(x, y));
    return floats(env, {p.x, p.y});
}

jdouble JNICALL gameTime(JNIEnv*, jclass) { return Engine::getInstance().getTotalTime(); }

std::atomic<bool> g_captured{false};
void JNICALL captureNextFrame(JNIEnv* env, jclass, jstring path) {
    g_captured = false;
    Engine::getInstance().captureScreen(toStd(env, path),
                                        [](bool ok, const std::string&) { g_captured = ok; });
}

jboolean JNICALL outputPaused(JNIEnv*, jclass) { return AudioEngine::getInstance().isOutputPaused(); }

jclass phoneHostClass() {
    static jclass c = [] {
        jclass cls = pw_jni_test::findClass(PW_JNI_PHONE_CLASS);
        if (!cls) return cls;
        const JNINativeMethod methods[] = {
            {const_cast<char*>("makeContext"), const_cast<char*>("(II)Z"),
             reinterpret_cast<void*>(makeContext)},
            {const_cast<char*>("releaseContext"), const_cast<char*>("()V"),
             reinterpret_cast<void*>(releaseContext)},
            {const_cast<char*>("makeNewContext"), const_cast<char*>("(II)Z"),
             reinterpret_cast<void*>(makeNewContext)},
            {const_cast<char*>("logLines"), const_cast<char*>("()I"), reinterpret_cast<void*>(logLines)},
            {const_cast<char*>("pictureBox"), const_cast<char*>("(Ljava/lang/String;)[F"),
             reinterpret_cast<void*>(pictureBox)},
            {const_cast<char*>("designToPixels"), const_cast<char*>("(FF)[F"),
             reinterpret_cast<void*>(designToPixels)},
            {const_cast<char*>("gameTime"), const_cast<char*>("()D"), reinterpret_cast<void*>(gameTime)},
            {const_cast<char*>("outputPaused"), const_cast<char*>("()Z"),
             reinterpret_cast<void*>(outputPaused)},
            {const_cast<char*>("captureNextFrame"), const_cast<char*>("(Ljava/lang/String;)V"),
             reinterpret_cast<void*>(captureNextFrame)},
        };
        if (jvm().env->RegisterNatives(cls, methods, jint(std::size(methods))) != JNI_OK) {
            jvm().env->ExceptionClear();
            return jclass(nullptr);
        }
        return cls;
    }();
    return c;
}

// --- What the game did, seen from outside.

struct Seen {
    std::mutex m;
    std::vector<AudioEvent> volumes;
    std::vector<std::thread::id> threads;
    std::vector<std::string> logs;
};

class PhoneHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("EGL_PLATFORM", "surfaceless", 0);
        ASSERT_TRUE(jvm().error.empty()) << jvm().error;
        // A driver test before this one in the process left the context current here.
        if (eglGetCurrentContext() != EGL_NO_CONTEXT) releaseContext(nullptr, nullptr);
        env = jvm().env;
        phone = phoneHostClass();
        ASSERT_NE(phone, nullptr) << "PhoneHost and its test natives";
        data = fs::temp_directory_path() / ("pebblewick-phone-" + std::to_string(::getpid()));
        phone_host::setFolders("", "");  // as a fresh process: the host has named none yet
        fs::remove_all(data);
        // Exactly 1/60 s a frame: the game runs on virtual time, whatever the machine's speed.
        phone_host::setFrameClock([this] { return double(ticks++) / 60; });
        listener = AudioEngine::getInstance().addListener([this](const AudioEvent& e) {
            std::lock_guard<std::mutex> lock(seen.m);
            if (e.kind == AudioEvent::MusicVolume || e.kind == AudioEvent::EffectsVolume)
                seen.volumes.push_back(e);
            seen.threads.push_back(std::this_thread::get_id());
        });
        sink = addLogSink([this](const std::string&, const std::string& line) {
            std::lock_guard<std::mutex> lock(seen.m);
            seen.logs.push_back(line);
            ++g_logLines;
        });
    }
    void TearDown() override {
        AudioEngine::getInstance().removeListener(listener);
        removeLogSink(sink);
        phone_host::setFrameClock(nullptr);
        safeRelease(g_surface);
        Ref::drainDeferred();
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    void callHost(const char* name, const char* sig, ...) {
        jmethodID m = env->GetStaticMethodID(jvm().host, name, sig);
        ASSERT_NE(m, nullptr) << name;
        va_list args;
        va_start(args, sig);
        env->CallStaticVoidMethodV(jvm().host, m, args);
        va_end(args);
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            env->ExceptionClear();
            ADD_FAILURE() << name << " threw";
        }
    }
    jstring str(const std::string& s) { return env->NewStringUTF(s.c_str()); }
    int loggedTimes(const std::string& text) {
        std::lock_guard<std::mutex> lock(seen.m);
        int n = 0;
        for (auto& l : seen.logs) n += l.find(text) != std::string::npos;
        return n;
    }
    bool logged(const std::string& text) {
        std::lock_guard<std::mutex> lock(seen.m);
        for (auto& l : seen.logs)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    JNIEnv* env = nullptr;
    jclass phone = nullptr;
    fs::path data;
    std::atomic<int> ticks{0};
    Seen seen;
    int listener = 0, sink = 0;
};

// A PNG by its absolute path, as RGBA rows from the top.
struct Image {
    std::string rgba;
    int w = 0, h = 0;
    bool load(const std::string& path) {
        auto bytes = Files::getInstance().readFile(path);
        return bytes && decodePNG(*bytes, rgba, w, h);
    }
    const unsigned char* at(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(rgba.data()) + (size_t(y) * size_t(w) + size_t(x)) * 4;
    }
};

// What PhoneHost.playLevelOne replied, and the reply's numbers.
struct LevelOnePlay {
    std::string reply;
    std::string shot;                  // the complete popup's picture
    float l = 0, t = 0, r = 0, b = 0;  // the popup's box in view pixels
    int lines = -1;                    // lines logged after a new GL thread started
    bool played() const { return reply.rfind("popup ", 0) == 0; }
};

class PhoneLevelOneTest : public PhoneHostTest {
protected:
    static constexpr int w = 1440, h = 720;  // an 18:9 phone: the frame is fitted by height and centred

    LevelOnePlay play(const std::string& name, int loseAfter) {
        fs::path shots = fs::path(PW_TEST_BINARY_DIR) / "screenshots";
        fs::create_directories(shots);
        LevelOnePlay p;
        p.shot = (shots / (name + ".png")).string();
        jmethodID playM = env->GetStaticMethodID(
            phone, "playLevelOne",
            "(IILjava/lang/String;Ljava/lang/String;Ljava/lang/String;I)Ljava/lang/String;");
        if (!playM) {
            ADD_FAILURE() << "PhoneHost.playLevelOne";
            return p;
        }
        auto reply = static_cast<jstring>(
            env->CallStaticObjectMethod(phone, playM, jint(w), jint(h), str(PW_TEST_RESOURCES),
                                        str(data.string()), str(p.shot), jint(loseAfter)));
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            env->ExceptionClear();
            ADD_FAILURE() << "PhoneHost.playLevelOne threw";
            return p;
        }
        p.reply = toStd(env, reply);
        std::printf("[ phone    ] %s\n", p.reply.c_str());
        std::sscanf(p.reply.c_str(), "popup %f %f %f %f", &p.l, &p.t, &p.r, &p.b);
        if (auto at = p.reply.find(" lines "); at != std::string::npos)
            p.lines = std::atoi(p.reply.c_str() + at + 7);
        return p;
    }

    // The level's end as the child sees it and as the store keeps it.
    void expectCompleted(const LevelOnePlay& p) {
        EXPECT_FALSE(phone_host::isRunning()) << "destroyed through the natives";
        // The store was flushed and closed by the shutdown: open it again from the folder alone.
        ASSERT_TRUE(fs::exists(data / "settings.sqlite"));
        Files::getInstance().setWritableFolder(data.string());
        EXPECT_EQ(UserDefault::getInstance().getIntegerForKey("Is_Level_Open_2"), 1);
        EXPECT_EQ(UserDefault::getInstance().getIntegerForKey("Is_Level_Open_3"), 0);
        UserDefault::destroyInstance();

        // The picture of the complete popup, at the surface's size: where the popup's box is, most
        // of the screen shows the popup's own picture (confetti and its buttons cover the rest).
        ASSERT_TRUE(g_captured.load());
        Image img, card;
        ASSERT_TRUE(img.load(p.shot));
        EXPECT_EQ(img.w, w);
        EXPECT_EQ(img.h, h);
        EXPECT_NEAR((p.l + p.r) / 2, w / 2.0f, 2) << "centred on the screen";
        ASSERT_TRUE(card.load(std::string(PW_TEST_RESOURCES) + "/Level_Complated_Popup.png"));
        int samples = 0, same = 0;
        for (float u = 0.05f; u < 1; u += 0.05f)
            for (float v = 0.05f; v < 1; v += 0.05f) {
                const unsigned char* want = card.at(int(u * float(card.w)), int(v * float(card.h)));
                if (want[3] < 250) continue;  // the card's rounded corners and ribbon ends
                const unsigned char* got = img.at(int(p.l + u * (p.r - p.l)), int(p.t + v * (p.b - p.t)));
                ++samples;
                same += near(got, want);
            }
        std::printf("[ phone    ] %d of %d samples of the popup match its picture\n", same, samples);
        ASSERT_GT(samples, 200);
        EXPECT_GT(same, samples * 6 / 10);
    }

    static bool near(const unsigned char* a, const unsigned char* b) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a[c]) - int(b[c])) > 16) return false;
        return true;
    }
};

TEST_F(PhoneLevelOneTest, FromTheSplashToTheCompletePopupByTouchesAlone) {
    const LevelOnePlay p = play("phone_level1_complete", -1);
    ASSERT_TRUE(p.played()) << p.reply;
    expectCompleted(p);

    // The background silenced the game and the foreground brought the switch's volumes back,
    // on the GL thread although the host called from its UI thread.
    std::lock_guard<std::mutex> lock(seen.m);
    std::vector<std::pair<AudioEvent::Kind, float>> vols;
    for (auto& e : seen.volumes) vols.push_back({e.kind, e.value});
    auto find = [&](std::vector<std::pair<AudioEvent::Kind, float>> seq) {
        return std::search(vols.begin(), vols.end(), seq.begin(), seq.end()) != vols.end();
    };
    EXPECT_TRUE(find({{AudioEvent::MusicVolume, 0.0f},
                      {AudioEvent::EffectsVolume, 0.001f},
                      {AudioEvent::MusicVolume, 0.01f},
                      {AudioEvent::EffectsVolume, 0.5f}}));
    ASSERT_FALSE(seen.threads.empty());
    for (auto id : seen.threads) EXPECT_EQ(id, g_glThread.load()) << "audio touched off the GL thread";
    EXPECT_NE(g_glThread.load(), std::this_thread::get_id());
}

// A phone's GL thread ends in the middle of a drag without nativeDestroy reaching the game (its
// activity went, the process stayed), and a new activity's GL thread calls in on a new context:
// the level goes on where it was, drawn, and the child plays it to its end.
TEST_F(PhoneLevelOneTest, ANewGlThreadAfterALostDestroyGoesOnWithTheLevelWhereItWas) {
    const LevelOnePlay p = play("phone_level1_new_gl_thread", 4);
    ASSERT_TRUE(p.played()) << p.reply;
    expectCompleted(p);

    // The frame on the new thread's context is the frame before it, a sixtieth of a second on.
    auto beside = [&](const std::string& tag) { return p.shot.substr(0, p.shot.size() - 4) + tag + ".png"; };
    Image before, after;
    ASSERT_TRUE(before.load(beside("_before")));
    ASSERT_TRUE(after.load(beside("_after")));
    ASSERT_EQ(before.w, after.w);
    ASSERT_EQ(before.h, after.h);
    int same = 0, dark = 0;
    const int pixels = before.w * before.h;
    for (int y = 0; y < before.h; ++y)
        for (int x = 0; x < before.w; ++x) {
            const unsigned char* a = before.at(x, y);
            same += near(a, after.at(x, y));
            dark += a[0] < 24 && a[1] < 24 && a[2] < 24;
        }
    std::printf("[ phone    ] %.2f%% of the pixels the same across the new GL thread\n",
                100.0 * same / pixels);
    EXPECT_LT(dark, pixels / 4) << "the level was on the screen before";
    EXPECT_GT(same, pixels * 98 / 100);

    // Said once, not once a frame.
    EXPECT_EQ(loggedTimes("created on a new GL context"), 1);
    EXPECT_EQ(loggedTimes("off the GL thread"), 0);
    EXPECT_GE(p.lines, 1);
    EXPECT_LE(p.lines, 3) << "lines logged from the new surface through 300 frames";
}

struct FingerCase {
    const char* what;
    int phase;  // 0 began, 1 moved, 2 ended, 3 cancelled
    std::vector<jint> ids;
    std::vector<jfloat> xs, ys;
    bool nullArrays;
    std::vector<std::pair<intptr_t, Vec2>> expect;  // id, view pixels
};

TEST_F(PhoneHostTest, FingersFromTheUiThreadArriveTogetherOnTheGlThreadAtTheNextFrame) {
    // This thread plays the GL thread; PhoneHost's "host-ui" threads play the UI thread.
    const int w = 1280, h = 720;
    ASSERT_TRUE(makeContext(env, nullptr, w, h));
    callHost("nativeSurfaceCreated", "(II)V", w, h);
    EXPECT_FALSE(phone_host::isRunning()) << "no start before the host names its folders";
    callHost("nativeSetFolders", "(Ljava/lang/String;Ljava/lang/String;)V", str(PW_TEST_RESOURCES),
             str(data.string()));
    callHost("nativeSurfaceCreated", "(II)V", w, h);
    ASSERT_TRUE(phone_host::isRunning());

    struct Got {
        int phase;
        std::vector<std::pair<intptr_t, Vec2>> touches;
        std::thread::id thread;
    };
    std::vector<Got> got;
    std::vector<int> keys;
    Scene* scene = Scene::create();
    auto* touch = TouchListener::create();
    auto record = [&got](int phase) {
        return [&got, phase](const std::vector<Touch*>& ts, Event*) {
            Got g{phase, {}, std::this_thread::get_id()};
            for (Touch* t : ts) g.touches.push_back({t->getId(), t->getLocationInView()});
            got.push_back(g);
        };
    };
    touch->onTouchesBegan = record(0);
    touch->onTouchesMoved = record(1);
    touch->onTouchesEnded = record(2);
    touch->onTouchesCancelled = record(3);
    auto* key = KeyListener::create();
    key->onKeyReleased = [&keys](int code, Event*) { keys.push_back(code); };
    auto& events = Engine::getInstance().getEventDispatcher();
    events.addEventListenerWithSceneGraphPriority(touch, scene);
    events.addEventListenerWithSceneGraphPriority(key, scene);
    Engine::getInstance().replaceScene(scene);
    callHost("nativeDrawFrame", "()V");
    ASSERT_EQ(Engine::getInstance().getRunningScene(), scene);

    jmethodID fromUi = env->GetStaticMethodID(phone, "touchFromUiThread", "(I[I[F[F)V");
    ASSERT_NE(fromUi, nullptr);
    const std::vector<FingerCase> cases = {
        {"two fingers at once", 0, {3, 7}, {100, 900}, {50, 600}, false, {{3, {100, 50}}, {7, {900, 600}}}},
        {"arrays of three lengths: as many fingers as the shortest",
         1,
         {3, 7, 9},
         {110},
         {60, 70},
         false,
         {{3, {110, 60}}}},
        {"no arrays: no fingers", 1, {}, {}, {}, true, {}},
        {"empty arrays: no fingers", 1, {}, {}, {}, false, {}},
        {"both lift", 2, {3, 7}, {110, 900}, {60, 600}, false, {{3, {110, 60}}, {7, {900, 600}}}},
        {"a finger without its y: none", 0, {5}, {640, 360}, {}, false, {}},
        {"a finger down", 0, {5}, {640}, {360}, false, {{5, {640, 360}}}},
        {"and taken away", 3, {5}, {640}, {360}, false, {{5, {640, 360}}}},
    };
    for (const auto& c : cases) {
        got.clear();
        auto ints = [&](const std::vector<jint>& v) {
            jintArray a = env->NewIntArray(jsize(v.size()));
            env->SetIntArrayRegion(a, 0, jsize(v.size()), v.data());
            return a;
        };
        auto fls = [&](const std::vector<jfloat>& v) { return floats(env, v); };
        jintArray ids = c.nullArrays ? nullptr : ints(c.ids);
        jfloatArray xs = c.nullArrays ? nullptr : fls(c.xs), ys = c.nullArrays ? nullptr : fls(c.ys);
        env->CallStaticVoidMethod(phone, fromUi, jint(c.phase), ids, xs, ys);
        ASSERT_FALSE(env->ExceptionCheck()) << c.what;
        EXPECT_TRUE(got.empty()) << c.what << ": nothing reaches the game before its frame";
        callHost("nativeDrawFrame", "()V");
        if (c.expect.empty()) {
            EXPECT_TRUE(got.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << c.what << ": one call with every finger";
        EXPECT_EQ(got[0].phase, c.phase) << c.what;
        EXPECT_EQ(got[0].touches, c.expect) << c.what;
        EXPECT_EQ(got[0].thread, std::this_thread::get_id()) << c.what;
    }

    // A frame asked for from a thread without the context is refused, not drawn into nothing.
    double before = Engine::getInstance().getTotalTime();
    jmethodID drawFromUi = env->GetStaticMethodID(phone, "drawFromUiThread", "()V");
    env->CallStaticVoidMethod(phone, drawFromUi);
    EXPECT_EQ(Engine::getInstance().getTotalTime(), before);
    EXPECT_TRUE(logged("draw frame called off the GL thread"));

    // The surface takes another size (a split screen, a phone unfolding): the game keeps the screen
    // it was laid out for and shows it fitted, centred, with bars beside; touches come back through
    // the same fit, and one on a bar is nobody's.
    auto pixel = [&](int x, int y) {
        std::array<unsigned char, 4> p{};
        glBindFramebuffer(GL_FRAMEBUFFER, g_surface->getDefaultFramebuffer());
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    };
    struct Fit {
        int w, h;
        Vec2 touch;               // on the surface
        bool lands;               // reaches the game
        Vec2 onScreen;            // where the game hears it
        std::pair<int, int> bar;  // a GL pixel of the surface on a bar (-1: none)
    };
    const Fit fits[] = {
        {1280, 600, {640, 300}, true, {640, 360}, {20, 300}},  // narrower: bars left and right
        {1280, 600, {40, 300}, false, {}, {20, 300}},
        {1000, 720, {500, 219.375f}, true, {640, 180}, {500, 700}},  // taller: bars above and below
        {1280, 720, {640, 360}, true, {640, 360}, {-1, -1}},         // its own size again: straight
    };
    for (const Fit& f : fits) {
        callHost("nativeSurfaceChanged", "(II)V", f.w, f.h);
        callHost("nativeDrawFrame", "()V");
        got.clear();
        phone_host::touches(phone_host::TouchPhase::Began, {{9, f.touch.x, f.touch.y}});
        phone_host::touches(phone_host::TouchPhase::Ended, {{9, f.touch.x, f.touch.y}});
        callHost("nativeDrawFrame", "()V");
        if (f.lands) {
            ASSERT_EQ(got.size(), 2u) << f.w << "x" << f.h;
            EXPECT_NEAR(got[0].touches[0].second.x, f.onScreen.x, 0.5f) << f.w << "x" << f.h;
            EXPECT_NEAR(got[0].touches[0].second.y, f.onScreen.y, 0.5f) << f.w << "x" << f.h;
        } else {
            EXPECT_TRUE(got.empty()) << "a touch on the bar reached the game";
        }
        if (f.bar.first >= 0) {
            auto bar = pixel(f.bar.first, f.bar.second);
            EXPECT_EQ(int(bar[0]), 18) << "the bars' blue";
            EXPECT_EQ(int(bar[2]), 33);
            auto middle = pixel(f.w / 2, f.h / 2);
            EXPECT_NE(int(middle[2]), 33) << "the game between the bars";
        }
    }

    // A host that sends touches while it draws no frame: the queue stops growing, and says so once.
    got.clear();
    for (int i = 0; i < 200000; ++i)
        phone_host::touches(i % 2 ? phone_host::TouchPhase::Ended : phone_host::TouchPhase::Began,
                            {{5, float(i % 1280), 360}});
    callHost("nativeDrawFrame", "()V");
    EXPECT_EQ(got.size(), 1024u) << "the oldest touches, the rest dropped";
    EXPECT_EQ(loggedTimes("touches waiting for a frame"), 1);
    got.clear();
    phone_host::touches(phone_host::TouchPhase::Began, {{5, 10, 360}});
    callHost("nativeDrawFrame", "()V");
    EXPECT_EQ(got.size(), 1u) << "after a frame the queue takes touches again";
    phone_host::touches(phone_host::TouchPhase::Ended, {{5, 10, 360}});
    callHost("nativeDrawFrame", "()V");

    // The pause acts at once on the caller's thread, with no frame drawn: silence, and no game
    // time passes even in a frame the host draws anyway.
    before = Engine::getInstance().getTotalTime();
    callHost("nativeOnPause", "()V");
    EXPECT_TRUE(AudioEngine::getInstance().isOutputPaused());
    callHost("nativeDrawFrame", "()V");
    callHost("nativeDrawFrame", "()V");
    EXPECT_EQ(Engine::getInstance().getTotalTime(), before);
    callHost("nativeOnResume", "()V");
    EXPECT_FALSE(AudioEngine::getInstance().isOutputPaused());
    callHost("nativeDrawFrame", "()V");
    callHost("nativeDrawFrame", "()V");
    EXPECT_GT(Engine::getInstance().getTotalTime(), before);

    // The phone's back key (4) is the game's back key; other keys mean nothing to the game.
    callHost("nativeKeyReleased", "(I)V", 82);
    callHost("nativeKeyReleased", "(I)V", 4);
    EXPECT_TRUE(keys.empty());
    callHost("nativeDrawFrame", "()V");
    EXPECT_EQ(keys, std::vector<int>{kKeyBack});

    callHost("nativeDestroy", "()V");
    EXPECT_FALSE(phone_host::isRunning());
    std::vector<std::string> written;
    for (auto& e : fs::directory_iterator(data)) written.push_back(e.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"settings.sqlite"})
        << "the store, closed, in the host's folder only";
}

// The surface natives called again while the game runs, on the thread that draws: a host that
// only made its surface again (the same context), one with no context current, and a phone that
// woke from sleep on a new context. Only the new context makes the game's pictures again, and
// every case draws the frame it drew before.
TEST_F(PhoneHostTest, ASurfaceMadeAgainRemakesThePicturesOnANewContextOnly) {
    const int w = 640, h = 360;
    ASSERT_TRUE(makeContext(env, nullptr, w, h));
    GLuint surface = g_surface->getDefaultFramebuffer();
    callHost("nativeSetFolders", "(Ljava/lang/String;Ljava/lang/String;)V", str(PW_TEST_RESOURCES),
             str(data.string()));
    callHost("nativeSurfaceCreated", "(II)V", w, h);
    ASSERT_TRUE(phone_host::isRunning());
    Scene* scene = Scene::create();
    Sprite* card = Sprite::create("Level_Complated_Popup.png");
    ASSERT_NE(card, nullptr);
    const Size visible = Engine::getInstance().getVisibleSize();
    card->setPosition(visible.width / 2, visible.height / 2);
    scene->addChild(card);
    Engine::getInstance().replaceScene(scene);
    auto frame = [&] {
        callHost("nativeDrawFrame", "()V");
        std::string rgba(size_t(w) * size_t(h) * 4, '\0');
        glBindFramebuffer(GL_FRAMEBUFFER, surface);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    const std::string shown = frame();
    const auto* centre =
        reinterpret_cast<const unsigned char*>(shown.data()) + (size_t(h / 2) * w + w / 2) * 4;
    ASSERT_GT(int(centre[0]) + int(centre[1]) + int(centre[2]), 3 * 64) << "the card on the screen";

    struct Again {
        const char* what;
        std::function<bool()> host;  // what the host does before it calls in again
        uint64_t remade;             // times the game's GL objects are made again
        const char* said;
    };
    const EGLContext first = eglGetCurrentContext();
    const Again cases[] = {
        {"the same context", [] { return true; }, 0, "created again; the game goes on"},
        {"no context current",
         [] {
             releaseContext(nullptr, nullptr);
             return true;
         },
         0, "surface created on a thread without a GL context; ignored"},
        {"a new context, as a phone waking from sleep",
         [&] {
             if (!replaceHeadlessContext() || !bindHostFramebuffer(w, h)) return false;
             std::printf("[ phone    ] the new context's handle is %s the old one's\n",
                         eglGetCurrentContext() == first ? "" : "not");
             surface = g_hostFramebuffer;
             return true;
         },
         1, "created on a new GL context"},
    };
    for (const Again& c : cases) {
        const uint64_t generation = RenderContext::getInstance().getGeneration();
        const int said = loggedTimes(c.said);
        ASSERT_TRUE(c.host()) << c.what;
        callHost("nativeSurfaceCreated", "(II)V", w, h);
        callHost("nativeSurfaceChanged", "(II)V", w, h);
        EXPECT_EQ(RenderContext::getInstance().getGeneration() - generation, c.remade) << c.what;
        EXPECT_EQ(loggedTimes(c.said), said + 1) << c.what;
        if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
            // The host makes its context current again before it draws.
            g_surface->makeCurrent();
            glBindFramebuffer(GL_FRAMEBUFFER, surface);
        }
        const std::string again = frame();
        size_t differ = 0;
        for (size_t i = 0; i < again.size(); ++i)
            differ += std::abs(int(static_cast<unsigned char>(again[i])) -
                               int(static_cast<unsigned char>(shown[i]))) > 2;
        EXPECT_EQ(differ, 0u) << c.what << ": the frame drawn before";
        EXPECT_TRUE(phone_host::isRunning()) << c.what;
    }
    callHost("nativeDestroy", "()V");
    EXPECT_FALSE(phone_host::isRunning());
}

// A phone whose folder for the game cannot be made: the game plays on, and the host activity is
// asked once, on the GL thread, to tell the player that the progress cannot be saved.
TEST_F(PhoneHostTest, ProgressThatCannotBeSavedIsToldThroughTheHostActivityOnce) {
    const int w = 1280, h = 720;
    ASSERT_TRUE(makeContext(env, nullptr, w, h));
    fs::create_directories(data);
    std::ofstream(data / "blocked") << "a file where the game's folder would be";
    auto notes = [this] {
        jmethodID take = env->GetStaticMethodID(jvm().host, "takeCalls", "()[Ljava/lang/String;");
        auto arr = static_cast<jobjectArray>(env->CallStaticObjectMethod(jvm().host, take));
        int n = 0;
        for (jsize i = 0, len = env->GetArrayLength(arr); i < len; ++i) {
            auto js = static_cast<jstring>(env->GetObjectArrayElement(arr, i));
            const char* c = env->GetStringUTFChars(js, nullptr);
            n += std::string(c).rfind("showSaveErrorMessage|()V|-|main", 0) == 0;
            env->ReleaseStringUTFChars(js, c);
            env->DeleteLocalRef(js);
        }
        env->DeleteLocalRef(arr);
        return n;
    };
    notes();  // what earlier tests left
    callHost("nativeSetFolders", "(Ljava/lang/String;Ljava/lang/String;)V", str(PW_TEST_RESOURCES),
             str((data / "blocked" / "files").string()));
    callHost("nativeSurfaceCreated", "(II)V", w, h);
    ASSERT_TRUE(phone_host::isRunning());
    EXPECT_EQ(notes(), 1) << "told at launch";
    for (int i = 0; i < 240; ++i) callHost("nativeDrawFrame", "()V");
    EXPECT_NE(Engine::getInstance().getRunningScene(), nullptr);
    EXPECT_EQ(notes(), 0) << "once a run";
    callHost("nativeDestroy", "()V");
    EXPECT_FALSE(phone_host::isRunning());
}

}  // namespace
