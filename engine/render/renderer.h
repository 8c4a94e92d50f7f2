// The per-frame command queue. Nodes add commands while the scene is visited; render() runs them
// in order. Consecutive sprite quads that share texture, program and blend go out in one draw call.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "engine/render/gl.h"

namespace twig {

class Texture2D;
class Program;
class RenderTarget;

struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    static const BlendFunc ALPHA_PREMULTIPLIED;  // ONE, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;  // SRC_ALPHA, ONE
};

// One vertex in world coordinates (GL points) with premultiplied colour.
struct Vertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

// Four corners: bottom-left, bottom-right, top-left, top-right.
struct Quad {
    Vertex bl, br, tl, tr;
};

class Renderer {
public:
    // Sprite quads. texture may be null (solid colour through positionColor).
    void addQuads(Texture2D* texture, Program* program, BlendFunc blend, const Quad* quads,
                  size_t count);
    // Runs fn at its place in the queue, on the game thread, with the GL context current.
    void addCustom(std::function<void()> fn);
    // Executes and clears the queue. Safe to call in the middle of game code (off-screen passes).
    void render();
    // Drops queued commands without drawing.
    void clear();

    // Projection of the current target: an orthographic view of [0,w] x [0,h] points.
    void setProjectionSize(Size points);
    Size getProjectionSize() const { return projection_; }
    const float* getProjectionMatrix() const { return matrix_; }
    // Draw calls and quads of the last render() call and since the last resetStats().
    int getDrawCalls() const { return drawCalls_; }
    int getQuadCount() const { return quadCount_; }
    void resetStats();

    // Called by the frame loop: clears the default framebuffer to this colour first.
    void setClearColor(Color4F c) { clearColor_ = c; }
    void beginFrame();

    // The framebuffer that stands for the screen (0 for a window, an FBO when headless).
    void setDefaultFramebuffer(GLuint fbo, int widthPx, int heightPx);
    GLuint getDefaultFramebuffer() const { return defaultFbo_; }
    int getFramebufferWidth() const { return fbWidth_; }
    int getFramebufferHeight() const { return fbHeight_; }

    // Reads the screen framebuffer as straight-alpha RGBA rows top-down.
    bool readScreenPixels(std::string& rgba, int& width, int& height);

private:
    struct Command {
        enum Kind { Quads, Custom } kind;
        Texture2D* texture = nullptr;
        Program* program = nullptr;
        BlendFunc blend;
        size_t first = 0, count = 0;
        std::function<void()> fn;
    };
    std::vector<Command> commands_;
    std::vector<Quad> quads_;
    Size projection_{1136, 640};
    float matrix_[16] = {};
    int drawCalls_ = 0, quadCount_ = 0;
    Color4F clearColor_{0, 0, 0, 1};
    GLuint defaultFbo_ = 0;
    int fbWidth_ = 0, fbHeight_ = 0;
    GLuint vbo_ = 0, ibo_ = 0;
    void flushQuads(const Command& c);
};

// An off-screen RGBA8 target. begin() and end() queue the switch, so drawing queued between
// them lands in the target when the queue runs.
class RenderTarget : public Ref {
public:
    static RenderTarget* create(int widthPx, int heightPx);
    void beginWithClear(Renderer& r, Color4F clear);
    void end(Renderer& r);
    Texture2D* getTexture() const { return texture_; }
    GLuint getFramebuffer() const { return fbo_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

protected:
    ~RenderTarget() override;

private:
    RenderTarget() = default;
    Texture2D* texture_ = nullptr;
    GLuint fbo_ = 0;
    int width_ = 0, height_ = 0;
    // What end() restores.
    GLint savedFbo_ = 0;
    Size savedProjection_;
    GLint savedViewport_[4] = {};
};

}  // namespace twig
