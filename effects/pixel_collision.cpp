#include "effects/pixel_collision.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/log.h"
#include "engine/base/ref_ptr.h"
#include "engine/platform/platform_view.h"
#include "engine/render/gl.h"
#include "engine/render/program.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"

using namespace twig;

PixelCollision* PixelCollision::s_instance = nullptr;

namespace {

// An accumulated alpha up to this is a faint edge, too weak to count as touching.
constexpr unsigned kMinOverlapAlpha = 50;

Vec2 worldPositionOf(const Node* n) {
    const Node* parent = n->getParent();
    return parent ? parent->localToWorld(n->getPosition()) : n->getPosition();
}

// The box moves exactly as renderSprite moves the sprite: by the offset from its position to
// its world position. The parent's scale and rotation are not applied, to box or drawing.
Rect worldBox(const Node* n) {
    Rect box = n->getBoundingBox();
    box.origin = box.origin + (worldPositionOf(n) - n->getPosition());
    return box;
}

// Bytes of a read rectangle, as the buffer is sized (float product, truncated).
size_t bytesFor(const Size& s) {
    float w = std::max(0.0f, s.width), h = std::max(0.0f, s.height);
    return size_t(unsigned(w * 4 * h));
}

void makeContextCurrent() {
    if (PlatformView* view = Engine::getInstance().getView()) view->makeCurrent();
}

}  // namespace

// The pixels glReadPixels takes for a read rectangle: corner and size truncated to whole pixels.
struct PixelCollision::PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

namespace {

using PixelRect = PixelCollision::PixelRect;

PixelRect pixelsRead(const Vec2& point, const Size& size) {
    return {int(point.x), int(point.y), int(size.width), int(size.height)};
}

}  // namespace

// ---- PixelReaderNode -------------------------------------------------------------------------

PixelCollision::PixelReaderNode* PixelCollision::PixelReaderNode::create(const Vec2& readPoint) {
    auto* node = new (std::nothrow) PixelReaderNode();
    if (!node) return nullptr;
    if (!node->init(readPoint)) {
        delete node;
        return nullptr;
    }
    return node;
}

bool PixelCollision::PixelReaderNode::init(const Vec2& readPoint) {
    _readPoint = readPoint;
    _readSize = Size(0, 0);
    _pixels = nullptr;
    _capacity = 0;
    setReadSize(Size(1, 1));
    return _pixels != nullptr;
}

PixelCollision::PixelReaderNode::~PixelReaderNode() { delete[] _pixels; }

void PixelCollision::PixelReaderNode::setReadSize(const Size& size) {
    // Sized by the largest rectangle so far, so a long run of small drops after a big one never
    // allocates again.
    const size_t needed = bytesFor(size);
    if (needed > _capacity) {
        delete[] _pixels;
        _pixels = new (std::nothrow) unsigned char[needed];
        _capacity = _pixels ? needed : 0;
        if (!_pixels) log("pixel", "no memory to read %zu bytes of pixels", needed);
    }
    _readSize = size;
}

void PixelCollision::PixelReaderNode::draw(Renderer& renderer, const AffineTransform&, uint8_t) {
    _readCommand.init(getDrawOrder());
    _readCommand.func = [this] { onDraw(); };
    renderer.addCustom([keep = RefPtr<Node>(this), fn = _readCommand.func] { fn(); });
}

void PixelCollision::PixelReaderNode::onDraw() {
    const PixelRect r = pixelsRead(_readPoint, _readSize);
    if (!_pixels || r.empty() || size_t(r.width) * 4 * size_t(r.height) > _capacity) return;
    // Rows of RGBA are whole words, but a pack alignment of 8 left by someone would pad them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, _pixels);
}

// ---- PixelCollision --------------------------------------------------------------------------

PixelCollision* PixelCollision::getInstance() {
    if (!s_instance) s_instance = new PixelCollision();
    return s_instance;
}

void PixelCollision::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

PixelCollision::PixelCollision() {
    makeContextCurrent();
    _solidColorProgram = Program::createWithFiles("SolidColorShader.vsh", "SolidColorShader.fsh");
    if (_solidColorProgram) {
        _solidColorProgram->retain();
        _solidColorProgram->bindAttribLocation("a_position", kAttribPosition);
        _solidColorProgram->bindAttribLocation("a_texCoord", kAttribTexCoord);
        _solidColorProgram->bindAttribLocation("a_color", kAttribColor);
    }
    const Size win = Engine::getInstance().getVisibleSize();
    _renderTarget = retained(RenderTarget::create(int(win.width), int(win.height)));
    _pixelReader = retained(PixelReaderNode::create(Vec2(0, 0)));
    if (!_solidColorProgram || !_renderTarget || !_pixelReader)
        log("pixel", "pixel collision unavailable: every pixel test answers false");
}

PixelCollision::~PixelCollision() {
    safeRelease(_solidColorProgram);
    safeRelease(_renderTarget);
    safeRelease(_pixelReader);
}

bool PixelCollision::collidesWithSprite(Sprite* sprite1, Sprite* sprite2) {
    return collidesWithSprite(sprite1, sprite2, true);
}

bool PixelCollision::collidesWithSprite(Sprite* sprite1, Sprite* sprite2, bool pixelPerfect) {
    if (!sprite1 || !sprite2) return false;
    const Rect box1 = worldBox(sprite1), box2 = worldBox(sprite2);
    if (!pixelPerfect) return box1.intersectsRect(box2);
    if (!box1.intersectsRect(box2)) return false;
    if (!_solidColorProgram || !_renderTarget || !_pixelReader) return false;

    const Rect region = clipToTarget(getIntersection(box1, box2));
    _pixelReader->setReadPoint(region.origin);
    _pixelReader->setReadSize(region.size);
    unsigned char* pixels = _pixelReader->getPixels();
    const size_t bytes = std::min(bytesFor(region.size), _pixelReader->getBufferSize());
    if (pixels) std::memset(pixels, 0, bytes);
    const PixelRect read = pixelsRead(region.origin, region.size);
    if (!pixels || (read.empty() && _savingWork)) {
        // Nothing would be read (boxes touching along an edge, an overlap off the screen or
        // under a pixel wide): the zeroed buffer answers, and the GPU is left alone.
        resetSprite(sprite1, sprite1->getPosition());
        resetSprite(sprite2, sprite2->getPosition());
        return false;
    }

    makeContextCurrent();
    Renderer& renderer = Engine::getInstance().getRenderer();
    beginPass(renderer, read);
    CustomCommand redCommand, blueCommand;
    const Vec2 position1 = renderSprite(sprite1, redCommand, true);
    const Vec2 position2 = renderSprite(sprite2, blueCommand, false);
    _pixelReader->visit(renderer, AffineTransform(), 255);
    endPass(renderer);
    renderer.render();

    resetSprite(sprite1, position1);
    resetSprite(sprite2, position2);

    // Past the pixels read, the region's count runs over zeros, which never count.
    const size_t count = std::min(bytes / 4, size_t(read.width) * size_t(read.height));
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = pixels + i * 4;
        if (p[0] != 0 && p[2] != 0 && p[3] > kMinOverlapAlpha) return true;
    }
    return false;
}

bool PixelCollision::collidesWithPoint(Sprite* sprite, const Vec2& point) {
    if (!sprite || !_renderTarget || !_pixelReader) return false;
    const Node* parent = sprite->getParent();
    const Vec2 world =
        (parent ? parent->localToWorld(point) : point) * Engine::getInstance().getContentScaleFactor();
    const bool inside = world.x >= 0 && world.y >= 0 && world.x < float(_renderTarget->getWidth()) &&
                        world.y < float(_renderTarget->getHeight());
    _pixelReader->setReadPoint(world);
    _pixelReader->setReadSize(inside ? Size(1, 1) : Size(0, 0));
    unsigned char* pixels = _pixelReader->getPixels();
    if (pixels) std::memset(pixels, 0, std::min<size_t>(4, _pixelReader->getBufferSize()));
    if (!pixels || (!inside && _savingWork)) return false;

    makeContextCurrent();
    Renderer& renderer = Engine::getInstance().getRenderer();
    beginPass(renderer, pixelsRead(world, Size(1, 1)));
    // Only red and alpha reach the target: the answer is the red of the sprite there.
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
    const Vec2 position = sprite->getPosition();
    sprite->setPosition(worldPositionOf(sprite));
    sprite->visit(renderer, AffineTransform(), 255);
    _pixelReader->visit(renderer, AffineTransform(), 255);
    endPass(renderer);
    renderer.render();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    sprite->setPosition(position);
    return pixels[0] != 0;
}

void PixelCollision::beginPass(Renderer& renderer, PixelRect pixels) {
    if (!_savingWork) {
        _renderTarget->beginWithClear(renderer, RgbaF{0, 0, 0, 0});
        return;
    }
    // Everything outside the pixels read is shut off: the clear and the drawings cost what the
    // read needs, not the window. Pixels inside come out as a whole-target pass leaves them.
    _renderTarget->begin(renderer);
    renderer.addCustom([pixels] {
        glEnable(GL_SCISSOR_TEST);
        glScissor(pixels.x, pixels.y, pixels.width, pixels.height);
        // All four channels, whatever mask the point test has set.
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
    });
}

void PixelCollision::endPass(Renderer& renderer) {
    if (_savingWork) renderer.addCustom([] { glDisable(GL_SCISSOR_TEST); });
    _renderTarget->end(renderer);
}

Rect PixelCollision::getIntersection(const Rect& r1, const Rect& r2) const {
    const float left = std::max(r1.getMinX(), r2.getMinX());
    const float bottom = std::max(r1.getMinY(), r2.getMinY());
    const float width = std::min(r1.getMaxX(), r2.getMaxX()) - left;
    const float height = std::min(r1.getMaxY(), r2.getMaxY()) - bottom;
    const float scale = Engine::getInstance().getContentScaleFactor();
    return Rect(left * scale, bottom * scale, width * scale, height * scale);
}

Rect PixelCollision::clipToTarget(const Rect& region) const {
    const float w = float(_renderTarget->getWidth()), h = float(_renderTarget->getHeight());
    const float left = std::clamp(region.getMinX(), 0.0f, w);
    const float bottom = std::clamp(region.getMinY(), 0.0f, h);
    const float right = std::clamp(region.getMaxX(), 0.0f, w);
    const float top = std::clamp(region.getMaxY(), 0.0f, h);
    return Rect(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
}

Vec2 PixelCollision::renderSprite(Sprite* sprite, CustomCommand& command, bool red) {
    Renderer& renderer = Engine::getInstance().getRenderer();
    // The two sprites share one program, so each sets its colour just before it is drawn.
    command.init(sprite->getDrawOrder());
    command.func = [keep = RefPtr<Sprite>(sprite), red] {
        Program* program = keep->getProgram();
        program->setUniformInt("u_color_red", red ? 255 : 0);
        program->setUniformInt("u_color_blue", red ? 0 : 255);
    };
    renderer.addCustom(command.func);

    sprite->setProgram(_solidColorProgram);
    sprite->setBlendFunc(BlendFunc::ADDITIVE);
    const Vec2 position = sprite->getPosition();
    sprite->setPosition(worldPositionOf(sprite));
    sprite->visit(renderer, AffineTransform(), 255);
    return position;
}

void PixelCollision::resetSprite(Sprite* sprite, const Vec2& position) {
    sprite->setProgram(ProgramCache::getInstance().positionTextureColor());
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    sprite->setPosition(position);
}
