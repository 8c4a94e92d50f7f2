// Level 1 played in a real window on a virtual X display, twice from the same launch: once drawn
// straight into the window's framebuffer (the frame copy held rows reversed, bars kept by a
// scissor) and once into a picture of the screen that each swap shows. Every frame looked at has
// the same pixels both ways, at a phone size, a wide phone size and in a window wider than the
// screen (bars beside it). And the window's GL through GLX (the shared-memory present) shows on
// the X display what it shows through EGL, frame for frame.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/sdl_view.h"
#include "levels/level_one.h"
#include "tests/scene/level_support.h"
#include "tests/support/frame_pixels.h"
#include "tests/support/programs.h"
#include "tests/support/virtual_display.h"

// Last: X11's macros (None, Bool) clash with names in the headers above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>

using namespace twig;
using namespace pw_level_test;

namespace {

// A virtual display for the whole suite, big enough for a wide phone's screen one to one.
const auto* const kDisplay =
    ::testing::AddGlobalTestEnvironment(new pw_test::VirtualDisplay("2700x1400x24", /*asDisplay=*/true));

// The screen's part of the window as the X display shows it (what a person sees), top row first,
// RGBA: the presented frame, not the GL's back buffer.
std::string shownOnDisplay(WindowView* view, Size screen) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(view->getSDLWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return {};
    const Rect shown = view->getShownScreen();
    const unsigned w = unsigned(screen.width), h = unsigned(screen.height);
    // The GL's own requests on this connection come first, so the frame just swapped is there.
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, int(shown.getMinX()),
                              int(shown.getMinY()), w, h, AllPlanes, ZPixmap);
    if (!image) return {};
    std::string rgba;
    // The virtual display's 24-bit visual: blue, green, red and a spare byte a pixel.
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->blue_mask == 0xff) {
        rgba.assign(size_t(w) * h * 4, '\0');
        for (unsigned y = 0; y < h; ++y) {
            const char* row = image->data + size_t(y) * size_t(image->bytes_per_line);
            for (unsigned x = 0; x < w; ++x) {
                char* o = &rgba[(size_t(y) * w + x) * 4];
                o[0] = row[x * 4 + 2];
                o[1] = row[x * 4 + 1];
                o[2] = row[x * 4];
                o[3] = char(255);
            }
        }
    }
    XDestroyImage(image);
    return rgba;
}

struct Played {
    std::vector<std::string> frames;  // each frame's pixels, packed
    std::vector<std::string> shown;   // each frame as the display shows it, packed (when asked)
    int lit = 0;                      // frames with the level's sky (dimmed or not) at the top-left
    int direct = 0;                   // frames drawn straight into the window
    int fromCopy = 0;                 // frames that started from the frame copy
    int repaired = 0;                 // frames that mended the frame copy where a few quads changed
    int apart = 0;                    // frames drawn over a copy of the still quads alone
};

// Both ways play in the one window (and its one GL context).
Played play(WindowView* view, Size screen, bool direct, bool onDisplay = false,
            RenderOptions options = RenderOptions()) {
    FixedClock clock{1700000000};
    GameDriver::viewForNextBoot() = [view](int, int) -> PlatformView* { return view; };
    GameDriver g(int(screen.width), int(screen.height));
    // A window is a GL context of its own: a host that hands the engine a new context has it
    // make everything again in it.
    Engine::getInstance().restoreContext();
    options.directToWindow = direct;
    Engine::getInstance().setRenderOptions(options);
    seedForComparedRuns();
    Played p;
    auto look = [&](int n) {
        g.setRasterizing(true);
        for (int i = 0; i < n; ++i) {
            std::string shot;
            Engine::getInstance().captureScreenPixels(
                [&shot](const std::string& rgba, int, int) { shot = rgba; });
            g.step();
            EXPECT_EQ(shot.size(), size_t(screen.width * screen.height * 4));
            p.frames.push_back(pw_test::pack(shot));
            if (onDisplay) p.shown.push_back(pw_test::pack(shownOnDisplay(view, screen)));
            if (shot.size() > 4 && (unsigned char)shot[2] > 90) ++p.lit;
            if (view->isDrawingDirect()) ++p.direct;
            if (Engine::getInstance().getRenderer().getStats().quadsFromCopy > 0) ++p.fromCopy;
            if (Engine::getInstance().getRenderer().getStats().copyRepairs > 0) ++p.repaired;
            if (Engine::getInstance().getRenderer().getStats().copiesApart > 0) ++p.apart;
        }
        g.setRasterizing(false);
    };
    Level_One* level = startLevelOne(g);
    look(3);
    closeHint(g, level);
    carryFirstPictureHome(g, level, [&](int) { look(1); });
    look(40);  // its flight home, the sparkles, the slot refilled
    EXPECT_EQ(level->Placed_Count, 1);
    return p;
}

struct WindowCase {
    const char* name;
    Size screen, window;
};

class WindowFrames : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowFrames, DrawnStraightIntoTheWindowIsDrawnThroughThePicture) {
    const WindowCase c = GetParam();
    WindowView* window = WindowView::create("frames", c.screen, false, c.window);
    ASSERT_NE(window, nullptr) << "a window on the virtual display";
    window->retain();
    // The copy of the still quads apart from the moving ones takes most of Level 1's refills:
    // mending the stacked copy is looked at again with it off.
    RenderOptions stackedOnly;
    stackedOnly.copyAboveMoving = false;
    const Played direct = play(window, c.screen, true), picture = play(window, c.screen, false),
                 mended = play(window, c.screen, true, false, stackedOnly);
    window->release();
    ASSERT_FALSE(direct.frames.empty());
    ASSERT_EQ(direct.frames.size(), picture.frames.size());
    ASSERT_EQ(mended.frames.size(), picture.frames.size());
    const size_t bytes = size_t(c.screen.width * c.screen.height * 4);
    // The window's framebuffer is not the picture's pixel format: blending into it rounds a step
    // apart in a few sparkle pixels. Bounded to a step on a thousandth of the screen; where see-
    // through layers stack (a sticker's shadow on the panel) two such steps may meet, on a few
    // pixels.
    const size_t screenPixels = size_t(c.screen.width * c.screen.height);
    const pw_test::Bound bound{1, screenPixels / 1000};
    for (const Played* drawn : {&direct, &mended})
        for (size_t i = 0; i < drawn->frames.size(); ++i) {
            const std::string a = pw_test::unpack(drawn->frames[i], bytes),
                              b = pw_test::unpack(picture.frames[i], bytes);
            size_t twoSteps = 0;
            std::string aOneStep = a;
            for (size_t k = 0; k < a.size(); k += 4) {
                int d = 0;
                for (size_t ch = 0; ch < 4; ++ch)
                    d = std::max(d, std::abs(int((unsigned char)a[k + ch]) - (unsigned char)b[k + ch]));
                if (d != 2) continue;
                ++twoSteps;
                // Counted here; the bound below still counts it as a pixel off.
                for (size_t ch = 0; ch < 4; ++ch)
                    if (std::abs(int((unsigned char)a[k + ch]) - (unsigned char)b[k + ch]) == 2)
                        aOneStep[k + ch] =
                            char((unsigned char)b[k + ch] +
                                 ((unsigned char)a[k + ch] > (unsigned char)b[k + ch] ? 1 : -1));
            }
            EXPECT_LE(twoSteps, size_t(16)) << "frame " << i + 1 << (drawn == &mended ? ", mended" : "");
            EXPECT_TRUE(pw_test::within(aOneStep, b, bound))
                << "frame " << i + 1 << (drawn == &mended ? ", mended" : "");
        }
    EXPECT_EQ(direct.direct, int(direct.frames.size()))
        << "shown one to one, every frame is drawn in the window";
    EXPECT_EQ(picture.direct, 0);
    EXPECT_EQ(direct.lit, int(direct.frames.size())) << "every frame shows the level";
    EXPECT_GT(direct.fromCopy, int(direct.frames.size()) / 2) << "the frame copy works in the window too";
    EXPECT_GT(direct.apart, 0) << "and holds the still quads apart from the moving ones (its rows reversed)";
    EXPECT_GT(mended.repaired, 0) << "and is mended in the window (its rows reversed)";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowFrames,
                         ::testing::Values(WindowCase{"Phone", Size(1136, 640), Size()},
                                           WindowCase{"WidePhone", Size(2340, 1080), Size()},
                                           WindowCase{"BarsBeside", Size(1136, 640), Size(1236, 640)}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a window through GLX or EGL showed, played in a process of its own (this test run again
// alone): SDL settles on GLX or EGL once for a process, and SDL_VIDEO_X11_FORCE_EGL, the
// environment's choice, decides.
struct Shown {
    bool ran = false, throughEgl = false;
    int frames = 0, fromCopy = 0;
    std::vector<std::string> shown;
};

constexpr const char* kShownFile = "PW_WINDOW_SHOWN_FILE";

// The run in the process of its own: plays and writes what the display showed to the file.
void playAndWrite(const WindowCase& c, const char* file) {
    WindowView* window = WindowView::create("frames", c.screen, false, c.window);
    ASSERT_NE(window, nullptr) << "a window on the virtual display";
    window->retain();
    const Played p = play(window, c.screen, true, true);
    std::FILE* out = std::fopen(file, "wb");
    ASSERT_NE(out, nullptr);
    const int head[3] = {window->isThroughEgl() ? 1 : 0, int(p.frames.size()), p.fromCopy};
    std::fwrite(head, sizeof head, 1, out);
    for (const std::string& f : p.shown) {
        const size_t n = f.size();
        std::fwrite(&n, sizeof n, 1, out);
        std::fwrite(f.data(), 1, n, out);
    }
    std::fclose(out);
    window->release();
}

Shown playElsewhere(bool egl) {
    char file[] = "/tmp/pw_window_shown_XXXXXX";
    const int fd = mkstemp(file);
    if (fd < 0) return {};
    close(fd);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        setenv(kShownFile, file, 1);
        if (egl)
            setenv("SDL_VIDEO_X11_FORCE_EGL", "1", 1);
        else
            unsetenv("SDL_VIDEO_X11_FORCE_EGL");
        pw_test::execOrExit({"/proc/self/exe", filter});
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Shown s;
    std::FILE* in = std::fopen(file, "rb");
    int head[3] = {};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && in && std::fread(head, sizeof head, 1, in) == 1) {
        s.ran = true;
        s.throughEgl = head[0] != 0;
        s.frames = head[1];
        s.fromCopy = head[2];
        size_t n = 0;
        while (std::fread(&n, sizeof n, 1, in) == 1) {
            std::string f(n, '\0');
            if (std::fread(f.data(), 1, n, in) != n) break;
            s.shown.push_back(std::move(f));
        }
    }
    if (in) std::fclose(in);
    std::remove(file);
    return s;
}

class WindowThrough : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowThrough, GlxShowsOnTheDisplayWhatEglShows) {
    const WindowCase c = GetParam();
    if (const char* file = std::getenv(kShownFile)) return playAndWrite(c, file);
    const Shown egl = playElsewhere(true), glx = playElsewhere(false);
    ASSERT_TRUE(egl.ran && glx.ran) << "both windows played Level 1";
    EXPECT_TRUE(egl.throughEgl);
    EXPECT_FALSE(glx.throughEgl) << "GLX unless the environment asks for EGL";
    ASSERT_EQ(egl.shown.size(), size_t(egl.frames));
    ASSERT_EQ(egl.shown.size(), glx.shown.size());
    const size_t bytes = size_t(c.screen.width * c.screen.height * 4);
    int lit = 0;
    for (size_t i = 0; i < egl.shown.size(); ++i) {
        const std::string e = pw_test::unpack(egl.shown[i], bytes), g = pw_test::unpack(glx.shown[i], bytes);
        ASSERT_EQ(e.size(), bytes) << "frame " << i + 1 << " read from the display through EGL";
        EXPECT_TRUE(pw_test::within(e, g, pw_test::Bound{})) << "frame " << i + 1;
        if (g.size() > 4 && (unsigned char)g[2] > 90) ++lit;
    }
    EXPECT_EQ(lit, int(glx.shown.size())) << "every frame on the display shows the level";
    EXPECT_GT(glx.fromCopy, glx.frames / 2) << "the frame copy works through GLX too";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowThrough,
                         ::testing::Values(WindowCase{"Phone", Size(1136, 640), Size()},
                                           WindowCase{"WidePhone", Size(2340, 1080), Size()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
