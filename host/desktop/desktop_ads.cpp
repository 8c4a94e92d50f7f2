#include "host/desktop/desktop_ads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

#include "ads/ad_network.h"
#include "app/base/layout.h"
#include "app/native_entry.h"
#include "engine/base/log.h"
#include "engine/platform/message_box.h"
#include "engine/platform/platform_view.h"
#include "engine/platform/sdl_view.h"
#include "engine/scene/engine.h"
#include "engine/scene/label.h"
#include "engine/scene/scene.h"
#include "host/desktop/options.h"

using namespace twig;

namespace {

const char* const kTag = "desktop-ads";
const char* const kNetworks[] = {"admob", "unity", "applovin", "startapp", "kidoz"};
const char* const kFont = "GILUBLN.TTF";  // the game's own rounded label face

// Each network has a colour of its own, so a tester sees at a glance who delivered.
Rgba8 networkColour(const std::string& network) {
    if (network == "admob") return {66, 133, 244, 255};
    if (network == "unity") return {34, 34, 34, 255};
    if (network == "applovin") return {18, 150, 219, 255};
    if (network == "startapp") return {255, 111, 0, 255};
    if (network == "kidoz") return {124, 77, 255, 255};
    return {90, 90, 90, 255};
}

std::string displayName(const std::string& network) {
    if (network == "admob") return "AdMob";
    if (network == "unity") return "Unity Ads";
    if (network == "applovin") return "AppLovin";
    if (network == "startapp") return "StartApp";
    if (network == "kidoz") return "Kidoz";
    return network;
}

bool inside(Rect r, Vec2 p) {
    return p.x >= r.getMinX() && p.x <= r.getMaxX() && p.y >= r.getMinY() && p.y <= r.getMaxY();
}

DesktopAds* g_ads = nullptr;
HostBridge* g_wrapped = nullptr;
std::function<bool(const WindowInput&)> g_windowFilter;
std::function<void(Renderer&, Size)> g_windowPresent;

}  // namespace

bool parseAdFill(const std::string& text, std::map<std::string, AdFill>& out, std::string& error) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(at, end - at);
        at = end + 1;
        size_t eq = item.find('=');
        std::string network = item.substr(0, eq);
        if (eq == std::string::npos ||
            std::find(std::begin(kNetworks), std::end(kNetworks), network) == std::end(kNetworks)) {
            error = "--ad-fill: \"" + item +
                    "\" is not NETWORK=load|fail|silent[:SECONDS] (networks: admob, unity, "
                    "applovin, startapp, kidoz)";
            return false;
        }
        std::string how = item.substr(eq + 1), secs;
        if (size_t colon = how.find(':'); colon != std::string::npos) {
            secs = how.substr(colon + 1);
            how = how.substr(0, colon);
        }
        AdFill f;
        if (how == "load")
            f.outcome = AdFill::Loads;
        else if (how == "fail")
            f.outcome = AdFill::Fails;
        else if (how == "silent")
            f.outcome = AdFill::Silent;
        else {
            error = "--ad-fill: " + network + " takes load, fail or silent, not \"" + how + "\"";
            return false;
        }
        if (!secs.empty()) {
            char* stop = nullptr;
            double s = std::strtod(secs.c_str(), &stop);
            if (*stop || !(s >= 0 && s <= 600)) {
                error =
                    "--ad-fill: the wait of " + network + " is seconds from 0 to 600, not \"" + secs + "\"";
                return false;
            }
            f.seconds = float(s);
        }
        out[network] = f;
    }
    return true;
}

// ---- what a card is

struct DesktopAds::Card {
    std::string network, title, text;
    float age = 0;
    float countdown = kCardSeconds;  // 0: no countdown (a message)
    bool closableEarly = false;      // a rewarded video may be left before its end
    bool paid = false;
    std::function<void()> onFinished;  // the countdown ran out
    std::function<void()> onClose;     // the card went away

    bool counting() const { return countdown > 0 && age < countdown; }
    bool closable() const { return closableEarly || !counting(); }
};

// ---- the two plug-ins

class DesktopAds::SimAdmob : public AdmobPlugin {
public:
    explicit SimAdmob(DesktopAds& ads) : ads_(ads) {}
    void setAudience(const AdAudience& a) override { ads_.setAudience(a); }
    void setListener(AdmobListener* l) override { listener_ = l; }
    void cache(const std::string& name) override {
        if (loaded_.count(name) || loading_.count(name)) return;
        loading_.insert(name);
        ads_.after("admob", [this, name](bool loads) {
            loading_.erase(name);
            if (loads) loaded_.insert(name);
            if (!listener_) return;
            if (loads)
                listener_->adViewDidReceiveAd(name);
            else
                listener_->adViewDidFailToReceiveAdWithError(name, "no fill (simulated)");
        });
    }
    bool available(const std::string& name) override { return loaded_.count(name) > 0; }
    void show(const std::string& name) override {
        if (!available(name)) return;
        if (name == "home") {
            ads_.showBanner("admob");
            return;
        }
        loaded_.erase(name);
        auto card = std::make_unique<Card>();
        card->network = "admob";
        bool rewarded = name == "rewarded";
        card->title = rewarded ? "AdMob rewarded video" : "AdMob interstitial";
        card->closableEarly = rewarded;
        if (rewarded)
            card->onFinished = [this, name] {
                if (listener_) listener_->reward(name, "coins", 1);
            };
        card->onClose = [this, name] {
            if (listener_) {
                listener_->adViewWillDismissScreen(name);
                listener_->adViewDidDismissScreen(name);
            }
            cache(name);  // the plug-in fetches the next one itself
        };
        if (listener_) listener_->adViewWillPresentScreen(name);
        ads_.openCard(std::move(card));
    }
    void hide(const std::string& name) override {
        if (name == "home") ads_.hideBanner("admob");
    }
    float bannerHeightPx(const std::string&) override { return ads_.bannerHeightPx(); }

private:
    DesktopAds& ads_;
    AdmobListener* listener_ = nullptr;
    std::set<std::string> loaded_, loading_;
};

class DesktopAds::SimUnity : public UnityAdsPlugin {
public:
    explicit SimUnity(DesktopAds& ads) : ads_(ads) {}
    void setAudience(const AdAudience& a) override { ads_.setAudience(a); }
    void init(const std::string&) override {
        for (const char* p : {PW_UNITY_INTERSTITIAL_PLACEMENT, PW_UNITY_REWARDED_PLACEMENT}) prepare(p);
    }
    void setListener(UnityAdsListener* l) override { listener_ = l; }
    bool isReady(const std::string& placement) override { return ready_.count(placement) > 0; }
    void show(const std::string& placement) override {
        if (!isReady(placement)) return;
        ready_.erase(placement);
        auto card = std::make_unique<Card>();
        card->network = "unity";
        bool rewarded = placement == PW_UNITY_REWARDED_PLACEMENT;
        card->title = rewarded ? "Unity Ads rewarded video" : "Unity Ads video";
        card->closableEarly = true;  // Unity videos have a skip button
        Card* c = card.get();
        card->onClose = [this, placement, c] {
            if (listener_)
                listener_->unityAdsDidFinish(
                    placement, c->counting() ? UnityAdsFinishState::Skipped : UnityAdsFinishState::Completed);
            prepare(placement);
        };
        if (listener_) listener_->unityAdsDidStart(placement);
        ads_.openCard(std::move(card));
    }

private:
    void prepare(const std::string& placement) {
        ads_.after("unity", [this, placement](bool loads) {
            if (!loads) return;
            ready_.insert(placement);
            if (listener_) listener_->unityAdsReady(placement);
        });
    }
    DesktopAds& ads_;
    UnityAdsListener* listener_ = nullptr;
    std::set<std::string> ready_;
};

// ---- the simulation

DesktopAds::DesktopAds(HostBridge* host, std::map<std::string, AdFill> fill, bool withWindow)
    : host_(host), fill_(std::move(fill)), withWindow_(withWindow) {
    admob_ = std::make_unique<SimAdmob>(*this);
    unity_ = std::make_unique<SimUnity>(*this);
    setAdmobPlugin(admob_.get());
    setUnityAdsPlugin(unity_.get());
    Engine::getInstance().getScheduler().addUpdateHook(this, 100, [this](float dt) { update(dt); });
    setMessageBoxHandler(
        [this](const std::string& message, const std::string& title) { showMessage(title, message); });
}

DesktopAds::~DesktopAds() {
    Engine::getInstance().getScheduler().removeUpdateHook(this);
    setMessageBoxHandler(nullptr);
    setAdmobPlugin(nullptr);
    setUnityAdsPlugin(nullptr);
    safeRelease(view_);
}

void DesktopAds::after(const std::string& network, std::function<void(bool)> answer) {
    AdFill f = fill_.count(network) ? fill_[network] : AdFill{};
    if (f.outcome == AdFill::Silent) return;
    bool loads = f.outcome == AdFill::Loads;
    pending_.push_back({f.seconds, [answer = std::move(answer), loads] { answer(loads); }});
}

void DesktopAds::update(float dt) {
    // Answers due now; an answer may ask for more, which waits for the next frame.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        it->left -= dt;
        if (it->left <= 0) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) p.fn();
    if (!card_) return;
    bool wasCounting = card_->counting();
    card_->age += dt;
    if (wasCounting && !card_->counting() && !card_->paid) {
        card_->paid = true;
        if (card_->onFinished) card_->onFinished();
        if (!withWindow_) closeCard();  // nobody to press close
    }
}

void DesktopAds::openCard(std::unique_ptr<Card> card) {
    if (card_) {
        twig::log(kTag, "%s asked to show while %s is up; refused", card->title.c_str(),
                  card_->title.c_str());
        return;
    }
    twig::log(kTag, "%s shown", card->title.c_str());
    card_ = std::move(card);
    native_entry::volumeOff();
}

bool DesktopAds::closeCard() {
    if (!card_ || !card_->closable()) return false;
    std::unique_ptr<Card> closing = std::move(card_);
    twig::log(kTag, "%s closed", closing->title.c_str());
    if (closing->onClose) closing->onClose();
    native_entry::volumeOn();
    return true;
}

std::string DesktopAds::cardTitle() const { return card_ ? card_->title : std::string(); }
bool DesktopAds::cardClosable() const { return card_ && card_->closable(); }

void DesktopAds::showMessage(const std::string& title, const std::string& message) {
    auto card = std::make_unique<Card>();
    card->title = title;
    card->text = message;
    card->countdown = 0;
    if (card_) return;
    card_ = std::move(card);  // a note, not an ad: the sound stays as it is
}

float DesktopAds::bannerHeightPx() const { return std::round(CurscreenSize.height * kBannerShare); }

std::vector<std::string> DesktopAds::bannersShown() const {
    std::vector<std::string> out;
    for (auto& b : banners_) out.push_back(b.network);
    return out;
}

namespace {

std::string audienceWords(const AdAudience& a) {
    if (!a.childDirected && !a.underAgeOfConsent) return "";
    return a.childDirected && a.underAgeOfConsent ? "child-directed, under age"
           : a.childDirected                      ? "child-directed"
                                                  : "under age";
}

}  // namespace

void DesktopAds::setAudience(const AdAudience& audience) {
    audience_ = audience;
    std::string words = audienceWords(audience);
    twig::log(kTag, "ad requests: %s", words.empty() ? "for a general audience" : words.c_str());
}

void DesktopAds::showBanner(const std::string& network) {
    hideBanner(network);
    banners_.push_back({network});
    twig::log(kTag, "%s banner shown", displayName(network).c_str());
}

void DesktopAds::hideBanner(const std::string& network) {
    banners_.erase(std::remove_if(banners_.begin(), banners_.end(),
                                  [&](const Banner& b) { return b.network == network; }),
                   banners_.end());
}

// The host's networks answer through the natives, as the phone's host activity does.
void DesktopAds::hostBannerLoad(const std::string& network) {
    after(network, [this, network](bool loads) {
        if (!loads) {
            native_entry::failedToLoadBanner();
            return;
        }
        showBanner(network);
        native_entry::resetviewscale(bannerHeightPx());
    });
}

bool DesktopAds::hostFullScreen(bool rewarded) {
    AdFill f = fill_.count("applovin") ? fill_["applovin"] : AdFill{};
    if (f.outcome != AdFill::Loads || card_) return false;
    auto card = std::make_unique<Card>();
    card->network = "applovin";
    card->title = rewarded ? "AppLovin rewarded video" : "AppLovin interstitial";
    card->closableEarly = rewarded;
    if (rewarded) card->onFinished = [] { native_entry::rewardAdSuccessCallback(); };
    // Both report their close: a rewarded video left early has earned nothing.
    card->onClose = [] { native_entry::whenCloseFullAd(); };
    openCard(std::move(card));
    return true;
}

bool DesktopAds::callStaticVoid(const char* method, const char* signature, const char* arg) {
    const std::string m = method ? method : "";
    const std::pair<const char*, const char*> loads[] = {
        {"appLovinBannerLoad", "applovin"}, {"startAppBannerLoad", "startapp"}, {"KidozBannerLoad", "kidoz"}};
    const std::pair<const char*, const char*> unloads[] = {{"appLovinBannerUnLoad", "applovin"},
                                                           {"startAppBannerUnLoad", "startapp"},
                                                           {"KidozBannerUnLoad", "kidoz"}};
    for (auto& [name, network] : loads)
        if (m == name) {
            hostBannerLoad(network);
            return true;
        }
    for (auto& [name, network] : unloads)
        if (m == name) {
            hideBanner(network);
            return true;
        }
    return host_ && host_->callStaticVoid(method, signature, arg);
}

std::optional<bool> DesktopAds::callStaticBool(const char* method, const char* signature) {
    const std::string m = method ? method : "";
    if (m == "showApplovinFullAd") return hostFullScreen(false);
    if (m == "showApplovinRewardAd") return hostFullScreen(true);
    return host_ ? host_->callStaticBool(method, signature) : std::nullopt;
}

bool DesktopAds::openURL(const std::string& url) { return host_ && host_->openURL(url); }

// ---- the window

namespace {
// Window pixels (origin top-left) to the renderer's (origin bottom-left).
Vec2 toGL(Vec2 p, float windowH) { return {p.x, windowH - p.y}; }

Node* colourBox(Rect r, Rgba8 c, float windowH) {
    auto* box = SolidLayer::create(c);
    box->setContentSize(r.size);
    box->setPosition(toGL(Vec2(r.getMinX(), r.getMaxY()), windowH));
    return box;
}

Node* text(const std::string& s, float px, Vec2 centre, Rgb8 colour, float windowH) {
    auto* l = Label::createWithTTF(s, kFont, std::max(8.0f, px));
    l->setTextColor(colour);
    l->setPosition(toGL(centre, windowH));
    return l;
}
}  // namespace

Rect DesktopAds::closeButton(Rect picture) const {
    float u = picture.size.height / 640;
    return Rect(picture.getMaxX() - 150 * u, picture.getMinY() + 24 * u, 126 * u, 56 * u);
}

bool DesktopAds::handle(const WindowInput& in, Rect picture) {
    if (card_) {
        if (in.kind == WindowInput::MouseUp && inside(closeButton(picture), in.px)) closeCard();
        if ((in.kind == WindowInput::KeyUp && (in.key == kKeyBack || in.key == kKeyEnter))) closeCard();
        return true;  // nothing reaches the game behind a full-screen ad
    }
    if (banners_.empty()) return false;
    float h = bannerHeightPx() * picture.size.height / std::max(1.0f, CurscreenSize.height);
    Rect strip(picture.getMinX(), picture.getMaxY() - h, picture.size.width, h);
    if (in.kind == WindowInput::MouseDown && inside(strip, in.px)) {
        twig::log(kTag, "%s banner tapped", displayName(banners_.back().network).c_str());
        return true;
    }
    return in.kind != WindowInput::KeyDown && in.kind != WindowInput::KeyUp && inside(strip, in.px);
}

void DesktopAds::draw(Renderer& r, Size window, Rect picture) {
    const float H = window.height, u = picture.size.height / 640;
    int secondsLeft = card_ && card_->counting() ? int(std::ceil(card_->countdown - card_->age)) : 0;
    std::string key = std::to_string(int(window.width)) + "x" + std::to_string(int(H)) + "/" +
                      std::to_string(int(picture.getMinX())) + "," + std::to_string(int(picture.getMinY())) +
                      "/";
    for (auto& b : banners_) key += b.network + ";";
    if (card_) key += card_->title + "/" + std::to_string(secondsLeft) + (card_->closable() ? "c" : "");
    if (key != viewKey_) {
        // Rebuilt only when something visible changed (a second of the countdown at most).
        viewKey_ = key;
        safeRelease(view_);
        view_ = retained(Node::create());
        const Rgb8 white{255, 255, 255}, ink{52, 48, 72};
        if (!banners_.empty()) {
            const std::string& network = banners_.back().network;
            float h = bannerHeightPx() * picture.size.height / std::max(1.0f, CurscreenSize.height);
            Rect strip(picture.getMinX(), picture.getMaxY() - h, picture.size.width, h);
            view_->addChild(colourBox(strip, networkColour(network), H));
            std::string tag = audienceWords(audience_);
            view_->addChild(
                text(displayName(network) + " test banner" + (tag.empty() ? "" : " (" + tag + ")"), h * 0.42f,
                     Vec2(strip.getMidX(), strip.getMidY()), white, H));
        }
        if (card_) {
            Rgba8 back = card_->network.empty() ? Rgba8{0, 0, 0, 150} : networkColour(card_->network);
            view_->addChild(colourBox(picture, back, H));
            Rect panel(picture.getMidX() - 360 * u, picture.getMidY() - 170 * u, 720 * u, 340 * u);
            view_->addChild(colourBox(panel, Rgba8{255, 255, 255, 255}, H));
            view_->addChild(
                text(card_->title, 44 * u, Vec2(panel.getMidX(), panel.getMinY() + 90 * u), ink, H));
            std::string line = card_->text;
            if (line.empty()) {
                std::string tag = audienceWords(audience_);
                line = secondsLeft > 0 ? "A " + (tag.empty() ? "" : tag + " ") +
                                             "test advert: " + std::to_string(secondsLeft) + " s"
                                       : "The advert is over";
            }
            view_->addChild(text(line, 32 * u, Vec2(panel.getMidX(), panel.getMinY() + 200 * u), ink, H));
            if (card_->closable()) {
                Rect b = closeButton(picture);
                view_->addChild(colourBox(b, Rgba8{255, 255, 255, 235}, H));
                view_->addChild(text(card_->countdown > 0 ? "Close" : "OK", 28 * u,
                                     Vec2(b.getMidX(), b.getMidY()), ink, H));
            }
        }
    }
    view_->visit(r, AffineTransform(), 255);
}

// ---- wiring into the program

void installDesktopAds(const DesktopOptions& opt, WindowView* window) {
    AdServerOptions server;
    if (!opt.adServer.empty()) server.baseUrl = opt.adServer;
    server.extraCaFile = opt.adCa;
    server.offline = opt.offline;
    setAdServerOptions(server);
    // Without --ad-fill or --demo-ads the game runs as on a device whose networks have nothing to
    // show: no plug-ins, so no test adverts for a child to meet.
    if (!simulatedAdsWanted(opt)) return;

    std::map<std::string, AdFill> fill;
    std::string error;
    if (!parseAdFill(opt.adFill, fill, error)) twig::log(kTag, "%s", error.c_str());
    g_wrapped = hostBridge();
    g_ads = new DesktopAds(g_wrapped, fill, window != nullptr);
    setHostBridge(g_ads);
    if (!window) return;
    g_windowFilter = window->inputFilter;
    window->inputFilter = [window](const WindowInput& in) {
        if (g_ads && g_ads->handle(in, window->getShownScreen())) return true;
        return g_windowFilter && g_windowFilter(in);
    };
    g_windowPresent = window->onPresent;
    window->onPresent = [window](Renderer& r, Size drawable) {
        if (g_ads) g_ads->draw(r, drawable, window->getShownScreen());
        if (g_windowPresent) g_windowPresent(r, drawable);  // the host's own notes stay on top
    };
}

void uninstallDesktopAds(WindowView* window) {
    if (!g_ads) return;
    if (window) {
        window->inputFilter = std::move(g_windowFilter);
        window->onPresent = std::move(g_windowPresent);
    }
    g_windowFilter = nullptr;
    g_windowPresent = nullptr;
    setHostBridge(g_wrapped);
    delete g_ads;
    g_ads = nullptr;
}

DesktopAds* desktopAds() { return g_ads; }
