// What the phone's own user interface shows over the game, drawn in the window instead: a toast
// that fades by itself, a loading spinner and a yes/no question. Nothing here stops the game: it
// keeps running and drawing underneath, on game time (the engine's clock).
//   toast      never takes a touch or a key: the game gets them all
//   question   takes every touch and key while it is up; Enter or a click on "Yes" is yes,
//              Escape/Backspace or "No" is no
#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/base/types.h"
#include "engine/platform/sdl_view.h"
#include "host/desktop/desktop_host.h"

namespace twig {
class Renderer;
class Texture;
}  // namespace twig

class DesktopOverlay {
public:
    static constexpr float kToastSeconds = 3.5f;

    DesktopOverlay();
    ~DesktopOverlay();
    DesktopOverlay(const DesktopOverlay&) = delete;
    DesktopOverlay& operator=(const DesktopOverlay&) = delete;

    // Shows a note for kToastSeconds; a new one replaces the one up.
    void toast(const std::string& text);
    void setLoading(bool on) { loading_ = on; }
    // Asks a yes/no question; the answer comes once, on the game thread. A question already up
    // is answered no first.
    void ask(const std::string& question, std::function<void(bool yes)> answer);

    bool toastShown() const { return !toast_.empty(); }
    const std::string& toastText() const { return toast_; }
    bool questionShown() const { return static_cast<bool>(answer_); }
    bool loadingShown() const { return loading_; }

    // Window input, in window pixels; true when the overlay took it.
    bool handle(const twig::WindowInput& in);
    // Draws over the game: `picture` is where the game's screen is shown, in window pixels
    // (origin top-left), inside a drawable of `window` pixels.
    void draw(twig::Renderer& r, twig::Size window, twig::Rect picture);

    // Where the question's buttons are for that picture (window pixels, origin top-left).
    twig::Rect yesButton(twig::Rect picture) const;
    twig::Rect noButton(twig::Rect picture) const;

private:
    enum class Button { None, Yes, No };
    void update(float dt);
    void finish(bool yes);
    Button buttonAt(twig::Vec2 px) const;
    twig::Texture* text(const std::string& s, float px, twig::Rgb8 colour);
    twig::Texture* shape(int w, int h, float radius, float feather);

    std::string toast_;
    float toastAge_ = 0;
    bool loading_ = false;
    float spin_ = 0;
    std::string question_;
    std::function<void(bool)> answer_;
    float questionAge_ = 0;
    Button pressed_ = Button::None;
    std::set<int> keysDown_;  // pressed while the question was up: their release is ours too
    twig::Rect lastPicture_;
    std::map<std::string, twig::Texture*> textures_;
};

// The host's hooks answered by this overlay: the question, the notes and the loading spinner
// (quit belongs to the program).
DesktopHostHooks overlayHooks(DesktopOverlay& overlay);
