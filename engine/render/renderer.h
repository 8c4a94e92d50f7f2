// The per-frame command queue. Nodes add commands while the scene is visited; render() runs them
// in order. Consecutive sprite quads that share texture, program and blend go out in one draw call.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace twig {

class Texture;
class Program;
class RenderTarget;
class FrameCache;
class FrameRecorder;
struct PictureDraw;
struct QueuedRun;

// Blend factors of our own, so that code drawing sprites needs no GL header; the renderer turns
// them into GL's. SrcAlphaSaturate is a source factor only.
enum class BlendFactor : uint8_t {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    DstColor,
    OneMinusDstColor,
    SrcAlphaSaturate,
    ConstantColor,
    OneMinusConstantColor,
    ConstantAlpha,
    OneMinusConstantAlpha,
};

// Colour blend factors. Alpha uses the same factors, except that a blend whose destination
// factor is OneMinusSrcAlpha composites alpha as (One, OneMinusSrcAlpha), which keeps the
// framebuffer's alpha that of a premultiplied "over".
struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    static const BlendFunc ALPHA_PREMULTIPLIED;      // ONE, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;                 // SRC_ALPHA, ONE
    // ONE, ZERO: the quad replaces what is below, so the renderer draws it with blending off.
    static const BlendFunc REPLACE;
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

// What the queue cost when it ran: the figures the rasteriser's work follows. Areas are in points
// of the projection the quads were drawn with, clipped to it.
struct RenderStats {
    int drawCalls = 0;
    int quads = 0;
    // Draw calls that bound another texture than the draw before.
    int textureSwitches = 0;
    // Quads left out because nothing of them falls inside the target.
    int culled = 0;
    // Quads left out because an opaque quad queued after them covers them wholly.
    int hidden = 0;
    // Draw calls of white quads that sampled their texture without the colour multiply.
    int untintedDraws = 0;
    double area = 0;
    double blendedArea = 0;
    double texturedArea = 0;
    // Quads whose pixels came from the copy of the frame's unchanged bottom layers instead (not
    // counted above).
    int quadsFromCopy = 0;
    // Memory copies between the screen and its copies, nothing sampled: the copy put back on the
    // screen (the frame starts from it), the screen copied whole into the copy, and into the copy
    // under a dimmer.
    int copyRestores = 0;
    int screenCopies = 0;
    int underCopies = 0;
    // Frames that started from the copy under a dimmer (the dimmer went); counted in copyRestores.
    int underRestores = 0;
    // Frames whose copy held a few quads that changed, mended by drawing the bottom again only
    // inside the box of what changed (those quads' areas are not counted above), and the boxes
    // copied back into the copy.
    int copyRepairs = 0;
    int repairCopies = 0;
    // Quads that changed wholly under an opaque quad while the frame started from the copy that
    // held them as they were.
    int hiddenChanges = 0;
    // Frames whose copy held the still quads apart from moving ones below them, the moving ones
    // drawn over it (the still quads count in quadsFromCopy when copied back).
    int copiesApart = 0;
    // 1 when the frame was a big one held back, not to be presented (see setMayHoldBack).
    int heldBack = 0;
};

// Where the screen sits in the framebuffer that holds it. A window's own framebuffer may be larger
// than the screen (bars beside it) and may keep its rows top-down: copies of the screen to and
// from a copy of its own are then made rows reversed, which meets that order (a memory copy) and
// gives the same pixels back either way.
struct ScreenPlace {
    int x = 0, y = 0;
    bool reversedCopies = false;
    bool operator==(const ScreenPlace& o) const {
        return x == o.x && y == o.y && reversedCopies == o.reversedCopies;
    }
};

class Renderer {
public:
    // Quads in one draw call at most: indices are 16-bit, four vertices a quad.
    static constexpr size_t kMaxQuadsPerDraw = 16384;

    Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Sprite quads. texture may be null (solid colour through positionColor); program may be
    // null (positionTextureColor with a texture, positionColor without). The texture and the
    // program are held until the queue has run. Texture coordinates: v = 0 is the top row of
    // a picture (rows are uploaded top-down), but the bottom row of a render target's texture.
    void addQuads(Texture* texture, Program* program, BlendFunc blend, const Quad* quads, size_t count);
    // A picture by what it holds: saving work, only what changes pixels is queued, the cheapest
    // way (see planPicture); otherwise its whole quad as placed.
    void addPicture(Texture* texture, Program* program, const PictureDraw& picture);
    // Runs fn at its place in the queue, on the game thread, with the GL context current.
    // fn may change GL state freely; quads after it set up everything they need again.
    void addCustom(std::function<void()> fn);
    // Executes and clears the queue. Quads wholly outside the target are left out, and what is
    // left of neighbouring commands with the same state goes out in one draw call. Safe to call in the middle
    // of game code (off-screen passes) and from inside a custom command (that runs the commands queued since,
    // on their own). Leaves the framebuffer bound that the queue ends on, and the colour mask as it is.
    void render();
    // The frame loop's render() of the screen (after beginFrame): when the frame queues first
    // the same quads as the frame before (its background, boards, panels), the screen is copied
    // once they are drawn, and the frames after that queue them again start from the copy and
    // draw only what comes after them.
    void renderFrame();
    // Off, renderFrame() draws every frame whole (what the copies save is measured so). Copies
    // are also off while the renderer does not save work, and where the GL cannot copy between
    // framebuffers (OpenGL ES 2).
    void setFrameCopies(bool on);
    // Off, a copy whose quads changed in a few places is not mended: the frame is drawn whole.
    void setCopyRepairs(bool on);
    // Off, a dimmer over the whole screen keeps no copy of what is under it: the frame after it
    // goes is drawn whole.
    void setUnderCopies(bool on);
    // Off, a quad that changes wholly under an opaque quad queued after it counts as a change of
    // the copy (it misses, or is mended there), as any other.
    void setHiddenChanges(bool on);
    // Off, the copy holds only the quads below the lowest one that changed lately; on, the still
    // quads above it too, apart from the moving ones, when drawing those over it costs less.
    void setCopyAboveMoving(bool on);
    // Set before renderFrame() when the screen may go on showing the frame before a little longer.
    // A frame that would be drawn whole and fills the screen (a new scene's first) is then spread
    // over three ticks, the first two held back (wasHeldBack): one that only learns its quads, one
    // that draws the lower rows of those that stayed into the copy, and one that mends the rest in
    // as the copy's repair, draws what is on top and is presented.
    void setMayHoldBack(bool on) { mayHoldBack_ = on; }
    // The last renderFrame() drew nothing or part of the frame: it must not be presented.
    bool wasHeldBack() const { return heldBack_ != HeldBack::None; }
    // GPU bytes of the frame copy.
    size_t getFrameCopyBytes() const;
    // Drops queued commands without drawing.
    void clear();
    // The GL context went: the renderer's buffers and the frame copy are forgotten (made again
    // when next needed).
    void forgetGL();
    // Drops the frame begun with beginFrame(): its queue and its pending clear (what the screen
    // holds stays).
    void dropFrame();
    // Waits until the GPU has finished what was drawn (benchmarks time whole frames).
    static void finish();

    // Projection of the current target: an orthographic view of [0,w] x [0,h] points (z in
    // [-1024, 1024]), passed to every program as "u_MVPMatrix". Render targets swap it while
    // their part of the queue runs.
    void setProjectionSize(Size points);
    Size getProjectionSize() const { return projection_; }
    const float* getProjectionMatrix() const { return matrix_; }
    // Draw calls and quads since the last resetStats() (beginFrame() resets them), counting
    // every render() in between.
    int getDrawCalls() const { return stats_.drawCalls; }
    int getQuadCount() const { return stats_.quads; }
    const RenderStats& getStats() const { return stats_; }
    void resetStats();
    // On (the default), the renderer and the sprites skip work that changes no pixel: quads
    // outside the target or wholly under an opaque quad drawn after them, separate draws of one
    // state, blending of opaque pictures and of big pictures' opaque middles, sampling of
    // one-colour pictures, pictures' see-through margins, the colour
    // multiply of white quads. Off draws every quad as it was queued, one draw call a command: the
    // reference that benchmarks and picture checks compare against.
    void setSavingWork(bool on) { savingWork_ = on; }
    bool isSavingWork() const { return savingWork_; }
    // Whether what is queued now lands on the screen (no render target begun and not ended).
    bool isQueuingForScreen() const { return targetsOpen_ == 0; }
    // A digest of everything queued since command `from` that decides its pixels (corners,
    // colours, textures and their versions, programs, blends, the projection and clear colour);
    // false when a custom command is among them, which may draw anything.
    bool queueDigest(uint64_t& digest, size_t from = 0) const;
    size_t queuedCommands() const { return commands_.size(); }
    // Drops the commands queued since `from` without drawing them.
    void dropQueuedFrom(size_t from);
    // The quads queued since the last custom command: what a quad queued now lands on.
    std::span<const Quad> quadsSinceCustom() const;

    // Called by the frame loop: binds the default framebuffer with a full viewport and clears
    // it (all four channels, whatever the colour mask) to the clear colour. Not clearing now
    // leaves the clear to renderFrame(), which needs none when the frame starts from its copy.
    void setClearColor(RgbaF c) { clearColor_ = c; }
    void beginFrame(bool clearNow = true);

    // The framebuffer that stands for the screen (0 for a window, an FBO when headless).
    void setDefaultFramebuffer(unsigned fbo, int widthPx, int heightPx);
    // The screen's place in it (the origin of a framebuffer of its own size by default). A change
    // lets go of the frame copy.
    void setScreenPlace(ScreenPlace place);
    ScreenPlace getScreenPlace() const { return place_; }
    unsigned getDefaultFramebuffer() const { return defaultFbo_; }
    int getFramebufferWidth() const { return fbWidth_; }
    int getFramebufferHeight() const { return fbHeight_; }

    // Reads the screen framebuffer as straight-alpha RGBA rows top-down (what writePNG takes).
    // Run it after render(); false when no framebuffer size is set.
    bool readScreenPixels(std::string& rgba, int& width, int& height);

private:
    struct Command {
        enum Kind { Quads, Custom } kind;
        bool hasQuads() const { return kind == Quads; }
        Texture* texture = nullptr;
        Program* program = nullptr;
        BlendFunc blend;
        size_t first = 0, count = 0;
        std::function<void()> fn;
    };
    // Quads of neighbouring commands that share one state, gathered for one draw call.
    struct Batch {
        const Command* state = nullptr;
        std::vector<Quad> quads;
    };
    std::vector<Command> commands_;
    std::vector<Quad> quads_;
    Size projection_{1136, 640};
    float matrix_[16] = {};
    RenderStats stats_;
    unsigned lastTexture_ = 0;
    bool savingWork_ = true;
    bool frameCopies_ = true;
    bool hiddenChanges_ = true;
    bool clearPending_ = false;
    bool mayHoldBack_ = false;
    enum class HeldBack : uint8_t { None, Looked, PartDrawn } heldBack_ = HeldBack::None;
    // Drawing the copy's repair under a scissor: its quads' areas are not what it draws.
    bool repairing_ = false;
    std::unique_ptr<FrameCache> frameCache_;
    // Null unless a benchmark asked for the frames to be recorded (see frame_recorder.h).
    std::unique_ptr<FrameRecorder> recorder_;
    friend class FrameRecorder;
    int targetsOpen_ = 0;  // render targets begun in the queue and not ended yet
    friend class RenderTarget;
    RgbaF clearColor_{0, 0, 0, 1};
    unsigned defaultFbo_ = 0;
    int fbWidth_ = 0, fbHeight_ = 0;
    ScreenPlace place_;
    unsigned vbo_ = 0, ibo_ = 0;
    // Quads in [from, to) of the queue, a range of quads_'s indices, and (when customs is set) the
    // custom commands.
    struct Span {
        size_t from = 0, to = SIZE_MAX;
        bool customs = true;
        // Quads left out (by index), when set: no quad then hides another, as what covers it may
        // be among those left out.
        const std::vector<bool>* skip = nullptr;
    };
    void run(const std::vector<Command>& commands, const std::vector<Quad>& quads, Span span);
    void gather(Batch& batch, const Command& c, const std::vector<Quad>& quads,
                const std::vector<bool>& hidden, Span span);
    static bool replacesPixels(const Command& c);
    static std::vector<QueuedRun> runsOf(const std::vector<Command>& commands);
    static std::vector<bool> findHidden(const std::vector<Command>& commands, const std::vector<Quad>& quads,
                                        Span span);
    // The box of the opaque quad that covers each quad of the whole queue wholly (empty if none).
    static std::vector<Rect> findCovers(const std::vector<Command>& commands, const std::vector<Quad>& quads);
    void clearScreenIfPending();
    // Draws the frame's first `count` quads again inside each box (points) over the restored copy,
    // and takes the copy again there.
    void repairCopy(const std::vector<Command>& commands, const std::vector<Quad>& quads, size_t count,
                    const std::vector<Rect>& boxes);
    // A frame whose copy holds its first moving.size() quads' still ones apart from the moving
    // ones (CopyPlanner::Plan's `apart`): copied back (fromCopy all of them; mended inside
    // `mends`) or drawn alone (over the copy of the first fromCopy) and copied, the moving ones
    // over it, and everything again inside `overlaps`.
    void renderApart(const std::vector<Command>& commands, const std::vector<Quad>& quads,
                     const std::vector<bool>& moving, size_t fromCopy, const std::vector<Rect>& mends,
                     const std::vector<Rect>& overlaps);
    // Runs fn once for each box (points) under a scissor of whole pixels around it, the box cleared
    // first; fn gets the box in pixels from the screen's bottom-left, and false from it stops.
    void eachBoxCleared(const std::vector<Rect>& boxes, const std::function<bool(int, int, int, int)>& fn);
    // Draws the frame's first `count` quads in that share of the screen's lower rows alone and
    // copies them.
    void drawFirstPart(const std::vector<Command>& commands, const std::vector<Quad>& quads, size_t count,
                       double shareOfRows);
    void flush(Batch& batch);
    void releaseHeld(std::vector<Command>& commands);
};

// An off-screen RGBA8 target. begin() and end() queue the switch, so drawing queued between
// them lands in the target when the queue runs: begin binds the target's framebuffer, a viewport
// of its size and a projection of widthPx x heightPx points; end restores the three as they were
// when begin ran. Targets nest, and a queue run outside a frame comes back to the framebuffer
// that was bound before. Contents are premultiplied; row 0 of the texture is the bottom.
class RenderTarget : public Ref {
public:
    // Autoreleased like every create(); nullptr and a log line when the framebuffer fails.
    // likeBound: its texels in the pixel order of the framebuffer bound now (blue first on most
    // GLs), so copies between the two are memory copies.
    static RenderTarget* create(int widthPx, int heightPx, bool likeBound = false);
    // The clear writes all four channels whatever the colour mask.
    void beginWithClear(Renderer& r, RgbaF clear);
    void begin(Renderer& r);
    void end(Renderer& r);
    Texture* getTexture() const { return texture_; }
    // Samples the target's texture at the nearest texel (for copies of it 1:1).
    void sampleNearest();
    unsigned getFramebuffer() const { return fbo_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    // The GL context went (the framebuffer's name is forgotten) and came back: the framebuffer
    // is made again on the texture made again; its contents are gone until drawn anew.
    void forgetGL() { fbo_ = 0; }
    void remakeGL();

protected:
    ~RenderTarget() override;

private:
    RenderTarget();
    bool attach();
    Texture* texture_ = nullptr;
    unsigned fbo_ = 0;
    bool bgra_ = false, nearest_ = false;
    int width_ = 0, height_ = 0;
    // What end() restores.
    int savedFbo_ = 0;
    Size savedProjection_;
    int savedViewport_[4] = {};
};

}  // namespace twig
