/*
 * Puts the simulated ads into the desktop window and takes them out again. Installing swaps the
 * host bridge for a DesktopAds that forwards to the old one, and chains the window's input and
 * present hooks in front of the earlier ones. Each input event then goes to handle(), which
 * decides whether an ad keeps it, and each presented frame goes to draw(), which paints the
 * current screen() state over the picture. The two work out the banner strip and close button from
 * the same picture rectangle, so what is drawn and what can be clicked must be changed together.
 */
#include "host/desktop/desktop_ads.h"

#include <algorithm>
#include <functional>

#include "ads/ad_network.h"
#include "app/base/layout.h"
#include "engine/base/log.h"
#include "engine/platform/platform_view.h"
#include "engine/platform/sdl_view.h"
#include "engine/scene/label.h"
#include "engine/scene/scene.h"
#include "host/desktop/options.h"

using namespace twig;

namespace {

const char* const kFont = "GILUBLN.TTF";  // the game's own rounded label face

// The edges count as inside.
bool inside(Rect r, Vec2 p) {
    return p.x >= r.getMinX() && p.x <= r.getMaxX() && p.y >= r.getMinY() && p.y <= r.getMaxY();
}

// Set between install and uninstall, null otherwise. The three below keep what was in place
// before, for passing things on and for putting it back.
DesktopAds* g_ads = nullptr;
HostBridge* g_wrapped = nullptr;
std::function<bool(const WindowInput&)> g_windowFilter;
std::function<void(Renderer&, Size)> g_windowPresent;

}  // namespace

// A window means somebody can press close; without one the base class closes an advert itself when
// its countdown ends.
DesktopAds::DesktopAds(HostBridge* host, std::map<std::string, AdFill> fill, bool withWindow)
    : SimulatedNetworks(host, std::move(fill), withWindow, "desktop-ads") {}

DesktopAds::~DesktopAds() { safeRelease(view_); }

// ---- the window

namespace {
// Window pixels (origin top-left) to the renderer's (origin bottom-left).
Vec2 toGL(Vec2 p, float windowH) { return {p.x, windowH - p.y}; }

Node* colourBox(Rect r, Rgba8 c, float windowH) {
    auto* box = SolidLayer::create(c);
    box->setContentSize(r.size);
    // The lower left corner places the box. With y pointing down that corner is the rectangle's
    // maximum y: a bottom edge at 700 in a window 720 high becomes 20.
    box->setPosition(toGL(Vec2(r.getMinX(), r.getMaxY()), windowH));
    return box;
}

Node* text(const std::string& s, float px, Vec2 centre, Rgb8 colour, float windowH) {
    // Never smaller than 8 pixels, so text in a tiny window can still be rendered.
    auto* l = Label::createWithTTF(s, kFont, std::max(8.0f, px));
    l->setTextColor(colour);
    l->setPosition(toGL(centre, windowH));
    return l;
}
}  // namespace

Rect DesktopAds::closeButton(Rect picture) const {
    // One unit is 1/640 of the picture's height, so the layout scales with it. At 960 high u is
    // 1.5 and the button measures 189 by 84 pixels.
    float u = picture.size.height / 640;
    return Rect(picture.getMaxX() - 150 * u, picture.getMinY() + 24 * u, 126 * u, 56 * u);
}

bool DesktopAds::handle(const WindowInput& in, Rect picture) {
    if (cardShown()) {
        // No test for the countdown is needed, since closeCard() refuses while the card cannot
        // close.
        if (in.kind == WindowInput::MouseUp && inside(closeButton(picture), in.px)) closeCard();
        if (in.kind == WindowInput::KeyDown || in.kind == WindowInput::KeyUp) {
            if (in.key == kKeyBack || in.key == kKeyEnter) takeKey(in.kind == WindowInput::KeyDown);
        }
        return true;  // nothing reaches the game behind a full-screen ad
    }
    const AdScreen s = screen();
    if (s.bannerNetwork.empty()) return false;
    float h = s.bannerShare * picture.size.height;
    // The strip lies along the bottom edge of the picture, not of the window, and must match the
    // one in draw(). A share of 0.09 in a picture 720 high gives 64.8 pixels.
    Rect strip(picture.getMinX(), picture.getMaxY() - h, picture.size.width, h);
    if (in.kind == WindowInput::MouseDown && inside(strip, in.px)) {
        bannerTapped();
        return true;
    }
    // Other mouse events over the strip are kept from the game too, but just the press counts as a
    // tap. Keys go through, as a banner does not stop play.
    return in.kind != WindowInput::KeyDown && in.kind != WindowInput::KeyUp && inside(strip, in.px);
}

void DesktopAds::draw(Renderer& r, Size window, Rect picture) {
    const float H = window.height, u = picture.size.height / 640;
    const AdScreen s = screen();
    // The window size and the picture's corner are part of the key because the nodes are built at
    // fixed window pixels.
    std::string key = std::to_string(int(window.width)) + "x" + std::to_string(int(H)) + "/" +
                      std::to_string(int(picture.getMinX())) + "," + std::to_string(int(picture.getMinY())) +
                      "/" + s.key();
    if (key != viewKey_) {
        // Rebuilt only when something visible changed (a second of the countdown at most).
        viewKey_ = key;
        safeRelease(view_);
        // The reference taken here keeps the tree alive between frames; the next rebuild or the
        // destructor gives it back.
        view_ = retained(Node::create());
        const Rgb8 white{255, 255, 255}, ink{52, 48, 72};
        if (!s.bannerNetwork.empty()) {
            float h = s.bannerShare * picture.size.height;
            Rect strip(picture.getMinX(), picture.getMaxY() - h, picture.size.width, h);
            view_->addChild(colourBox(strip, s.bannerColour, H));
            view_->addChild(text(s.bannerText, h * 0.42f, Vec2(strip.getMidX(), strip.getMidY()), white, H));
        }
        if (s.card) {
            // Added after the banner, so the card covers it. The panel, its texts and the button
            // follow in the order they must lie on top of each other.
            view_->addChild(colourBox(picture, s.cardColour, H));
            Rect panel(picture.getMidX() - 360 * u, picture.getMidY() - 170 * u, 720 * u, 340 * u);
            view_->addChild(colourBox(panel, Rgba8{255, 255, 255, 255}, H));
            view_->addChild(
                text(s.cardTitle, 44 * u, Vec2(panel.getMidX(), panel.getMinY() + 90 * u), ink, H));
            view_->addChild(
                text(s.cardLine, 32 * u, Vec2(panel.getMidX(), panel.getMinY() + 200 * u), ink, H));
            // The text is empty until the card can close, so no button appears before it would
            // work.
            if (!s.button.empty()) {
                Rect b = closeButton(picture);
                view_->addChild(colourBox(b, Rgba8{255, 255, 255, 235}, H));
                view_->addChild(text(s.button, 28 * u, Vec2(b.getMidX(), b.getMidY()), ink, H));
            }
        }
    }
    // Runs each frame, rebuilt or not. view_ is set by then, because viewKey_ starts empty and the
    // key built above never is.
    view_->visit(r, AffineTransform(), 255);
}

// ---- wiring into the program

void installDesktopAds(const DesktopOptions& opt, WindowView* window) {
    AdServerOptions server;
    // An empty option keeps the default address. These settings apply whether or not simulated ads
    // are wanted, so they come before the early return.
    if (!opt.adServer.empty()) server.baseUrl = opt.adServer;
    server.extraCaFile = opt.adCa;
    server.offline = opt.offline;
    setAdServerOptions(server);
    // Without --ad-fill or --demo-ads the game runs as on a device whose networks have nothing to
    // show: no plug-ins, so no test adverts for a child to meet.
    if (!simulatedAdsWanted(opt)) return;

    std::map<std::string, AdFill> fill;
    std::string error;
    // A bad setting is logged and does not stop the program. Networks left without an entry load
    // after the default wait.
    if (!parseAdFill(opt.adFill, fill, error)) twig::log("desktop-ads", "%s", error.c_str());
    // Read before setHostBridge() replaces it, since the ads forward to it and uninstall puts it
    // back.
    g_wrapped = hostBridge();
    g_ads = new DesktopAds(g_wrapped, fill, window != nullptr);
    setHostBridge(g_ads);
    if (!window) return;
    g_windowFilter = window->inputFilter;
    window->inputFilter = [window](const WindowInput& in) {
        // The picture's rectangle is asked for on each event, so clicks still land correctly after
        // it moves or is resized.
        if (g_ads && g_ads->handle(in, window->getShownScreen())) return true;
        return g_windowFilter && g_windowFilter(in);
    };
    g_windowPresent = window->onPresent;
    window->onPresent = [window](Renderer& r, Size drawable) {
        if (g_ads) g_ads->draw(r, drawable, window->getShownScreen());
        if (g_windowPresent) g_windowPresent(r, drawable);  // the host's own notes stay on top
    };
}

// Does nothing when no ads are installed. Pass the window given at install, or its hooks are not
// put back.
void uninstallDesktopAds(WindowView* window) {
    if (!g_ads) return;
    if (window) {
        window->inputFilter = std::move(g_windowFilter);
        window->onPresent = std::move(g_windowPresent);
    }
    // A moved-from std::function has an unspecified value, so both are cleared explicitly.
    g_windowFilter = nullptr;
    g_windowPresent = nullptr;
    // The old bridge goes back before the delete, so the program is never left pointing at a
    // destroyed one. The base destructor then withdraws the plug-ins and the message handler.
    setHostBridge(g_wrapped);
    delete g_ads;
    g_ads = nullptr;
}

DesktopAds* desktopAds() { return g_ads; }
