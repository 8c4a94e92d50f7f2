// Pixel-precise collision between two sprites, for the drop rules that care about the visible
// shape and not the box. Both sprites are drawn off-screen into one render target, the first in
// pure red and the second in pure blue with additive blending; a pixel that got both colours is
// an overlap. The target is the window's size, but only the rectangle where the two boxes
// overlap is cleared, drawn, read back and scanned, and boxes that do not meet (or meet in less
// than a whole pixel) leave the GPU alone.
//
// Game thread only, outside a frame's drawing: each test runs the renderer's queue itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/base/types.h"
#include "engine/scene/node.h"

namespace twig {
class Program;
class Renderer;
class RenderTarget;
class Sprite;
}  // namespace twig

class PixelCollision {
public:
    // A function with its place in the renderer's queue; the queue keeps a copy of func.
    struct CustomCommand {
        uint32_t globalOrder = 0;
        std::function<void()> func;
        void init(uint32_t order) {
            globalOrder = order;
            func = nullptr;
        }
    };

    // Reads a rectangle of the bound framebuffer when the queue reaches it. Never part of a
    // scene: PixelCollision visits it inside its own off-screen pass.
    class PixelReaderNode : public twig::Node {
    public:
        // Autoreleased; nullptr when the first buffer cannot be had.
        static PixelReaderNode* create(const twig::Vec2& readPoint);

        // Grows the buffer when the new rectangle needs more bytes than it holds; never shrinks.
        void setReadSize(const twig::Size& size);
        const twig::Size& getReadSize() const { return _readSize; }
        void setReadPoint(const twig::Vec2& point) { _readPoint = point; }
        const twig::Vec2& getReadPoint() const { return _readPoint; }
        // RGBA, rows bottom-up, tightly packed.
        unsigned char* getPixels() const { return _pixels; }
        size_t getBufferSize() const { return _capacity; }

        void draw(twig::Renderer& renderer, const twig::AffineTransform& transform, uint8_t opacity) override;
        // glReadPixels of the rectangle into the buffer (runs from the queue).
        void onDraw();

    protected:
        PixelReaderNode() = default;
        ~PixelReaderNode() override;
        bool init(const twig::Vec2& readPoint);

    private:
        CustomCommand _readCommand;
        twig::Vec2 _readPoint;
        twig::Size _readSize;
        unsigned char* _pixels = nullptr;
        size_t _capacity = 0;
    };

    static PixelCollision* getInstance();
    // Drops the program, the target and the reader. The game keeps the object for the whole
    // run; tests that change the screen size start afresh with it.
    static void destroyInstance();
    virtual ~PixelCollision();

    // Pixel-perfect test; the levels pass the play-field piece first and the dragged picture second.
    bool collidesWithSprite(twig::Sprite* sprite1, twig::Sprite* sprite2);
    // With pixelPerfect false only the boxes count (closed edges: touching boxes intersect).
    bool collidesWithSprite(twig::Sprite* sprite1, twig::Sprite* sprite2, bool pixelPerfect);
    // point in the space of the sprite's parent; true on a visible pixel with some red.
    bool collidesWithPoint(twig::Sprite* sprite, const twig::Vec2& point);

    // Overlap of two rectangles known to intersect, in pixels.
    twig::Rect getIntersection(const twig::Rect& r1, const twig::Rect& r2) const;
    // Queues the sprite in solid red or blue at its world position; returns its position before.
    twig::Vec2 renderSprite(twig::Sprite* sprite, CustomCommand& command, bool red);
    // Standard textured-sprite program, premultiplied blending, and the given position.
    void resetSprite(twig::Sprite* sprite, const twig::Vec2& position);

    // On (the default), a test clears and draws only the pixels it reads, and nothing at all
    // when it reads none. Off clears and draws the whole target every time: the plain way that
    // tests and the benchmark compare against. The answers are the same either way.
    void setSavingWork(bool on) { _savingWork = on; }
    bool isSavingWork() const { return _savingWork; }

    PixelReaderNode* getPixelReader() const { return _pixelReader; }
    twig::RenderTarget* getRenderTarget() const { return _renderTarget; }
    twig::Program* getSolidColorProgram() const { return _solidColorProgram; }

    // A read rectangle in whole pixels, as glReadPixels takes it.
    struct PixelRect;

protected:
    PixelCollision();

private:
    // The read rectangle clipped to the target: pixels outside it are undefined.
    twig::Rect clipToTarget(const twig::Rect& region) const;
    // The off-screen pass into the target, around the drawing and the read of `pixels`.
    void beginPass(twig::Renderer& renderer, PixelRect pixels);
    void endPass(twig::Renderer& renderer);

    twig::Program* _solidColorProgram = nullptr;
    twig::RenderTarget* _renderTarget = nullptr;
    PixelReaderNode* _pixelReader = nullptr;
    bool _savingWork = true;

    static PixelCollision* s_instance;
};
