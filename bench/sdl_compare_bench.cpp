// The 300-sprite frame drawn three ways in one run: by our runtime, and by SDL2's own
// SDL_Renderer with its GLES2 backend and with its software backend. The same scene on every
// side, so the ratios hold on any machine:
//   - 300 sprites of three of the game's pictures with transparency (Level 1 items, 76x76), in
//     runs of equal pictures, on a 30 x 10 grid in a 1136-point-wide design frame, each pulsing
//     from scale 1 to 0.9 and back over 0.8 s (ScaleTo on our side; the same curve computed by
//     the program on SDL's side), on virtual time, 1/60 s a frame;
//   - the same target size (1136x640 or --size), design frame fitted by width on both sides
//     (SDL_RenderSetScale there), bilinear sampling on both (SDL_ScaleModeLinear);
//   - the same GPU: Mesa's llvmpipe with the same LP_NUM_THREADS, off-screen on both sides, no
//     display: our headless EGL view draws into its framebuffer object as the game does; SDL's
//     "offscreen" video driver gives its GLES2 renderer an EGL pbuffer, 8 bits a channel with
//     alpha and no depth or stencil (SDL_Renderer uses neither, so it gets the cheapest surface);
//   - a frame is presented the same way on both: everything for the frame is drawn, one pixel is
//     read back (which waits for the GPU), then the frame is shown (our swap; SDL_RenderPresent).
//     The software backend draws into an SDL surface (SDL_CreateSoftwareRenderer), read the same.
// Each side runs in a child process of its own (no GL state shared), all three at once; they
// take turns frame by frame, so a change in the machine's load falls on every side alike. A
// frame's cost is its process's CPU time (every rasteriser thread included), the median of N
// frames after a warm-up; the middle half of the frames is printed beside it.
// The last frame of each side is read back whole and compared with ours, to show the scenes
// match (and written to PNGs with --shots DIR, to look at).
//
//   pw_sdl_compare [--size WxH] [--frames N] [--threads N] [--shots DIR]
//                  [--only ours|gles2|software]
//
// --threads sets LP_NUM_THREADS for every side (0 rasterises on the calling thread); without it
// the environment's value (or Mesa's default) holds. For the one-core figure pin the run too:
//   taskset -c 3 build/release/bench/pw_sdl_compare --threads 0
#include <SDL2/SDL.h>
#include <png.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/action.h"
#include "engine/base/files.h"
#include "engine/platform/platform_view.h"
#include "engine/render/gl.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace {

constexpr int kSprites = 300;
constexpr float kDesignWidth = 1136;
constexpr float kStep = 1.0f / 60;
constexpr float kPulseHalf = 0.4f, kPulseLow = 0.9f;
constexpr int kWarmupFrames = 20;
const char* const kPictures[] = {"Level_1_Main_Item_1.png", "Level_1_Main_Item_2.png",
                                 "Level_1_Main_Item_3.png"};
constexpr int kPictureCount = int(sizeof(kPictures) / sizeof(kPictures[0]));

struct Options {
    int width = 1136, height = 640, frames = 300;
    std::string shots;
    std::string only;  // one side alone (for a profiler), by its name
};

// Where sprite i stands (design points, origin bottom-left) and which picture it shows.
float spriteX(int i) { return float(20 + (i % 30) * 36); }
float spriteY(int i) { return float(20 + (i / 30) * 60); }
int spritePicture(int i) { return i * kPictureCount / kSprites; }

// The pulse after `seconds`: ScaleTo 0.9 over 0.4 s, then ScaleTo 1 over 0.4 s, repeated.
float pulseScale(double seconds) {
    double p = std::fmod(seconds, 2.0 * kPulseHalf);
    double t = p < kPulseHalf ? p / kPulseHalf : (p - kPulseHalf) / kPulseHalf;
    return p < kPulseHalf ? float(1 + (kPulseLow - 1) * t) : float(kPulseLow + (1 - kPulseLow) * t);
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The value a share q of the samples lies below.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}
double median(const std::vector<double>& v) { return quantile(v, 0.5); }

// What a side's child process hands back, in memory shared with the parent: this, then the
// frame times, then the last frame's RGBA rows top-down.
struct Result {
    bool ok;
    int drawCalls;  // ours only: draw calls of one frame
};
size_t resultBytes(const Options& o) {
    return sizeof(Result) + sizeof(double) * size_t(o.frames) + size_t(o.width) * size_t(o.height) * 4;
}
static_assert(sizeof(Result) % alignof(double) == 0, "the times follow the header");
double* resultTimes(Result* r) { return reinterpret_cast<double*>(r + 1); }
unsigned char* resultPixels(Result* r, const Options& o) {
    return reinterpret_cast<unsigned char*>(resultTimes(r) + o.frames);
}

// A side draws frame k (1-based: the scene has run k/60 s) and presents it; pixel() reads one
// pixel (the GPU finished), readAll() the whole of frame k, the last one presented.
class Side {
public:
    virtual ~Side() = default;
    virtual const char* name() const = 0;
    virtual bool start(const Options& o) = 0;
    virtual void draw(int k) = 0;
    virtual void pixel() = 0;
    virtual void present() = 0;
    virtual bool readAll(int k, unsigned char* rgba) = 0;
    virtual int drawCalls() const { return 0; }
};

class Ours : public Side {
public:
    const char* name() const override { return "ours"; }
    bool start(const Options& o) override {
        using namespace twig;
        setenv("EGL_PLATFORM", "surfaceless", 0);
        Files::getInstance().setSearchPaths({PW_BENCH_RESOURCES});
        view_ = createHeadlessView("sdl-compare", Size(float(o.width), float(o.height)));
        if (!view_) return false;
        view_->setDesignResolutionSize(kDesignWidth, kDesignWidth * float(o.height) / float(o.width),
                                       ResolutionPolicy::FIXED_WIDTH);
        Engine& d = Engine::getInstance();
        d.setView(view_);
        Scene* scene = Scene::create();
        for (int i = 0; i < kSprites; ++i) {
            Sprite* s = Sprite::create(kPictures[spritePicture(i)]);
            if (!s->getTexture()) return false;
            s->setPosition(Vec2(spriteX(i), spriteY(i)));
            s->runAction(Forever::create(
                Sequence::create(ScaleTo::create(kPulseHalf, kPulseLow), ScaleTo::create(kPulseHalf, 1.0f))));
            scene->addChild(s);
        }
        d.runFirstScene(scene);
        return true;
    }
    void draw(int) override {
        twig::Engine::getInstance().runFrame(kStep);  // swaps at its end: present() is in here
    }
    void pixel() override {
        unsigned char px[4];
        glBindFramebuffer(GL_FRAMEBUFFER, view_->getDefaultFramebuffer());
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    }
    void present() override {}
    // The headless view keeps the frame it presented.
    bool readAll(int, unsigned char* rgba) override {
        std::string px;
        int w = 0, h = 0;
        if (!twig::Engine::getInstance().getRenderer().readScreenPixels(px, w, h)) return false;
        std::memcpy(rgba, px.data(), px.size());
        return true;
    }
    int drawCalls() const override { return twig::Engine::getInstance().getRenderer().getDrawCalls(); }

private:
    twig::PlatformView* view_ = nullptr;
};

// The pictures as straight-alpha RGBA, decoded once.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};
bool loadPicture(const std::string& file, Picture& p) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    p.w = int(img.width), p.h = int(img.height);
    p.rgba.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, p.rgba.data(), 0, nullptr) != 0;
}

// SDL_Renderer, either backend; the program does by hand what our actions do.
class SdlSide : public Side {
public:
    explicit SdlSide(bool software) : software_(software) {}
    ~SdlSide() override {
        for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    const char* name() const override { return software_ ? "SDL software" : "SDL GLES2"; }
    bool start(const Options& o) override {
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        if (software_) {
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_ARGB8888);
            renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        } else {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
            if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL_Init");
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
            window_ = SDL_CreateWindow("sdl-compare", 0, 0, o.width, o.height, SDL_WINDOW_OPENGL);
            if (!window_) return fail("SDL_CreateWindow");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        }
        if (!renderer_) return fail("SDL_CreateRenderer");
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        if (std::strcmp(info.name, software_ ? "software" : "opengles2") != 0) {
            std::fprintf(stderr, "%s: got the %s renderer\n", name(), info.name);
            return false;
        }
        float scale = float(o.width) / kDesignWidth;
        SDL_RenderSetScale(renderer_, scale, scale);
        designHeight_ = float(o.height) / scale;
        for (const char* file : kPictures) {
            Picture p;
            if (!loadPicture(std::string(PW_BENCH_RESOURCES) + "/" + file, p)) return fail(file);
            SDL_Texture* t =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, p.w, p.h);
            if (!t) return fail("SDL_CreateTexture");
            SDL_UpdateTexture(t, nullptr, p.rgba.data(), p.w * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            textures_.push_back(t);
            sizes_.push_back({float(p.w), float(p.h)});
        }
        return true;
    }
    void draw(int k) override {
        float s = pulseScale(double(k) * kStep);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        for (int i = 0; i < kSprites; ++i) {
            int p = spritePicture(i);
            float w = sizes_[size_t(p)].w * s, h = sizes_[size_t(p)].h * s;
            // Centred on the sprite's position; SDL's y runs down.
            SDL_FRect dst{spriteX(i) - w / 2, designHeight_ - spriteY(i) - h / 2, w, h};
            SDL_RenderCopyF(renderer_, textures_[size_t(p)], nullptr, &dst);
        }
    }
    void pixel() override {
        SDL_Rect one{0, 0, 1, 1};
        uint32_t px = 0;
        SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
    }
    void present() override { SDL_RenderPresent(renderer_); }
    // Drawn again and read before a present: a presented buffer's contents are undefined.
    bool readAll(int k, unsigned char* rgba) override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        SDL_Rect all{0, 0, w, h};
        draw(k);
        return SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_RGBA32, rgba, w * 4) == 0;
    }

private:
    bool fail(const char* what) {
        std::fprintf(stderr, "%s: %s failed: %s\n", name(), what, SDL_GetError());
        return false;
    }
    struct Extent {
        float w, h;
    };
    bool software_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> textures_;
    std::vector<Extent> sizes_;
    float designHeight_ = 640;
};

enum SideKind { kOurs, kSdlGles2, kSdlSoftware, kSideCount };

Side* makeSide(SideKind kind) {
    if (kind == kOurs) return new Ours();
    return new SdlSide(kind == kSdlSoftware);
}

// One side in a child process of its own, drawing a frame whenever the parent says so, so that
// the sides take turns frame by frame and a change in the machine's load falls on all of them.
class Child {
public:
    Child(SideKind kind, const Options& o) : o_(o) {
        bytes_ = resultBytes(o);
        void* mem = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        int go[2], done[2];
        if (mem == MAP_FAILED || pipe(go) != 0 || pipe(done) != 0) return;
        result_ = static_cast<Result*>(mem);
        result_->ok = false;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(go[1]);
            close(done[0]);
            run(kind, go[0], done[1]);
            _exit(0);
        }
        close(go[0]);
        close(done[1]);
        go_ = go[1];
        done_ = done[0];
        ready_ = pid_ > 0 && reply() == 'r';
    }
    ~Child() {
        if (go_ >= 0) close(go_);
        if (done_ >= 0) close(done_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        if (result_) munmap(result_, bytes_);
    }
    bool ready() const { return ready_; }
    // Frame i, timed; false when the child has gone.
    bool frame() { return ready_ && send('f') && reply() == 'f'; }
    // Reads the last frame back and ends the child.
    bool finish() { return ready_ && send('q') && reply() == 'q' && result_->ok; }
    const double* times() const { return resultTimes(result_); }
    const unsigned char* pixels() const { return resultPixels(result_, o_); }
    int drawCalls() const { return result_->drawCalls; }

private:
    void run(SideKind kind, int in, int out) {
        Side* side = makeSide(kind);
        char c = 0;
        if (side->start(o_)) {
            int k = 0;
            auto once = [&] {
                side->draw(++k);
                side->pixel();
                side->present();
            };
            for (int i = 0; i < kWarmupFrames; ++i) once();
            c = 'r';
            for (int i = 0; write(out, &c, 1) == 1 && read(in, &c, 1) == 1 && c == 'f'; ++i) {
                double c0 = cpuMs();
                once();
                if (i < o_.frames) resultTimes(result_)[i] = cpuMs() - c0;
            }
            if (c == 'q') {
                result_->drawCalls = side->drawCalls();
                result_->ok = side->readAll(k, resultPixels(result_, o_));
                (void)!write(out, &c, 1);
            }
        } else {
            c = 'x';
            (void)!write(out, &c, 1);
        }
        delete side;
    }
    bool send(char c) { return write(go_, &c, 1) == 1; }
    char reply() {
        char c = 0;
        return read(done_, &c, 1) == 1 ? c : 0;
    }
    const Options& o_;
    size_t bytes_ = 0;
    Result* result_ = nullptr;
    pid_t pid_ = -1;
    int go_ = -1, done_ = -1;
    bool ready_ = false;
};

// How far two frames differ: mean and largest difference of a channel, and the share of pixels
// with any channel more than 8 apart.
struct Difference {
    double mean = 0, over8 = 0;
    int most = 0;
};
Difference compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    Difference d;
    if (a.size() != b.size() || a.empty()) return d;
    size_t far = 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            int diff = std::abs(int(a[i + c]) - int(b[i + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        d.most = std::max(d.most, worst);
        if (worst > 8) ++far;
    }
    d.mean = sum / double(a.size() / 4 * 3);
    d.over8 = double(far) / double(a.size() / 4);
    return d;
}

bool writeShot(const std::string& file, const std::vector<unsigned char>& rgba, const Options& o) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(o.width);
    img.height = png_uint_32(o.height);
    img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, file.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size"))
            std::sscanf(argv[i + 1], "%dx%d", &o.width, &o.height);
        else if (!std::strcmp(argv[i], "--frames"))
            o.frames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--threads"))
            setenv("LP_NUM_THREADS", argv[i + 1], 1);
        else if (!std::strcmp(argv[i], "--shots"))
            o.shots = argv[i + 1];
        else if (!std::strcmp(argv[i], "--only"))
            o.only = argv[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (o.width <= 0 || o.height <= 0) return 2;
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("%d sprites at %dx%d, rasteriser threads %s, %d frames a side in turns\n", kSprites, o.width,
                o.height, threads ? threads : "(Mesa's default)", o.frames);

    const char* names[kSideCount] = {"ours", "SDL GLES2", "SDL software"};
    const char* keys[kSideCount] = {"ours", "gles2", "software"};
    std::unique_ptr<Child> children[kSideCount];
    for (int kind = 0; kind < kSideCount; ++kind) {
        if (!o.only.empty() && o.only != keys[kind]) continue;
        children[kind] = std::make_unique<Child>(SideKind(kind), o);
        if (!children[kind]->ready()) {
            std::fprintf(stderr, "%s: could not start, left out\n", names[kind]);
            children[kind].reset();
        }
    }
    // Frame by frame in turns, each frame starting with another side.
    for (int i = 0; i < o.frames; ++i)
        for (int n = 0; n < kSideCount; ++n)
            if (auto& c = children[(i + n) % kSideCount]; c && !c->frame()) {
                std::fprintf(stderr, "%s: stopped, left out\n", names[(i + n) % kSideCount]);
                c.reset();
            }
    std::vector<double> cpu[kSideCount];
    std::vector<unsigned char> last[kSideCount];
    bool failed[kSideCount] = {};
    int drawCalls = 0;
    for (int kind = 0; kind < kSideCount; ++kind) {
        Child* c = children[kind].get();
        failed[kind] = !c || !c->finish();
        if (failed[kind]) continue;
        cpu[kind].assign(c->times(), c->times() + o.frames);
        last[kind].assign(c->pixels(), c->pixels() + size_t(o.width) * size_t(o.height) * 4);
        if (kind == kOurs) drawCalls = c->drawCalls();
        children[kind].reset();
    }
    if (!o.only.empty()) {
        for (int kind = 0; kind < kSideCount; ++kind)
            if (o.only == keys[kind] && !failed[kind])
                std::printf("%s: %.3f CPU ms/frame\n", names[kind], median(cpu[kind]));
        return 0;
    }
    if (failed[kOurs]) return 1;

    double ours = median(cpu[kOurs]);
    std::printf("\n%-14s %12s %14s %10s %s\n", "side", "CPU ms/frame", "middle half", "ours/side",
                "last frame vs ours");
    for (int kind = 0; kind < kSideCount; ++kind) {
        if (failed[kind]) continue;
        double m = median(cpu[kind]);
        std::printf("%-14s %12.3f %6.3f-%-7.3f", names[kind], m, quantile(cpu[kind], 0.25),
                    quantile(cpu[kind], 0.75));
        if (kind == kOurs) {
            std::printf(" %10s %d draw calls\n", "", drawCalls);
            continue;
        }
        Difference d = compare(last[kOurs], last[kind]);
        std::printf(" %9.2fx mean %.2f, most %d, %.2f%% of pixels over 8\n", ours / m, d.mean, d.most,
                    d.over8 * 100);
    }
    if (!o.shots.empty()) {
        const char* files[kSideCount] = {"ours.png", "sdl_gles2.png", "sdl_software.png"};
        for (int kind = 0; kind < kSideCount; ++kind)
            if (!failed[kind] && !writeShot(o.shots + "/" + files[kind], last[kind], o))
                std::fprintf(stderr, "cannot write %s/%s\n", o.shots.c_str(), files[kind]);
    }
    return 0;
}
