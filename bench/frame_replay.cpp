// The game's own frames replayed by SDL2's SDL_Renderer in a real window: the other side of
// level_peer.py, which records Level 1 with a picture dragged round (the game run with
// PW_RECORD_FRAMES, see engine/render/frame_recorder.h) and runs this beside the game itself.
//
//   pw_frame_replay --dir DIR --backend opengles2|software [--seconds S] [--log FILE]
//                   [--shot FILE]
//
// Every recorded frame is drawn as the game queued it: the screen cleared to its colour, then
// each command's quads in order with SDL_RenderGeometry (one call a command), its picture page
// as a texture, its blend. Frames go round in a loop at 60 a second (the game's pace) for S
// seconds, presented in the window; --log writes each present's monotonic and process-CPU
// seconds, one line each (what window_bench's swap hook writes for the game).
// --shot draws the last recorded frame once, reads it back before presenting and writes it as a
// PNG; the difference from the game's own screen of that frame (DIR/screen.png) is printed.
//
// What this side is spared, so the ratio leans its way: the vertices are made once when the
// recording is read (a game would make them every frame), and nothing but drawing runs here
// (no scene, actions or input). What it cannot draw as the game does is counted and printed:
// custom commands (drawn by game code) are left out, a program of the game's own is drawn as a
// plain textured quad, and a blend SDL has no mode for takes the nearest.
#include <SDL2/SDL.h>
#include <png.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/frame_recorder.h"
#include "engine/render/renderer.h"

namespace {

using twig::BlendFactor;
using twig::FrameRecorder;

double seconds(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};
bool readPNG(const std::string& file, Picture& p) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    p.w = int(img.width), p.h = int(img.height);
    p.rgba.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, p.rgba.data(), 0, nullptr) != 0;
}
bool writePNG(const std::string& file, const unsigned char* rgba, int w, int h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, file.c_str(), 0, rgba, 0, nullptr) != 0;
}

// One command ready for SDL: its texture (index, or none), its blend and its triangles.
struct Draw {
    int texture = -1;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};
struct Frame {
    SDL_Color clear{};
    std::vector<Draw> draws;
};
// What the replay could not draw as the game did, over the whole recording.
struct Unlike {
    int customs = 0, ownPrograms = 0, nearBlends = 0, invisibleQuads = 0;
};

// SDL's modes take straight colours; ours are premultiplied, hence the mapping of the factors.
SDL_BlendMode sdlBlend(uint8_t src, uint8_t dst, Unlike& unlike) {
    auto s = BlendFactor(src), d = BlendFactor(dst);
    if (s == BlendFactor::One && d == BlendFactor::Zero) return SDL_BLENDMODE_NONE;
    if (s == BlendFactor::One && d == BlendFactor::OneMinusSrcAlpha) return SDL_BLENDMODE_BLEND;
    if ((s == BlendFactor::SrcAlpha || s == BlendFactor::One) && d == BlendFactor::One) {
        if (s == BlendFactor::One) ++unlike.nearBlends;
        return SDL_BLENDMODE_ADD;
    }
    ++unlike.nearBlends;
    return SDL_BLENDMODE_BLEND;
}

// Premultiplied colour to straight.
SDL_Color straight(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (a == 0 || a == 255) return SDL_Color{r, g, b, a};
    auto un = [a](uint8_t c) { return uint8_t(std::min(255, (int(c) * 255 + a / 2) / a)); };
    return SDL_Color{un(r), un(g), un(b), a};
}

struct Recording {
    std::vector<Frame> frames;
    int textures = 0;
    Unlike unlike;
};

// Reads frames.bin, turning points (y up, the projection's size) into window pixels (y down).
bool readRecording(const std::string& dir, int width, int height, Recording& rec) {
    std::FILE* f = std::fopen((dir + "/frames.bin").c_str(), "rb");
    if (!f) return false;
    FrameRecorder::FrameHeader head;
    while (std::fread(&head, sizeof head, 1, f) == 1) {
        if (head.magic != FrameRecorder::kFrameMagic) break;
        Frame frame;
        auto byte = [](float c) { return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
        frame.clear = SDL_Color{byte(head.clear[0]), byte(head.clear[1]), byte(head.clear[2]), 255};
        const float sx = float(width) / head.projectionWidth, sy = float(height) / head.projectionHeight;
        std::vector<twig::Quad> quads;
        for (uint32_t c = 0; c < head.commands; ++c) {
            FrameRecorder::DrawHeader dh;
            if (std::fread(&dh, sizeof dh, 1, f) != 1) {
                std::fclose(f);
                return false;
            }
            if (dh.texture == FrameRecorder::kCustomCommand) {
                ++rec.unlike.customs;
                continue;
            }
            quads.resize(dh.quads);
            if (std::fread(quads.data(), sizeof(twig::Quad), dh.quads, f) != dh.quads) {
                std::fclose(f);
                return false;
            }
            if (dh.ownProgram) ++rec.unlike.ownPrograms;
            Draw d;
            d.texture = dh.texture;
            rec.textures = std::max(rec.textures, dh.texture + 1);
            d.blend = sdlBlend(dh.blendSrc, dh.blendDst, rec.unlike);
            for (const twig::Quad& q : quads) {
                const twig::Vertex* corners[4] = {&q.bl, &q.br, &q.tl, &q.tr};
                if (d.blend != SDL_BLENDMODE_NONE &&
                    std::all_of(corners, corners + 4, [](const twig::Vertex* v) { return v->a == 0; })) {
                    ++rec.unlike.invisibleQuads;  // draws nothing under a premultiplied blend
                    continue;
                }
                const int base = int(d.vertices.size());
                for (const twig::Vertex* v : corners)
                    d.vertices.push_back(SDL_Vertex{SDL_FPoint{v->x * sx, float(height) - v->y * sy},
                                                    straight(v->r, v->g, v->b, v->a),
                                                    SDL_FPoint{v->u, v->v}});
                for (int k : {0, 1, 2, 2, 1, 3}) d.indices.push_back(base + k);
            }
            if (!d.vertices.empty()) frame.draws.push_back(std::move(d));
        }
        rec.frames.push_back(std::move(frame));
    }
    std::fclose(f);
    return !rec.frames.empty();
}

void drawFrame(SDL_Renderer* r, const Frame& frame, const std::vector<SDL_Texture*>& textures) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, frame.clear.r, frame.clear.g, frame.clear.b, 255);
    SDL_RenderClear(r);
    for (const Draw& d : frame.draws) {
        SDL_Texture* t = d.texture >= 0 ? textures[size_t(d.texture)] : nullptr;
        if (t)
            SDL_SetTextureBlendMode(t, d.blend);
        else
            SDL_SetRenderDrawBlendMode(r, d.blend);
        SDL_RenderGeometry(r, t, d.vertices.data(), int(d.vertices.size()), d.indices.data(),
                           int(d.indices.size()));
    }
}

// Mean and largest channel difference, and the share of pixels with a channel more than 8 off.
void printDifference(const std::vector<unsigned char>& ours, const std::vector<unsigned char>& theirs) {
    double sum = 0;
    size_t far = 0;
    int most = 0;
    for (size_t i = 0; i + 3 < ours.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int diff = std::abs(int(ours[i + c]) - int(theirs[i + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        most = std::max(most, worst);
        if (worst > 8) ++far;
    }
    const double pixels = double(ours.size() / 4);
    std::printf("against the game's screen: mean %.2f, most %d, %.2f%% of pixels over 8\n",
                sum / (pixels * 3), most, 100.0 * double(far) / pixels);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir, backend = "opengles2", log, shot;
    double runFor = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir")
            dir = argv[i + 1];
        else if (a == "--backend")
            backend = argv[i + 1];
        else if (a == "--seconds")
            runFor = std::atof(argv[i + 1]);
        else if (a == "--log")
            log = argv[i + 1];
        else if (a == "--shot")
            shot = argv[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    Picture screen;
    if (dir.empty() || !readPNG(dir + "/screen.png", screen)) {
        std::fprintf(stderr, "pw_frame_replay: no recording in '%s' (its screen.png sets the size)\n",
                     dir.c_str());
        return 2;
    }
    const bool software = backend == "software";
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, backend.c_str());
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // The software backend's window surface through X shared memory, not through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    if (!software) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    }
    SDL_Window* window = SDL_CreateWindow("pw_frame_replay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          screen.w, screen.h, software ? 0 : SDL_WINDOW_OPENGL);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : 0) : nullptr;
    SDL_RendererInfo info{};
    if (!r || SDL_GetRendererInfo(r, &info) != 0 || backend != info.name) {
        std::fprintf(stderr, "pw_frame_replay: no %s renderer (%s)\n", backend.c_str(),
                     r ? info.name : SDL_GetError());
        return 1;
    }
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(r, &width, &height);
    if (width != screen.w || height != screen.h) {
        std::fprintf(stderr, "pw_frame_replay: the window is %dx%d, the recording %dx%d\n", width, height,
                     screen.w, screen.h);
        return 1;
    }
    Recording rec;
    if (!readRecording(dir, width, height, rec)) {
        std::fprintf(stderr, "pw_frame_replay: cannot read %s/frames.bin\n", dir.c_str());
        return 1;
    }
    // The backend's own texel order (the window's, for the software one), as SDL picks for a
    // program's pictures: no conversion in every copy.
    SDL_PixelFormatEnum format = SDL_PIXELFORMAT_RGBA32;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (SDL_BITSPERPIXEL(info.texture_formats[i]) == 32 &&
            SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i])) {
            format = SDL_PixelFormatEnum(info.texture_formats[i]);
            break;
        }
    std::vector<SDL_Texture*> textures;
    for (int i = 0; i < rec.textures; ++i) {
        Picture p;
        const std::string file = dir + "/texture_" + std::to_string(i) + ".png";
        SDL_Texture* t =
            readPNG(file, p) ? SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, p.w, p.h) : nullptr;
        std::vector<unsigned char> texels(p.rgba.size());
        if (!t || SDL_ConvertPixels(p.w, p.h, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), p.w * 4, format,
                                    texels.data(), p.w * 4) != 0) {
            std::fprintf(stderr, "pw_frame_replay: %s: %s\n", file.c_str(), SDL_GetError());
            return 1;
        }
        SDL_UpdateTexture(t, nullptr, texels.data(), p.w * 4);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        textures.push_back(t);
    }
    size_t quads = 0;
    for (const Frame& f : rec.frames)
        for (const Draw& d : f.draws) quads += d.vertices.size() / 4;
    std::printf(
        "%s at %dx%d, textures %s: %zu frames, %.1f quads a frame, %d textures; left out %d custom commands, "
        "%d commands of a program of the game's own drawn plain, %d blends approximated, %d "
        "see-through quads skipped\n",
        info.name, width, height, SDL_GetPixelFormatName(format), rec.frames.size(),
        double(quads) / double(rec.frames.size()), rec.textures, rec.unlike.customs, rec.unlike.ownPrograms,
        rec.unlike.nearBlends, rec.unlike.invisibleQuads);

    if (!shot.empty()) {
        drawFrame(r, rec.frames.back(), textures);
        std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
        SDL_Rect all{0, 0, width, height};
        if (SDL_RenderReadPixels(r, &all, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0 ||
            !writePNG(shot, rgba.data(), width, height)) {
            std::fprintf(stderr, "pw_frame_replay: cannot read or write the frame: %s\n", SDL_GetError());
            return 1;
        }
        printDifference(screen.rgba, rgba);
        SDL_RenderPresent(r);
    }

    // At the game's pace: one frame each 1/60 s, at once when behind.
    std::vector<double> wall, cpu;
    const double t0 = seconds(CLOCK_MONOTONIC);
    double next = t0;
    bool quit = false;
    for (size_t k = 0; !quit && seconds(CLOCK_MONOTONIC) - t0 < runFor; ++k) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        drawFrame(r, rec.frames[k % rec.frames.size()], textures);
        SDL_RenderPresent(r);
        wall.push_back(seconds(CLOCK_MONOTONIC));
        cpu.push_back(seconds(CLOCK_PROCESS_CPUTIME_ID));
        next += 1.0 / 60;
        const double now = seconds(CLOCK_MONOTONIC);
        if (next > now) {
            const double wait = next - now;
            timespec ts{time_t(wait), long((wait - std::floor(wait)) * 1e9)};
            nanosleep(&ts, nullptr);
        } else {
            next = now;
        }
    }
    if (!log.empty()) {
        if (std::FILE* f = std::fopen(log.c_str(), "w")) {
            for (size_t i = 0; i < wall.size(); ++i) std::fprintf(f, "%.6f %.6f\n", wall[i], cpu[i]);
            std::fclose(f);
        }
    }
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
