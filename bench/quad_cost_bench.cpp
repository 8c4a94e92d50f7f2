// What one pixel of each kind of quad costs the rasteriser: textured or flat, blended or not,
// linear or nearest sampling, the tint multiplied in or not, the shader's precision, upright or
// turned, 1:1 texels or scaled, into a colour-only target or one with a depth/stencil buffer.
// Each case covers the target once (llvmpipe drops what an opaque quad covering a whole tile
// hides, so layers of opaque quads would cost one); the figure is process CPU nanoseconds a
// pixel (median of N frames, the GPU finished), so on Mesa's software rasteriser with
// LP_NUM_THREADS=0 it is the rasteriser's own cost.
//
//   pw_quad_cost_bench [--size WxH] [--frames N] [--threads N] [--bgra]
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/platform_view.h"
#include "engine/render/gl.h"
#include "engine/render/program.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

using namespace twig;

namespace {

int g_width = 1136, g_height = 640, g_frames = 15;
// Pictures and target in BGRA order (GL_EXT_texture_format_BGRA8888), the rasteriser's own.
bool g_bgra = false;

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

const char* const kTintedHighp = R"(
precision highp float;
uniform sampler2D u_texture;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }
)";

const char* const kUntinted = R"(
precision mediump float;
uniform sampler2D u_texture;
varying mediump vec2 v_texCoord;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }
)";

// A colour target of the bench's size, with or without a packed depth/stencil buffer.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    Target(bool depthStencil) {
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const GLenum format = g_bgra ? GL_BGRA_EXT : GL_RGBA;
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), g_width, g_height, 0, format, GL_UNSIGNED_BYTE,
                     nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        if (depthStencil) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, g_width, g_height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            std::fprintf(stderr, "target incomplete\n");
    }
    ~Target() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
    }
};

// A picture of soft gradients; see-through in squares unless opaque.
Texture* picture(bool opaque, int w = 512, int h = 512) {
    std::string px(size_t(w) * h * 4, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            char* p = &px[(size_t(y) * w + size_t(x)) * 4];
            p[0] = char(x / 2), p[1] = char(y / 2), p[2] = char((x + y) / 4);
            p[3] = char(opaque ? 255 : 128 + ((x / 32 + y / 32) % 2) * 100);
        }
    Texture* t = retained(Texture::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), w, h));
    if (g_bgra) {
        // The same premultiplied texels, stored blue first.
        for (size_t i = 0; i < px.size(); i += 4) {
            const unsigned a = (unsigned char)px[i + 3];
            std::swap(px[i], px[i + 2]);
            for (int k = 0; k < 3; ++k) px[i + k] = char((unsigned char)px[i + k] * a / 255);
        }
        glBindTexture(GL_TEXTURE_2D, t->getName());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, w, h, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, px.data());
    }
    return t;
}

struct Case {
    const char* name;
    bool textured, blended, nearest, tinted, oneToOne, turned;
    Program* program;     // nullptr: the renderer's standard one
    bool shrunk = false;  // a screen-and-a-third picture (the game's backgrounds) shrunk to fit
};

// Quads covering the target `layers` times: 1:1 tiles of the picture's size, or whole-target
// quads sampling all of it; turned quads are the same quads a degree off upright, scaled to
// still cover the target.
std::vector<Quad> cover(const Case& c, int layers, int side) {
    std::vector<Quad> out;
    const uint8_t shade = c.tinted ? 200 : 255;
    auto vert = [&](float x, float y, float u, float v) {
        return Vertex{x, y, shade, shade, shade, shade, u, v};
    };
    auto quad = [&](float x0, float y0, float x1, float y1) {
        Quad q{vert(x0, y0, 0, 1), vert(x1, y0, 1, 1), vert(x0, y1, 0, 0), vert(x1, y1, 1, 0)};
        if (c.turned) {
            const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, a = 0.0175f, s = 1.05f;
            for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
                const float dx = (v->x - cx) * s, dy = (v->y - cy) * s;
                v->x = cx + dx * std::cos(a) - dy * std::sin(a);
                v->y = cy + dx * std::sin(a) + dy * std::cos(a);
            }
        }
        out.push_back(q);
    };
    for (int l = 0; l < layers; ++l) {
        if (!c.oneToOne) {
            quad(0, 0, float(g_width), float(g_height));
            continue;
        }
        for (int y = 0; y < g_height; y += side)
            for (int x = 0; x < g_width; x += side)
                quad(float(x), float(y), float(x + side), float(y + side));
    }
    return out;
}

double nsPerPixel(Renderer& r, const Case& c, Texture* tex, const Target& target) {
    const int layers = 1;
    std::vector<Quad> quads = cover(c, layers, tex->getPixelsWide());
    // What the quads cover, clipped to the target.
    const double pixels = double(layers) * g_width * g_height;
    glBindTexture(GL_TEXTURE_2D, tex->getName());
    const GLint filter = c.nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const BlendFunc blend = c.blended ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::REPLACE;
    std::vector<double> ms;
    for (int f = 0; f < g_frames + 2; ++f) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, g_width, g_height);
        glClearColor(0.2f, 0.3f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT | (target.depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
        Renderer::finish();
        const double t0 = cpuMs();
        r.addQuads(c.textured ? tex : nullptr, c.program, blend, quads.data(), quads.size());
        r.render();
        Renderer::finish();
        if (f >= 2) ms.push_back(cpuMs() - t0);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2] * 1e6 / pixels;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "0", 0);
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--bgra"))
            g_bgra = true;
        else if (!hasValue)
            break;
        else if (!std::strcmp(argv[i], "--size"))
            std::sscanf(argv[++i], "%dx%d", &g_width, &g_height);
        else if (!std::strcmp(argv[i], "--frames"))
            g_frames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--threads"))
            setenv("LP_NUM_THREADS", argv[++i], 1);
    }
    setenv("EGL_PLATFORM", "surfaceless", 0);
    PlatformView* view = createHeadlessView("quad cost", Size(float(g_width), float(g_height)));
    if (!view) {
        std::fprintf(stderr, "no headless GL\n");
        return 1;
    }
    view->retain();
    {
        Renderer r;
        r.setProjectionSize(Size(float(g_width), float(g_height)));
        Program* highp = retained(Program::createWithSource(spriteVertexShader(), kTintedHighp));
        Program* untinted = retained(Program::createWithSource(spriteVertexShader(), kUntinted));
        Texture* opaque = picture(true);
        Texture* seeThrough = picture(false);
        Texture* background = picture(true, 1536, 880);
        // name, textured, blended, nearest, tinted, 1:1, turned, program
        const Case cases[] = {
            {"textured blended (sprite)", true, true, false, true, false, false, nullptr},
            {"textured opaque", true, false, false, true, false, false, nullptr},
            {"textured blended, nearest", true, true, true, true, false, false, nullptr},
            {"textured blended, 1:1 texels", true, true, false, true, true, false, nullptr},
            {"textured blended, 1:1, nearest", true, true, true, true, true, false, nullptr},
            {"textured blended, highp", true, true, false, true, false, false, highp},
            {"textured blended, turned", true, true, false, true, false, true, nullptr},
            {"untinted blended", true, true, false, false, false, false, untinted},
            {"untinted opaque", true, false, false, false, false, false, untinted},
            {"untinted blended, 1:1, nearest", true, true, true, false, true, false, untinted},
            {"untinted opaque, 1:1, nearest", true, false, true, false, true, false, untinted},
            {"untinted blended, turned", true, true, false, false, false, true, untinted},
            {"background shrunk to the screen", true, false, false, false, false, false, nullptr, true},
            {"flat colour blended", false, true, false, true, false, false, nullptr},
            {"flat colour opaque", false, false, false, false, false, false, nullptr},
        };
        const char* threads = std::getenv("LP_NUM_THREADS");
        std::printf("CPU ns a pixel at %dx%d, rasteriser threads %s, median of %d frames, %s\n\n", g_width,
                    g_height, threads, g_frames, g_bgra ? "BGRA" : "RGBA");
        std::printf("%-34s %14s %14s\n", "quad", "colour only", "depth+stencil");
        Target plain(false), withDepth(true);
        for (const Case& c : cases) {
            Texture* tex = c.shrunk ? background : c.blended ? seeThrough : opaque;
            std::printf("%-34s %14.2f %14.2f\n", c.name, nsPerPixel(r, c, tex, plain),
                        nsPerPixel(r, c, tex, withDepth));
            std::fflush(stdout);
        }
        for (Ref* o : std::initializer_list<Ref*>{highp, untinted, opaque, seeThrough, background})
            o->release();
        Ref::drainDeferred();
    }
    ProgramCache::getInstance().clear();
    view->release();
    Ref::drainDeferred();
    return 0;
}
