/*
 * Shows a fading note, a loading spinner and a yes/no question over the running game. Callers only
 * set state; a scheduler hook runs update to advance the ages, and draw turns those ages into
 * fades, sizes and dot brightness. draw also records the picture rectangle, which handle needs to
 * tell what button a click hits. A non-empty answer_ is what makes a question count as up, and
 * finish is the one place that answers it. Text and shapes are rendered once into textures_, which
 * keeps a reference to each until draw or the destructor releases it.
 */
#include "host/desktop/desktop_overlay.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/render/program.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"

using namespace twig;

namespace {

// The face of the game's own titles (Comfortaa, round and friendly) when the system has it, found
// through fontconfig like any other program's fonts; else the face the game ships itself.
const char* const kFontWanted = "Comfortaa:bold";
const char* const kBundledFont = "GILUBLN.TTF";

// FcFontMatch answers with the nearest installed font, so the result stays empty only when
// fontconfig fails to start, nothing matches, or the match has no regular file behind it.
std::string systemFont() {
    if (!FcInit()) return {};
    std::string found;
    if (FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(kFontWanted))) {
        FcConfigSubstitute(nullptr, want, FcMatchPattern);
        FcDefaultSubstitute(want);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, want, &result)) {
            FcChar8* file = nullptr;
            std::error_code ec;
            if (result == FcResultMatch && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                std::filesystem::is_regular_file(reinterpret_cast<const char*>(file), ec))
                found = reinterpret_cast<const char*>(file);
            // `file` points into the match, so the path had to be copied into `found` before this.
            FcPatternDestroy(match);
        }
        FcPatternDestroy(want);
    }
    return found;
}

// The lookup runs on the first call and its result is kept for the life of the process; fonts
// installed later are not noticed.
const std::string& fontFile() {
    static const std::string chosen = [] {
        std::string f = systemFont();
        if (f.empty()) {
            log("desktop", "no system font for the notes: using the game's own %s", kBundledFont);
            return std::string(kBundledFont);
        }
        return f;
    }();
    return chosen;
}

// Seconds. With kToastSeconds at 3.5, a note is at full strength from 0.2 to 3.0.
constexpr float kFadeIn = 0.2f, kFadeOut = 0.5f, kPopIn = 0.22f;
// Checked only at the start of draw, so a single frame may go past it. Without a limit each new
// note or question text would add a texture for good.
constexpr size_t kMaxTextures = 64;

struct Rgba {
    uint8_t r, g, b, a;
};

// Premultiplied vertex colour: tints a white (premultiplied) mask.
Rgba tint(Rgb8 c, float alpha) {
    // The clamp keeps the byte conversions in range when a fade runs past its ends, and the added
    // 0.5 rounds: alpha 0.5 gives 128.
    float a = std::clamp(alpha, 0.0f, 1.0f);
    return {uint8_t(c.r * a + 0.5f), uint8_t(c.g * a + 0.5f), uint8_t(c.b * a + 0.5f),
            uint8_t(255 * a + 0.5f)};
}

// Ease out with a little overshoot, for the question's pop.
float backOut(float t) {
    // Shifted to run from -1 to 0. The result starts at 0, peaks near 1.1 at about t = 0.58 and
    // settles at exactly 1.
    t = std::clamp(t, 0.0f, 1.0f) - 1;
    const float s = 1.70158f;
    return t * t * ((s + 1) * t + s) + 1;
}

// Draws `tex` (or a flat colour without one) over `rect`, given in window pixels with the origin
// top-left, in a drawable `windowH` pixels high.
void put(Renderer& r, Texture* tex, Rect rect, Rgba c, float windowH) {
    if (c.a == 0) return;
    const float l = rect.getMinX(), rt = rect.getMaxX();
    // The renderer's y grows upwards, so the rectangle is flipped: in a window 720 high, y 100 to
    // 150 becomes 620 down to 570.
    const float top = windowH - rect.getMinY(), bottom = windowH - rect.getMaxY();
    auto v = [&](float x, float y, float u, float tv) { return Vertex{x, y, c.r, c.g, c.b, c.a, u, tv}; };
    // Picture rows are uploaded top-down: v = 0 is the top.
    Quad q{v(l, bottom, 0, 1), v(rt, bottom, 1, 1), v(l, top, 0, 0), v(rt, top, 1, 0)};
    r.addQuads(tex, tex ? nullptr : ProgramCache::getInstance().positionColor(),
               BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
}

Rect centred(Vec2 c, float w, float h) { return Rect(c.x - w / 2, c.y - h / 2, w, h); }

// Design units: the 1136 x 640 frame as the picture shows it.
float unit(Rect picture) {
    // The smaller ratio keeps the layout inside the picture: 1920 x 1080 gives min(1.690, 1.6875)
    // = 1.6875. The floor keeps sizes above zero for a tiny or empty picture.
    return std::max(0.05f, std::min(picture.size.width / 1136, picture.size.height / 640));
}

Rect cardRect(Rect picture) {
    float u = unit(picture);
    return centred(Vec2(picture.getMidX(), picture.getMidY()), 600 * u, 320 * u);
}

}  // namespace

// The hooks hold a reference to the overlay, so it must outlive every copy of them. `quit` stays
// empty for the caller to fill.
DesktopHostHooks overlayHooks(DesktopOverlay& overlay) {
    DesktopHostHooks hooks;
    hooks.ask = [&overlay](const std::string& question, std::function<void(bool)> answer) {
        overlay.ask(question, std::move(answer));
    };
    hooks.notify = [&overlay](const std::string& text) { overlay.toast(text); };
    hooks.loadingIndicator = [&overlay](bool on) { overlay.setLoading(on); };
    return hooks;
}

DesktopOverlay::DesktopOverlay() {
    Engine::getInstance().getScheduler().addUpdateHook(this, 0, [this](float dt) { update(dt); });
}

// A question still up is dropped without calling its answer, since whoever asked may already be
// gone.
DesktopOverlay::~DesktopOverlay() {
    Engine::getInstance().getScheduler().removeUpdateHook(this);
    for (auto& [key, tex] : textures_)
        if (tex) tex->release();
}

void DesktopOverlay::toast(const std::string& text) {
    toast_ = text;
    toastAge_ = 0;
}

void DesktopOverlay::ask(const std::string& question, std::function<void(bool)> answer) {
    // Whoever asked first still gets an answer. This must come before the new question is stored,
    // because finish clears the same fields.
    if (answer_) finish(false);
    question_ = question;
    answer_ = std::move(answer);
    questionAge_ = 0;
    pressed_ = Button::None;
}

void DesktopOverlay::finish(bool yes) {
    log("desktop", "\"%s\" answered %s", question_.c_str(), yes ? "yes" : "no");
    // The callback is moved out and the state cleared before it runs, so it finds no question up
    // and may ask another one. A moved-from std::function has no guaranteed value, hence the
    // explicit nullptr.
    auto answer = std::move(answer_);
    answer_ = nullptr;
    question_.clear();
    pressed_ = Button::None;
    if (answer) answer(yes);
}

void DesktopOverlay::update(float dt) {
    // Clearing at the limit also keeps the fade-out term in draw above zero.
    if (!toast_.empty() && (toastAge_ += dt) >= kToastSeconds) toast_.clear();
    if (answer_) questionAge_ += dt;
    if (loading_) spin_ = std::fmod(spin_ + dt, 1.0f);
}

// In a 1136 x 640 picture at the origin the card spans 268..868 by 160..480, which puts this
// button at 588..798 by 356..444. "No" mirrors it at 338..548, leaving a gap of 40.
Rect DesktopOverlay::yesButton(Rect picture) const {
    Rect card = cardRect(picture);
    float u = unit(picture);
    return centred(Vec2(card.getMidX() + 125 * u, card.getMaxY() - 80 * u), 210 * u, 88 * u);
}

Rect DesktopOverlay::noButton(Rect picture) const {
    Rect card = cardRect(picture);
    float u = unit(picture);
    return centred(Vec2(card.getMidX() - 125 * u, card.getMaxY() - 80 * u), 210 * u, 88 * u);
}

// Tests against the picture of the last draw, at the buttons' full size even while the card is
// still popping in.
DesktopOverlay::Button DesktopOverlay::buttonAt(Vec2 px) const {
    if (yesButton(lastPicture_).containsPoint(px)) return Button::Yes;
    if (noButton(lastPicture_).containsPoint(px)) return Button::No;
    return Button::None;
}

bool DesktopOverlay::handle(const WindowInput& in) {
    const bool key = in.kind == WindowInput::KeyDown || in.kind == WindowInput::KeyUp;
    if (!answer_) {
        // The release of a key pressed while the question was up belongs to the question.
        return key && in.kind == WindowInput::KeyUp && keysDown_.erase(in.key) > 0;
    }
    switch (in.kind) {
        case WindowInput::KeyDown:
            // Remembered so that the release can be matched. If Enter closes the question while
            // another key is held, that key's release is still taken by the branch above.
            keysDown_.insert(in.key);
            break;
        case WindowInput::KeyUp:
            if (keysDown_.erase(in.key) == 0) break;  // pressed before the question came
            if (in.key == kKeyEnter)
                finish(true);
            else if (in.key == kKeyBack)
                finish(false);
            break;
        case WindowInput::MouseDown:
            pressed_ = buttonAt(in.px);
            break;
        case WindowInput::MouseMove:
            break;
        case WindowInput::MouseUp: {
            // A click counts only when press and release land on the same button; sliding off
            // before letting go cancels it.
            Button b = buttonAt(in.px);
            if (b != Button::None && b == pressed_)
                finish(b == Button::Yes);
            else
                pressed_ = Button::None;
            break;
        }
    }
    return true;
}

Texture* DesktopOverlay::text(const std::string& s, float px, Rgb8 c) {
    int size = std::max(6, int(std::lround(px)));
    // The text comes last, so slashes or commas in it cannot be confused with the size and colour.
    // The leading letter keeps texts apart from shapes.
    std::string key = "t" + std::to_string(size) + "/" + std::to_string(c.r) + "," + std::to_string(c.g) +
                      "," + std::to_string(c.b) + "/" + s;
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    Texture* t = Texture::createWithText(s, fontFile(), float(size), c);
    // A text that cannot be drawn is remembered as such: asked again every frame, it would be
    // tried (and logged) sixty times a second.
    textures_[key] = t ? retained(t) : nullptr;
    return t;
}

// A white rounded rectangle with an anti-aliased edge (feather 1) or a soft one (a shadow).
Texture* DesktopOverlay::shape(int w, int h, float radius, float feather) {
    w = std::max(w, 2);
    h = std::max(h, 2);
    std::string key = "s" + std::to_string(w) + "x" + std::to_string(h) + "/" + std::to_string(int(radius)) +
                      "/" + std::to_string(int(feather));
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    radius = std::min({radius, w / 2.0f, h / 2.0f});
    feather = std::max(feather, 1.0f);
    std::string px(size_t(w) * size_t(h) * 4, '\0');
    // The outline sits half a feather inside the bitmap, so the soft edge is not cut off. With
    // feather 10, on a straight side, a point 5 pixels in has d = 0 and alpha 0.5, and one 0.5 in
    // has d = 4.5 and alpha 0.05.
    const float inset = radius + feather / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance from the rectangle shrunk by the radius: rounded corners, straight sides.
            float dx = std::max({inset - (x + 0.5f), (x + 0.5f) - (w - inset), 0.0f});
            float dy = std::max({inset - (y + 0.5f), (y + 0.5f) - (h - inset), 0.0f});
            float d = std::sqrt(dx * dx + dy * dy) - radius;
            float a = std::clamp(0.5f - d / feather, 0.0f, 1.0f);
            size_t i = (size_t(y) * w + x) * 4;
            px[i] = px[i + 1] = px[i + 2] = char(255);
            px[i + 3] = char(std::lround(a * 255));
        }
    Texture* t = Texture::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), w, h);
    if (t) textures_[key] = retained(t);
    return t;
}

void DesktopOverlay::draw(Renderer& r, Size window, Rect picture) {
    // Sizes depend on the picture's size but not its position, so a mere move keeps the cache.
    // Textures are released only here, before this frame fetches its own; doing it inside text or
    // shape could free one still in use below.
    if (picture.size.width != lastPicture_.size.width || picture.size.height != lastPicture_.size.height ||
        textures_.size() > kMaxTextures) {
        for (auto& [key, tex] : textures_)
            if (tex) tex->release();
        textures_.clear();
    }
    lastPicture_ = picture;
    const float u = unit(picture), H = window.height;
    const Rgb8 white{255, 255, 255}, ink{74, 46, 32}, black{0, 0, 0};

    if (!toast_.empty()) {
        // The smallest term wins: at age 0.1 the fade is 0.5, and at 3.25 it is 0.5 again.
        float fade = std::min({1.0f, toastAge_ / kFadeIn, (kToastSeconds - toastAge_) / kFadeOut});
        Texture* t = text(toast_, 26 * u, white);
        if (t) {
            // Long notes (a full path) shrink to stay inside the picture.
            float tw = float(t->getPixelsWide()), th = float(t->getPixelsHigh());
            // Leaves room for the padding, so the pill is at most 90% of the picture's width. At
            // unit 1 the text gets 966 pixels; one 1200 wide is scaled by about 0.8.
            float fit = std::min(1.0f, (picture.size.width * 0.9f - 56 * u) / tw);
            tw *= fit;
            th *= fit;
            Rect pill =
                centred(Vec2(picture.getMidX(), picture.getMaxY() - 150 * u), tw + 56 * u, th + 28 * u);
            Rect shadow(pill.origin.x, pill.origin.y + 4 * u, pill.size.width, pill.size.height);
            put(r, shape(int(shadow.size.width), int(shadow.size.height), shadow.size.height / 2, 10 * u),
                shadow, tint(black, 0.25f * fade), H);
            put(r, shape(int(pill.size.width), int(pill.size.height), pill.size.height / 2, 1), pill,
                tint(Rgb8{52, 48, 72}, 0.9f * fade), H);
            put(r, t, centred(Vec2(pill.getMidX(), pill.getMidY()), tw, th), tint(white, fade), H);
        }
    }

    if (loading_) {
        Vec2 c(picture.getMidX(), picture.getMidY());
        Rect disc = centred(c, 120 * u, 120 * u);
        put(r, shape(int(disc.size.width), int(disc.size.height), disc.size.width / 2, 1), disc,
            tint(Rgb8{52, 48, 72}, 0.8f), H);
        const int dots = 8;
        Texture* dot = shape(int(14 * u), int(14 * u), 7 * u, 1);
        for (int i = 0; i < dots; ++i) {
            // Dot 0 is at the top and the rest follow clockwise. At spin_ 0.25 dot 2 leads with
            // alpha 1, dot 1 behind it has 0.9 and dot 3 has 0.3. Adding `dots` keeps fmod's
            // argument positive.
            float a = 6.2831853f * float(i) / dots;
            // The bright dot runs round once a second; the others trail it.
            float lag = std::fmod(spin_ * dots - float(i) + dots, float(dots)) / dots;
            put(r, dot, centred(Vec2(c.x + std::sin(a) * 34 * u, c.y - std::cos(a) * 34 * u), 14 * u, 14 * u),
                tint(white, 1.0f - 0.8f * lag), H);
        }
    }

    if (answer_) {
        float fade = std::min(1.0f, questionAge_ / kPopIn);
        // Grows from 0.6 to a peak of about 1.04, then settles at 1.
        float pop = 0.6f + 0.4f * backOut(questionAge_ / kPopIn);
        // Covers the whole window, including any bars around the picture.
        put(r, nullptr, Rect(0, 0, window.width, window.height), tint(black, 0.45f * fade), H);
        const Rect card = cardRect(picture);
        // Every part is laid out at full size and drawn scaled about the card's centre: the pop.
        auto part = [&](Rect rc, float radius, float feather, Rgb8 colour, float alpha) {
            Vec2 c(card.getMidX(), card.getMidY());
            Rect at(c.x + (rc.origin.x - c.x) * pop, c.y + (rc.origin.y - c.y) * pop, rc.size.width * pop,
                    rc.size.height * pop);
            // The shape is requested at its unscaled size, so its cache key stays the same through
            // the pop instead of making a new texture each frame.
            put(r, shape(int(rc.size.width), int(rc.size.height), radius, feather), at,
                tint(colour, alpha * fade), H);
        };
        auto label = [&](const std::string& s, float px, Rgb8 colour, Vec2 centre, float maxWidth) {
            Texture* t = text(s, px, colour);
            if (!t) return;
            float fit = std::min(1.0f, maxWidth / float(t->getPixelsWide())) * pop;
            Vec2 c(card.getMidX() + (centre.x - card.getMidX()) * pop,
                   card.getMidY() + (centre.y - card.getMidY()) * pop);
            // The colour is already in the text's texture, so the tint is white and carries only
            // the fade.
            put(r, t, centred(c, float(t->getPixelsWide()) * fit, float(t->getPixelsHigh()) * fit),
                tint(white, fade), H);
        };
        auto shifted = [](Rect rc, float dy) {
            return Rect(rc.origin.x, rc.origin.y + dy, rc.size.width, rc.size.height);
        };
        auto inset = [](Rect rc, float d) {
            return Rect(rc.origin.x + d, rc.origin.y + d, rc.size.width - 2 * d, rc.size.height - 2 * d);
        };
        auto darker = [](Rgb8 c, float k) {
            return Rgb8{uint8_t(c.r * k), uint8_t(c.g * k), uint8_t(c.b * k)};
        };

        // Painted back to front: shadow, coloured border, then the cream face inset by 8 units,
        // which leaves the border visible.
        part(shifted(card, 8 * u), 44 * u, 18 * u, black, 0.3f);
        part(card, 40 * u, 1, Rgb8{255, 199, 64}, 1);
        part(inset(card, 8 * u), 33 * u, 1, Rgb8{255, 250, 236}, 1);
        label(question_, 34 * u, ink, Vec2(card.getMidX(), card.getMinY() + 105 * u),
              card.size.width * 0.86f);
        struct Choice {
            Rect at;
            const char* label;
            Rgb8 colour;
            Button id;
        };
        // Uses the same rectangles as buttonAt, so what is drawn is what can be clicked once the
        // pop is over.
        const Choice choices[] = {{noButton(picture), "No", Rgb8{76, 175, 80}, Button::No},
                                  {yesButton(picture), "Yes", Rgb8{244, 120, 54}, Button::Yes}};
        for (const Choice& ch : choices) {
            // A pill on a darker lip; pressed, it sinks onto the lip.
            const bool down = pressed_ == ch.id;
            const float radius = ch.at.size.height / 2;
            Rect face = down ? shifted(ch.at, 5 * u) : ch.at;
            // The lip is 6 units down and a pressed face 5, so 1 unit of lip still shows.
            part(shifted(ch.at, 6 * u), radius, 1, darker(ch.colour, 0.7f), 1);
            part(face, radius, 1, down ? darker(ch.colour, 0.85f) : ch.colour, 1);
            label(ch.label, 38 * u, white, Vec2(face.getMidX(), face.getMidY()), face.size.width * 0.8f);
        }
    }
}
