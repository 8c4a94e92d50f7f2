#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/base/log.h"
#include "engine/base/ref_ptr.h"
#include "engine/render/frame_cache.h"
#include "engine/render/frame_plan.h"
#include "engine/render/frame_recorder.h"
#include "engine/render/gl.h"
#include "engine/render/program.h"
#include "engine/render/render_context.h"
#include "engine/render/texture.h"

namespace twig {

const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
const BlendFunc BlendFunc::ADDITIVE{BlendFactor::SrcAlpha, BlendFactor::One};
// This blend gets special treatment: flush turns blending off for it, and findHidden lets its
// quads cover what lies below.
const BlendFunc BlendFunc::REPLACE{BlendFactor::One, BlendFactor::Zero};

// The headers hold GL names as unsigned and GL integers as int, so that they need no GL header.
static_assert(std::is_same_v<GLuint, unsigned> && std::is_same_v<GLint, int>);
// Two floats of position, four colour bytes and two floats of texture coordinate make 8 + 4 + 8 =
// 20 bytes. Padding would break the upload, which copies whole Quads into the vertex buffer.
static_assert(sizeof(Vertex) == 20, "vertex layout is uploaded as is");
static_assert(sizeof(Quad) == 4 * sizeof(Vertex));

namespace {

GLenum glFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlphaSaturate:
            return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::ConstantColor:
            return GL_CONSTANT_COLOR;
        case BlendFactor::OneMinusConstantColor:
            return GL_ONE_MINUS_CONSTANT_COLOR;
        case BlendFactor::ConstantAlpha:
            return GL_CONSTANT_ALPHA;
        case BlendFactor::OneMinusConstantAlpha:
            return GL_ONE_MINUS_CONSTANT_ALPHA;
    }
    return GL_ONE;
}

// A frame drawn whole over at least this share of the screen is worth drawing over two ticks.
constexpr double kMinHeldBackOfScreen = 0.75;
// The share of the rows drawn in the tick held back: over half, as the tick after draws what is on
// top as well.
constexpr double kLeastFirstPartOfRows = 0.55, kMostFirstPartOfRows = 0.75;
// A see-through flat quad over this share of the screen is a cover (a fade, a popup's backdrop).
constexpr double kMinCoverOfScreen = 0.9;

// Clears every channel: a colour mask left by game code must not leave old contents behind.
void clearAll(RgbaF c) {
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

// A recording sees the frame's queue before it runs and the screen once it has run, whichever
// way renderFrame() returns.
class RecordingFrame {
public:
    RecordingFrame(FrameRecorder* recorder, Renderer& r) : recorder_(recorder), r_(r) {
        if (recorder_) recorder_->queued(r_);
    }
    ~RecordingFrame() {
        if (recorder_) recorder_->drawn(r_);
    }
    RecordingFrame(const RecordingFrame&) = delete;
    RecordingFrame& operator=(const RecordingFrame&) = delete;

private:
    FrameRecorder* recorder_;
    Renderer& r_;
};

}  // namespace

Renderer::Renderer()
    : frameCache_(std::make_unique<FrameCache>()), recorder_(FrameRecorder::fromEnvironment()) {
    setProjectionSize(projection_);
}

// Commands still queued give back their references here. The GL buffers exist only if a batch was
// ever flushed, and deleting them needs the context.
Renderer::~Renderer() {
    releaseHeld(commands_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

void Renderer::addQuads(Texture* texture, Program* program, BlendFunc blend, const Quad* quads,
                        size_t count) {
    if (!quads || count == 0) return;
    if (!commands_.empty()) {
        Command& last = commands_.back();
        if (last.kind == Command::Quads && last.texture == texture && last.program == program &&
            last.blend == blend && last.first + last.count == quads_.size()) {
            quads_.insert(quads_.end(), quads, quads + count);
            last.count += count;
            return;
        }
    }
    Command c{};
    c.kind = Command::Quads;
    c.texture = retained(texture);
    c.program = retained(program);
    c.blend = blend;
    c.first = quads_.size();
    c.count = count;
    quads_.insert(quads_.end(), quads, quads + count);
    commands_.push_back(std::move(c));
}

void Renderer::addCustom(std::function<void()> fn) {
    if (!fn) return;
    Command c{};
    c.kind = Command::Custom;
    c.fn = std::move(fn);
    commands_.push_back(std::move(c));
}

void Renderer::render() {
    // Take the queue first: a command may queue more, or run render() itself.
    std::vector<Command> commands;
    std::vector<Quad> quads;
    commands.swap(commands_);
    quads.swap(quads_);
    clearScreenIfPending();
    // The default Span takes in the whole queue. The references are released after the run, since
    // the batches read textures and programs through the commands.
    run(commands, quads, Span());
    releaseHeld(commands);
}

void Renderer::run(const std::vector<Command>& commands, const std::vector<Quad>& quads, Span span) {
    const std::vector<bool> hidden =
        savingWork_ && !span.skip ? findHidden(commands, quads, span) : std::vector<bool>();
    Batch batch;
    for (const Command& c : commands) {
        if (c.hasQuads()) {
            gather(batch, c, quads, hidden, span);
        } else if (span.customs) {
            flush(batch);
            // The custom command may bind textures of its own.
            lastTexture_ = 0;
            c.fn();
        }
    }
    flush(batch);
}

void Renderer::renderFrame() {
    const RecordingFrame recording(recorder_.get(), *this);
    std::vector<Command> commands;
    std::vector<Quad> quads;
    commands.swap(commands_);
    quads.swap(quads_);
    const HeldBack stage = heldBack_;
    heldBack_ = HeldBack::None;
    if (!frameCopies_ || !savingWork_ || !frameCache_->available()) {
        clearScreenIfPending();
        run(commands, quads, Span());
        releaseHeld(commands);
        return;
    }
    // The quads that may come from a copy: those before the first custom command (which may
    // draw anything anywhere) or game program (whose uniforms are its own).
    auto& programs = ProgramCache::getInstance();
    // What is wholly under an opaque quad this frame may change without the copy missing.
    const std::vector<Rect> covers = hiddenChanges_ ? findCovers(commands, quads) : std::vector<Rect>();
    std::vector<FrameCache::Entry> entries;
    for (const Command& c : commands) {
        if (!c.hasQuads()) break;
        if (c.program && c.program != programs.positionTextureColor() &&
            c.program != programs.positionColor() && c.program != programs.positionTexture())
            break;
        for (size_t i = c.first; i < c.first + c.count; ++i) {
            FrameCache::Entry e;
            e.quad = quads[i];
            e.texture = c.texture;
            e.textureVersion = c.texture ? c.texture->getVersion() : 0;
            e.program = c.program;
            e.blend = c.blend;
            e.area = std::max(visibleArea(quads[i], projection_), 0.0);
            if (!covers.empty()) e.hiddenUnder = covers[i];
            entries.push_back(e);
        }
    }
    // A frame drawn whole that fills the screen (a see-through cover over all of it, a fade's or a
    // popup's, not counted: it changes from tick to tick) may wait: this tick only learns its quads,
    // the next draws the lower rows of those that stayed into the copy, and the one after mends in
    // the rest and presents.
    const double screenArea = double(projection_.width) * double(projection_.height);
    double bottomArea = 0;
    bool covered = false;
    std::vector<double> upTo{0};  // the area of the first k quads
    for (const FrameCache::Entry& e : entries) {
        covered = covered || (!e.texture && !(e.blend == BlendFunc::REPLACE) &&
                              e.area >= kMinCoverOfScreen * screenArea);
        if (!covered) bottomArea += e.area;
        upTo.push_back(upTo.back() + e.area);
    }
    const FrameCache::Screen screen{defaultFbo_,           fbWidth_,    fbHeight_,  place_.x, place_.y,
                                    place_.reversedCopies, projection_, clearColor_};
    const FrameCache::Plan plan = frameCache_->plan(std::move(entries), screen);
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFbo_);
    glViewport(place_.x, place_.y, fbWidth_, fbHeight_);
    const bool spreading = mayHoldBack_ && !plan.apart && plan.fromCopy == 0 && frameCache_->repairsOn();
    if (spreading && stage == HeldBack::None && bottomArea >= kMinHeldBackOfScreen * screenArea) {
        heldBack_ = HeldBack::Looked;
        stats_.heldBack = 1;
        // Drawn inside one pixel, which the tick after clears: a software driver makes its shaders
        // for these quads now, not in the tick that draws them.
        glEnable(GL_SCISSOR_TEST);
        glScissor(place_.x, place_.y, 1, 1);
        repairing_ = true;
        run(commands, quads, Span{0, SIZE_MAX, false});
        repairing_ = false;
        glDisable(GL_SCISSOR_TEST);
        lastTexture_ = 0;
        frameCache_->prepare();
        releaseHeld(commands);
        return;
    }
    // Under a dimmer only what is under it goes into the copy now: the tick that presents then
    // copies that apart before it draws the dimmer over it, as a frame drawn in one tick does.
    const size_t part = plan.underAt > 0 && plan.underAt < plan.copyAt ? plan.underAt : plan.copyAt;
    if (spreading && stage == HeldBack::Looked && part > 0 &&
        upTo[part] >= kMinHeldBackOfScreen * screenArea) {
        // The tick that presents also draws what lies over these quads (a fade's cover over the
        // whole screen, say): the more of that, the more rows drawn now.
        const double bottom = upTo[part], over = upTo.back() - bottom;
        drawFirstPart(commands, quads, part,
                      std::clamp(0.5 + over / (2 * bottom), kLeastFirstPartOfRows, kMostFirstPartOfRows));
        releaseHeld(commands);
        return;
    }
    if (plan.apart) {
        renderApart(commands, quads, plan.moving, plan.fromCopy, plan.repairBoxes, plan.overlapBoxes);
        releaseHeld(commands);
        return;
    }
    size_t from = 0;
    if (plan.fromCopy > 0 && frameCache_->restore()) {
        from = plan.fromCopy;
        clearPending_ = false;
        stats_.quadsFromCopy += int(from);
        ++stats_.copyRestores;
        if (plan.fromUnder) ++stats_.underRestores;
        stats_.hiddenChanges += int(plan.hiddenChanges);
        if (plan.repair) repairCopy(commands, quads, from, plan.repairBoxes);
    }
    clearScreenIfPending();
    if (plan.copyAt > from) {
        if (plan.underAt > 0 && plan.underAt >= from && plan.underAt < plan.copyAt) {
            // What is under the dimmer, on its own, before the dimmer is drawn over it.
            run(commands, quads, Span{from, plan.underAt, false});
            if (frameCache_->captureUnder(plan.underAt)) ++stats_.underCopies;
            lastTexture_ = 0;
            from = plan.underAt;
        }
        // The bottom on its own: covers above it must not leave holes in the copy.
        run(commands, quads, Span{from, plan.copyAt, false});
        frameCache_->capture(plan.copyAt);
        lastTexture_ = 0;
        ++stats_.screenCopies;
        from = plan.copyAt;
    }
    run(commands, quads, Span{from, SIZE_MAX, true});
    releaseHeld(commands);
}

void Renderer::repairCopy(const std::vector<Command>& commands, const std::vector<Quad>& quads, size_t count,
                          const std::vector<Rect>& boxes) {
    ++stats_.copyRepairs;
    eachBoxCleared(boxes, [&](int x, int y, int w, int h) {
        run(commands, quads, Span{0, count, false});
        // A blit keeps to the scissor.
        glDisable(GL_SCISSOR_TEST);
        if (!frameCache_->captureBox(x, y, w, h)) return false;
        ++stats_.repairCopies;
        return true;
    });
}

void Renderer::eachBoxCleared(const std::vector<Rect>& boxes,
                              const std::function<bool(int, int, int, int)>& fn) {
    const float sx = float(fbWidth_) / projection_.width, sy = float(fbHeight_) / projection_.height;
    for (const Rect& box : boxes) {
        // Whole pixels around the box, one more each side: every pixel a changed quad may touch.
        const int x0 = std::max(0, int(std::floor(box.getMinX() * sx)) - 1);
        const int y0 = std::max(0, int(std::floor(box.getMinY() * sy)) - 1);
        const int x1 = std::min(fbWidth_, int(std::ceil(box.getMaxX() * sx)) + 1);
        const int y1 = std::min(fbHeight_, int(std::ceil(box.getMaxY() * sy)) + 1);
        if (x1 <= x0 || y1 <= y0) continue;
        glEnable(GL_SCISSOR_TEST);
        glScissor(place_.x + x0, place_.y + y0, x1 - x0, y1 - y0);
        clearAll(clearColor_);
        repairing_ = true;
        const bool more = fn(x0, y0, x1 - x0, y1 - y0);
        repairing_ = false;
        glDisable(GL_SCISSOR_TEST);
        lastTexture_ = 0;
        if (!more) return;
    }
}

void Renderer::renderApart(const std::vector<Command>& commands, const std::vector<Quad>& quads,
                           const std::vector<bool>& moving, size_t fromCopy, const std::vector<Rect>& mends,
                           const std::vector<Rect>& overlaps) {
    ++stats_.copiesApart;
    const size_t count = moving.size();
    std::vector<bool> still(count);
    size_t stillCount = 0;
    for (size_t i = 0; i < count; ++i) {
        still[i] = !moving[i];
        stillCount += still[i] ? 1 : 0;
    }
    const bool whole = fromCopy == count;
    if (whole && frameCache_->restore()) {
        clearPending_ = false;
        stats_.quadsFromCopy += int(stillCount);
        ++stats_.copyRestores;
        if (!mends.empty()) {
            ++stats_.copyRepairs;
            // Where a still quad began or ended a move: the still ones alone, copied again there.
            eachBoxCleared(mends, [&](int x, int y, int w, int h) {
                run(commands, quads, Span{0, count, false, &moving});
                // A blit keeps to the scissor.
                glDisable(GL_SCISSOR_TEST);
                if (!frameCache_->captureBox(x, y, w, h)) return false;
                ++stats_.repairCopies;
                return true;
            });
        }
    } else {
        // The bottom still quads from the copy of them, when it holds them.
        size_t from = 0;
        if (!whole && fromCopy > 0 && frameCache_->restore()) {
            from = fromCopy;
            clearPending_ = false;
            stats_.quadsFromCopy += int(fromCopy);
            ++stats_.copyRestores;
        }
        clearScreenIfPending();
        run(commands, quads, Span{from, count, false, &moving});
        frameCache_->captureStill();
        lastTexture_ = 0;
        ++stats_.screenCopies;
    }
    clearScreenIfPending();
    run(commands, quads, Span{0, count, false, &still});
    // Where a still quad lies over a moving one, everything in its order.
    eachBoxCleared(overlaps, [&](int, int, int, int) {
        run(commands, quads, Span{0, count, false});
        return true;
    });
    run(commands, quads, Span{count, SIZE_MAX, true});
}

void Renderer::drawFirstPart(const std::vector<Command>& commands, const std::vector<Quad>& quads,
                             size_t count, double shareOfRows) {
    heldBack_ = HeldBack::PartDrawn;
    stats_.heldBack = 1;
    const int rows = std::clamp(int(std::lround(fbHeight_ * shareOfRows)), 1, fbHeight_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(place_.x, place_.y, fbWidth_, rows);
    clearAll(clearColor_);
    clearPending_ = false;
    run(commands, quads, Span{0, count, false});
    glDisable(GL_SCISSOR_TEST);
    lastTexture_ = 0;
    const float rowsInPoints = float(rows) * projection_.height / float(fbHeight_);
    const Rect undrawn(0, rowsInPoints, projection_.width, projection_.height - rowsInPoints);
    if (frameCache_->capturePart(count, fbWidth_, rows, undrawn)) ++stats_.screenCopies;
}

void Renderer::setCopyRepairs(bool on) { frameCache_->setRepairs(on); }

void Renderer::setUnderCopies(bool on) { frameCache_->setUnderCopies(on); }

void Renderer::setHiddenChanges(bool on) {
    hiddenChanges_ = on;
    frameCache_->setHiddenChanges(on);
}
void Renderer::setCopyAboveMoving(bool on) { frameCache_->setAboveMoving(on); }

void Renderer::setFrameCopies(bool on) {
    frameCopies_ = on;
    // With copies off the held one would not be used, so it is let go of.
    if (!on) frameCache_->drop();
}

size_t Renderer::getFrameCopyBytes() const { return frameCache_->getBytes(); }

void Renderer::clearScreenIfPending() {
    if (!clearPending_) return;
    clearPending_ = false;
    GLint prev = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFbo_);
    // Only the screen: the rest of a window's framebuffer is its bars.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glEnable(GL_SCISSOR_TEST);
    glScissor(place_.x, place_.y, fbWidth_, fbHeight_);
    clearAll(clearColor_);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissor) glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev));
}

void Renderer::finish() { glFinish(); }

// Drops what is queued without drawing it; custom functions are destroyed unrun.
void Renderer::clear() {
    releaseHeld(commands_);
    commands_.clear();
    quads_.clear();
}

void Renderer::forgetGL() {
    vbo_ = ibo_ = 0;
    lastTexture_ = 0;
    frameCache_->forgetGL();
}

void Renderer::dropFrame() {
    clear();
    clearPending_ = false;
}

void Renderer::releaseHeld(std::vector<Command>& commands) {
    for (Command& c : commands) {
        if (!c.hasQuads()) continue;
        if (c.texture) c.texture->release();
        if (c.program) c.program->release();
        c.texture = nullptr;
        c.program = nullptr;
    }
}

bool Renderer::replacesPixels(const Command& c) {
    // A game program might discard; ours draw every pixel of the quad.
    auto& programs = ProgramCache::getInstance();
    return c.blend == BlendFunc::REPLACE &&
           (!c.program || c.program == programs.positionTextureColor() ||
            c.program == programs.positionColor() || c.program == programs.positionTexture());
}

std::vector<QueuedRun> Renderer::runsOf(const std::vector<Command>& commands) {
    std::vector<QueuedRun> runs;
    runs.reserve(commands.size());
    for (const Command& c : commands)
        runs.push_back(c.hasQuads() ? QueuedRun{c.first, c.count, replacesPixels(c), false}
                                    : QueuedRun{0, 0, false, true});
    return runs;
}

std::vector<bool> Renderer::findHidden(const std::vector<Command>& commands, const std::vector<Quad>& quads,
                                       Span span) {
    return twig::findHidden(runsOf(commands), quads, span.from, span.to, span.customs);
}

std::vector<Rect> Renderer::findCovers(const std::vector<Command>& commands, const std::vector<Quad>& quads) {
    return twig::findCovers(runsOf(commands), quads, 0, quads.size(), true);
}

std::span<const Quad> Renderer::quadsSinceCustom() const {
    size_t from = quads_.size();
    for (auto c = commands_.rbegin(); c != commands_.rend() && c->hasQuads(); ++c) from = c->first;
    return {quads_.data() + from, quads_.size() - from};
}

void Renderer::addPicture(Texture* texture, Program* program, const PictureDraw& picture) {
    auto& programs = ProgramCache::getInstance();
    // Only the standard program's result is known here; a program of the game's draws as asked.
    if (!savingWork_ || program != programs.positionTextureColor()) {
        const Quad q = pictureQuad(picture);
        addQuads(texture, program, picture.blend, &q, 1);
        return;
    }
    PicturePiece pieces[kMaxPicturePieces];
    const int n = planPicture(picture, quadsSinceCustom(), pieces);
    for (int i = 0; i < n; ++i) {
        const PicturePiece& piece = pieces[i];
        if (piece.flat)
            addQuads(nullptr, programs.positionColor(), piece.blend, &piece.quad, 1);
        else
            addQuads(texture, program, piece.blend, &piece.quad, 1);
    }
}

void Renderer::gather(Batch& batch, const Command& c, const std::vector<Quad>& quads,
                      const std::vector<bool>& hidden, Span span) {
    const bool blended = !(c.blend == BlendFunc::REPLACE);
    const size_t first = std::max(c.first, span.from), end = std::min(c.first + c.count, span.to);
    for (size_t i = first; i < end; ++i) {
        if (span.skip && i < span.skip->size() && (*span.skip)[i]) continue;
        if (!hidden.empty() && hidden[i]) {
            // Left out like a quad off the target, before it can end the batch.
            ++stats_.hidden;
            continue;
        }
        double area = visibleArea(quads[i], projection_);
        if (area < 0 && savingWork_) {
            // Left out before it can end the batch: its neighbours may still join.
            ++stats_.culled;
            continue;
        }
        if (batch.state != &c) {
            const Command* s = batch.state;
            if (s &&
                !(savingWork_ && s->texture == c.texture && s->program == c.program && s->blend == c.blend))
                flush(batch);
            batch.state = &c;
        }
        batch.quads.push_back(quads[i]);
        area = repairing_ ? 0.0 : std::max(area, 0.0);
        stats_.area += area;
        if (blended) stats_.blendedArea += area;
        if (c.texture) stats_.texturedArea += area;
    }
}

void Renderer::flush(Batch& batch) {
    const Command* c = batch.state;
    batch.state = nullptr;
    if (!c || batch.quads.empty()) return;
    std::vector<Quad> quads;
    quads.swap(batch.quads);

    auto& programs = ProgramCache::getInstance();
    Program* program = c->program;
    if (!program) program = c->texture ? programs.positionTextureColor() : programs.positionColor();
    if (!program) return;
    const bool untinted = savingWork_ && program == programs.positionTextureColor() && needsNoTint(quads) &&
                          programs.positionTexture();
    if (untinted) program = programs.positionTexture();

    if (!ibo_) {
        // One index buffer serves every batch: quad i uses vertices 4i .. 4i+3.
        std::vector<GLushort> idx(kMaxQuadsPerDraw * 6);
        for (size_t i = 0; i < kMaxQuadsPerDraw; ++i) {
            GLushort v = GLushort(i * 4);
            GLushort* q = &idx[i * 6];
            q[0] = v;
            q[1] = GLushort(v + 1);
            q[2] = GLushort(v + 2);
            q[3] = GLushort(v + 3);
            q[4] = GLushort(v + 2);
            q[5] = GLushort(v + 1);
        }
        glGenBuffers(1, &ibo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(GLushort)), idx.data(),
                     GL_STATIC_DRAW);
    }
    if (!vbo_) glGenBuffers(1, &vbo_);

    program->use();
    program->setProjection(matrix_);
    const GLuint texture = c->texture ? c->texture->getName() : 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (texture != lastTexture_) ++stats_.textureSwitches;
    lastTexture_ = texture;
    // The framebuffer holds premultiplied colour. A straight-alpha "over" must still composite
    // alpha as an "over", or a half-transparent sprite would punch a hole in the opaque screen
    // and the captured picture would come out see-through. Other blends apply to alpha as given.
    if (c->blend == BlendFunc::REPLACE) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        const GLenum src = glFactor(c->blend.src), dst = glFactor(c->blend.dst);
        if (c->blend.dst == BlendFactor::OneMinusSrcAlpha)
            glBlendFuncSeparate(src, dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(src, dst);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(kAttribPosition);
    glEnableVertexAttribArray(kAttribColor);
    glEnableVertexAttribArray(kAttribTexCoord);
    const GLsizei stride = sizeof(Vertex);
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));

    for (size_t done = 0; done < quads.size(); done += kMaxQuadsPerDraw) {
        size_t n = std::min(kMaxQuadsPerDraw, quads.size() - done);
        // Orphan and refill: the driver need not wait for the previous batch.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(Quad)), &quads[done], GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
        ++stats_.drawCalls;
        if (untinted) ++stats_.untintedDraws;
        stats_.quads += int(n);
    }
    // Give the vector back so the next batch reuses its memory.
    quads.clear();
    batch.quads.swap(quads);
}

// Builds a column-major orthographic matrix with the origin at the bottom left. At a width of 800,
// x = 0 maps to -1 and x = 800 to 800 * 2 / 800 - 1 = 1.
void Renderer::setProjectionSize(Size points) {
    projection_ = points;
    // A size of zero or less would divide by zero or flip the picture, so the matrix uses 1
    // instead; projection_ keeps the size as given.
    const float w = points.width > 0 ? points.width : 1;
    const float h = points.height > 0 ? points.height : 1;
    const float n = -1024, f = 1024;
    std::memset(matrix_, 0, sizeof matrix_);
    matrix_[0] = 2 / w;
    matrix_[5] = 2 / h;
    matrix_[10] = -2 / (f - n);
    matrix_[12] = -1;
    matrix_[13] = -1;
    matrix_[14] = -(f + n) / (f - n);
    matrix_[15] = 1;
}

void Renderer::resetStats() {
    stats_ = RenderStats();
    // Makes the first textured batch count as a switch.
    lastTexture_ = 0;
}

void Renderer::beginFrame(bool clearNow) {
    resetStats();
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFbo_);
    glViewport(place_.x, place_.y, fbWidth_, fbHeight_);
    clearPending_ = true;
    if (clearNow) clearScreenIfPending();
}

void Renderer::setDefaultFramebuffer(GLuint fbo, int widthPx, int heightPx) {
    defaultFbo_ = fbo;
    fbWidth_ = widthPx;
    fbHeight_ = heightPx;
    // The held copy was made for the previous framebuffer or size.
    frameCache_->drop();
}

void Renderer::setScreenPlace(ScreenPlace place) {
    if (place == place_) return;
    place_ = place;
    frameCache_->drop();
}

namespace {
// FNV-1a over the bytes that decide a frame's pixels.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) {
        add(&v, sizeof v);  // NOLINT(bugprone-sizeof-expression): a pointer's own bytes too, on purpose
    }
};
}  // namespace

bool Renderer::queueDigest(uint64_t& digest, size_t from) const {
    Digest d;
    d.add(projection_.width);
    d.add(projection_.height);
    d.add(clearColor_);
    d.add(savingWork_);
    for (size_t k = from; k < commands_.size(); ++k) {
        const Command& c = commands_[k];
        if (!c.hasQuads()) return false;
        d.add(c.kind);
        d.add(c.texture);
        const uint64_t version = c.texture ? c.texture->getVersion() : 0;
        d.add(version);
        d.add(c.program);
        d.add(c.blend);
        d.add(c.count);
        d.add(&quads_[c.first], c.count * sizeof(Quad));
    }
    digest = d.h;
    return true;
}

void Renderer::dropQueuedFrom(size_t from) {
    if (from >= commands_.size()) return;
    std::vector<Command> dropped(std::make_move_iterator(commands_.begin() + std::ptrdiff_t(from)),
                                 std::make_move_iterator(commands_.end()));
    commands_.resize(from);
    for (const Command& c : dropped)
        if (c.hasQuads()) {
            quads_.resize(c.first);
            break;
        }
    releaseHeld(dropped);
}

bool Renderer::readScreenPixels(std::string& rgba, int& width, int& height) {
    if (fbWidth_ <= 0 || fbHeight_ <= 0) return false;
    clearScreenIfPending();
    while (glGetError() != GL_NO_ERROR) {
        // Earlier errors are not this read's.
    }
    GLint prev = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFbo_);
    const size_t row = size_t(fbWidth_) * 4;
    std::string bottomUp(row * size_t(fbHeight_), '\0');
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(place_.x, place_.y, fbWidth_, fbHeight_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev));
    if (glGetError() != GL_NO_ERROR) return false;

    rgba.assign(bottomUp.size(), '\0');
    for (int y = 0; y < fbHeight_; ++y) {
        const auto* src = reinterpret_cast<const unsigned char*>(&bottomUp[size_t(fbHeight_ - 1 - y) * row]);
        auto* dst = reinterpret_cast<unsigned char*>(&rgba[size_t(y) * row]);
        for (int x = 0; x < fbWidth_; ++x, src += 4, dst += 4) {
            unsigned a = src[3];
            dst[3] = src[3];
            if (a == 255) {
                dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
            } else if (a != 0) {
                for (int k = 0; k < 3; ++k)
                    dst[k] = (unsigned char)std::min(255u, (src[k] * 255u + a / 2) / a);
            }
        }
    }
    width = fbWidth_;
    height = fbHeight_;
    return true;
}

RenderTarget::RenderTarget() { RenderContext::getInstance().add(this); }

RenderTarget* RenderTarget::create(int widthPx, int heightPx, bool likeBound) {
    if (widthPx <= 0 || heightPx <= 0) {
        log("twig", "render target of %dx%d pixels refused", widthPx, heightPx);
        return nullptr;
    }
    Texture* tex = Texture::createEmpty(widthPx, heightPx);
    if (!tex) {
        log("twig", "render target of %dx%d pixels: no texture", widthPx, heightPx);
        return nullptr;
    }
    GLint format = GL_RGBA;
    if (likeBound) glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
    auto* rt = new RenderTarget();
    rt->texture_ = retained(tex);
    rt->width_ = widthPx;
    rt->height_ = heightPx;
    rt->bgra_ = format == GL_BGRA_EXT;
    if (!rt->attach()) {
        delete rt;
        return nullptr;
    }
    return rt;
}

bool RenderTarget::attach() {
    if (bgra_) {
        glBindTexture(GL_TEXTURE_2D, texture_->getName());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width_, height_, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (nearest_) {
        glBindTexture(GL_TEXTURE_2D, texture_->getName());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    GLint prev = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->getName(), 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("twig", "render target of %dx%d pixels incomplete (0x%x)", width_, height_, status);
        return false;
    }
    return true;
}

void RenderTarget::remakeGL() {
    // Its texture is made again first (the render context does textures before targets).
    if (!attach()) log("twig", "render target of %dx%d pixels not made again", width_, height_);
    texture_->markChanged();
}

RenderTarget::~RenderTarget() {
    RenderContext::getInstance().remove(this);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    safeRelease(texture_);
}

void RenderTarget::beginWithClear(Renderer& r, RgbaF clear) {
    begin(r);
    r.addCustom([clear] { clearAll(clear); });
}

void RenderTarget::sampleNearest() {
    nearest_ = true;
    texture_->markChanged();
    glBindTexture(GL_TEXTURE_2D, texture_->getName());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void RenderTarget::begin(Renderer& r) {
    // Counted when queued, while the switch itself happens when the command runs.
    ++r.targetsOpen_;
    // The queued function holds a reference, so the target lives until its command is gone even if
    // the caller lets go of it.
    RefPtr<RenderTarget> self(this);
    Renderer* renderer = &r;
    r.addCustom([self, renderer] {
        RenderTarget* t = self.get();
        // State is saved when the command runs, so a target begun inside another returns to the
        // outer one. Each target has room for one saved state, so it must be ended before it is
        // begun again.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &t->savedFbo_);
        glGetIntegerv(GL_VIEWPORT, t->savedViewport_);
        t->savedProjection_ = renderer->getProjectionSize();
        t->texture_->markChanged();
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo_);
        glViewport(0, 0, t->width_, t->height_);
        // Inside a target one point is one pixel, whatever the projection was outside.
        renderer->setProjectionSize(Size(float(t->width_), float(t->height_)));
    });
}

void RenderTarget::end(Renderer& r) {
    if (r.targetsOpen_ > 0) --r.targetsOpen_;
    RefPtr<RenderTarget> self(this);
    Renderer* renderer = &r;
    r.addCustom([self, renderer] {
        RenderTarget* t = self.get();
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(t->savedFbo_));
        glViewport(t->savedViewport_[0], t->savedViewport_[1], t->savedViewport_[2], t->savedViewport_[3]);
        renderer->setProjectionSize(t->savedProjection_);
    });
}

}  // namespace twig
