/*
 * Runs pretend advertising on the game's own clock, so that ad flows can be tried without a real
 * network. A request from either plug-in, or a banner load through the host bridge, goes to
 * after(), which queues the configured answer in pending_; update() counts it down each frame and
 * then runs it. An answer marks an ad as ready or puts up a banner, and showing a ready
 * full-screen ad hands a Card to openCard(). The single card_ slot is shared by both plug-ins, the
 * host's full-screen ads and message boxes, so whoever comes second is turned away. update() also
 * ages the card, closeCard() runs its close callback, and screen() turns the state into plain
 * values to draw.
 */
#include "host/common/simulated_networks.h"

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
#include "engine/scene/engine.h"

using namespace twig;

namespace {

// The names parseAdFill() accepts, which are also the keys of the fill map and the names stored in
// banners and cards. A network added here also needs its colour, its display name and a mention in
// the parser's error text.
const char* const kNetworks[] = {"admob", "unity", "applovin", "startapp", "kidoz"};

// Each network has a colour of its own, so a tester sees at a glance who delivered.
Rgba8 networkColour(const std::string& network) {
    if (network == "admob") return {66, 133, 244, 255};
    if (network == "unity") return {34, 34, 34, 255};
    if (network == "applovin") return {18, 150, 219, 255};
    if (network == "startapp") return {255, 111, 0, 255};
    if (network == "kidoz") return {124, 77, 255, 255};
    // Grey for a name with no colour of its own, so a banner or card can still be drawn.
    return {90, 90, 90, 255};
}

std::string displayName(const std::string& network) {
    if (network == "admob") return "AdMob";
    if (network == "unity") return "Unity Ads";
    if (network == "applovin") return "AppLovin";
    if (network == "startapp") return "StartApp";
    if (network == "kidoz") return "Kidoz";
    // An unknown name is shown as it stands.
    return network;
}

// Returns an empty string for a general audience. Callers test for that to leave the words out, so
// it must stay empty and not become a phrase.
std::string audienceWords(const AdAudience& a) {
    if (!a.childDirected && !a.underAgeOfConsent) return "";
    return a.childDirected && a.underAgeOfConsent ? "child-directed, under age"
           : a.childDirected                      ? "child-directed"
                                                  : "under age";
}

}  // namespace

// Cuts the text at commas and checks one item at a time. Empty text succeeds and leaves `out`
// alone. On an error the items before the bad one have already been stored, and `error` describes
// the first bad one.
bool parseAdFill(const std::string& text, std::map<std::string, AdFill>& out, std::string& error) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(at, end - at);
        // Steps over the comma. In "admob=fail:2,unity=silent" the first item ends at 12 and the
        // next begins at 13. After the last item this lands past the end and the loop stops, so
        // one trailing comma is accepted, while an empty item between two commas is refused below.
        at = end + 1;
        size_t eq = item.find('=');
        // Without a '=' the position is npos and the whole item becomes the name, so the substr is
        // well defined before the test for npos that follows.
        std::string network = item.substr(0, eq);
        if (eq == std::string::npos ||
            std::find(std::begin(kNetworks), std::end(kNetworks), network) == std::end(kNetworks)) {
            error = "--ad-fill: \"" + item +
                    "\" is not NETWORK=load|fail|silent[:SECONDS] (networks: admob, unity, "
                    "applovin, startapp, kidoz)";
            return false;
        }
        // `secs` stays empty both for "load" and for "load:", and the wait then keeps the default
        // from AdFill, 1 second.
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
            // strtod stops at the first character it cannot use, so "2s" leaves `stop` on the 's'
            // and is refused. The range test is written as a negation because NaN fails both
            // comparisons and would slip through "s < 0 || s > 600".
            if (*stop || !(s >= 0 && s <= 600)) {
                error =
                    "--ad-fill: the wait of " + network + " is seconds from 0 to 600, not \"" + secs + "\"";
                return false;
            }
            f.seconds = float(s);
        }
        // A network named twice keeps its last setting.
        out[network] = f;
    }
    return true;
}

// ---- what a card is

struct SimulatedNetworks::Card {
    std::string network, title, text;
    // Seconds the card has been up, advanced by update().
    float age = 0;
    float countdown = kCardSeconds;  // 0: no countdown (a message)
    bool closableEarly = false;      // a rewarded video may be left before its end
    // Set once the countdown has run out, so that onFinished runs at most once for a card.
    bool paid = false;
    std::function<void()> onFinished;  // the countdown ran out
    std::function<void()> onClose;     // the card went away

    // A countdown of 0 never counts, which makes a message closable at once. With 5 seconds, an
    // age of 4.9 still counts and an age of 5.0 does not.
    bool counting() const { return countdown > 0 && age < countdown; }
    bool closable() const { return closableEarly || !counting(); }
};

// ---- the two plug-ins

class SimulatedNetworks::SimAdmob : public AdmobPlugin {
public:
    explicit SimAdmob(SimulatedNetworks& ads) : ads_(ads) {}
    void setAudience(const AdAudience& a) override { ads_.setAudience(a); }
    void setListener(AdmobListener* l) override { listener_ = l; }
    // Asks for an ad unless one is already loaded or on its way. For a silent network the answer
    // never comes, so the name stays in loading_ and later calls for it return here.
    void cache(const std::string& name) override {
        if (loaded_.count(name) || loading_.count(name)) return;
        loading_.insert(name);
        ads_.after("admob", [this, name](bool loads) {
            // Taken out before the listener hears the result, so a listener that calls cache()
            // again from its failure callback is not turned away as still loading.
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
        // "home" is the banner. It stays in loaded_, so it can be hidden and shown again without a
        // new request, unlike the full-screen ads below, which are used up by one showing.
        if (name == "home") {
            ads_.showBanner("admob");
            return;
        }
        // Used up now, so that the cache() call in onClose really starts a new request.
        loaded_.erase(name);
        auto card = std::make_unique<Card>();
        card->network = "admob";
        bool rewarded = name == "rewarded";
        card->title = rewarded ? "AdMob rewarded video" : "AdMob interstitial";
        card->closableEarly = rewarded;
        // The reward hangs on the end of the countdown and not on the close. A card left after 3
        // of its 5 seconds closes without a reward.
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
    SimulatedNetworks& ads_;
    AdmobListener* listener_ = nullptr;
    // A name is in at most one of the two: cache() refuses it if it is in either, and the answer
    // removes it from loading_ before adding it to loaded_.
    std::set<std::string> loaded_, loading_;
};

class SimulatedNetworks::SimUnity : public UnityAdsPlugin {
public:
    explicit SimUnity(SimulatedNetworks& ads) : ads_(ads) {}
    void setAudience(const AdAudience& a) override { ads_.setAudience(a); }
    // Requests both placements at once; the argument is not used. After this, each showing asks
    // for its own replacement when the card closes.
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
        // The callback needs to read its own card, which is owned elsewhere by the time it runs.
        // The raw pointer holds because closeCard() keeps the card alive until onClose has
        // returned.
        Card* c = card.get();
        card->onClose = [this, placement, c] {
            // Whether the video was watched is decided at the moment of closing: at 3 of 5 seconds
            // it still counts and is reported as Skipped, from 5 on as Completed. That is why this
            // card has no onFinished.
            if (listener_)
                listener_->unityAdsDidFinish(
                    placement, c->counting() ? UnityAdsFinishState::Skipped : UnityAdsFinishState::Completed);
            prepare(placement);
        };
        if (listener_) listener_->unityAdsDidStart(placement);
        ads_.openCard(std::move(card));
    }

private:
    // Queues a request for one placement. A failed answer tells the listener nothing; the
    // placement just stays not ready.
    void prepare(const std::string& placement) {
        ads_.after("unity", [this, placement](bool loads) {
            if (!loads) return;
            ready_.insert(placement);
            if (listener_) listener_->unityAdsReady(placement);
        });
    }
    SimulatedNetworks& ads_;
    UnityAdsListener* listener_ = nullptr;
    std::set<std::string> ready_;
};

// ---- the simulation

SimulatedNetworks::SimulatedNetworks(HostBridge* host, std::map<std::string, AdFill> fill, bool withCloser,
                                     const char* logTag)
    : host_(host), fill_(std::move(fill)), withCloser_(withCloser), tag_(logTag) {
    // Both plug-ins must exist before they are registered, since the game is given bare pointers
    // and this object keeps the ownership.
    admob_ = std::make_unique<SimAdmob>(*this);
    unity_ = std::make_unique<SimUnity>(*this);
    setAdmobPlugin(admob_.get());
    setUnityAdsPlugin(unity_.get());
    // `this` is also the key under which the destructor removes the hook.
    Engine::getInstance().getScheduler().addUpdateHook(this, 100, [this](float dt) { update(dt); });
    // The handler gets the message first and showMessage() takes the title first, so the two swap
    // places here.
    setMessageBoxHandler(
        [this](const std::string& message, const std::string& title) { showMessage(title, message); });
}

// The hook, the message handler and the plug-in pointers all lead back into this object, so they
// are withdrawn here, before the members they use are destroyed.
SimulatedNetworks::~SimulatedNetworks() {
    Engine::getInstance().getScheduler().removeUpdateHook(this);
    setMessageBoxHandler(nullptr);
    setAdmobPlugin(nullptr);
    setUnityAdsPlugin(nullptr);
}

// Queues `answer` to be called with true for a load and false for a failure. It is never called
// from in here: even a wait of 0 seconds is answered by a later update(). For a silent network the
// answer is dropped and never runs.
void SimulatedNetworks::after(const std::string& network, std::function<void(bool)> answer) {
    // Looks before using operator[], which would otherwise add an entry. A network without a
    // setting loads after the default 1 second.
    AdFill f = fill_.count(network) ? fill_[network] : AdFill{};
    if (f.outcome == AdFill::Silent) return;
    bool loads = f.outcome == AdFill::Loads;
    pending_.push_back({f.seconds, [answer = std::move(answer), loads] { answer(loads); }});
}

void SimulatedNetworks::update(float dt) {
    // Answers due now; an answer may ask for more, which waits for the next frame.
    std::vector<Pending> due;
    // Due entries move to a list of their own before anything is called, because an answer can
    // reach after() and grow pending_, which would invalidate the iterator. A wait of 1 second at
    // 0.25 per frame comes due on the fourth update.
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
    // Compared with the state after ageing, this finds the one frame that crosses the end, however
    // long the frame is: 4.98 plus 0.03 gives 5.01, and the card pays out there. A message never
    // counts, so it never gets into that branch.
    bool wasCounting = card_->counting();
    card_->age += dt;
    if (wasCounting && !card_->counting() && !card_->paid) {
        card_->paid = true;
        if (card_->onFinished) card_->onFinished();
        if (!withCloser_) closeCard();  // nobody to press close
    }
}

// Takes ownership of the card. When one is already up the new one is destroyed on return, so a
// caller that must report success checks card_ first, as hostFullScreen() does.
void SimulatedNetworks::openCard(std::unique_ptr<Card> card) {
    if (card_) {
        twig::log(tag_, "%s asked to show while %s is up; refused", card->title.c_str(),
                  card_->title.c_str());
        return;
    }
    twig::log(tag_, "%s shown", card->title.c_str());
    card_ = std::move(card);
    native_entry::volumeOff();
}

bool SimulatedNetworks::closeCard() {
    if (!card_ || !card_->closable()) return false;
    // Empties card_ before the callback, so whoever is told of the close no longer finds a card
    // up. The local owner keeps the Card, and with it the running callback, alive until the
    // function returns.
    std::unique_ptr<Card> closing = std::move(card_);
    twig::log(tag_, "%s closed", closing->title.c_str());
    if (closing->onClose) closing->onClose();
    native_entry::volumeOn();
    return true;
}

std::string SimulatedNetworks::cardTitle() const { return card_ ? card_->title : std::string(); }
bool SimulatedNetworks::cardClosable() const { return card_ && card_->closable(); }

void SimulatedNetworks::showMessage(const std::string& title, const std::string& message) {
    auto card = std::make_unique<Card>();
    card->title = title;
    card->text = message;
    // Zero makes the card closable at once, gives it an "OK" button and keeps it out of the payout
    // in update(). The network stays empty, which marks it as a message in screen().
    card->countdown = 0;
    if (card_) return;
    card_ = std::move(card);  // a note, not an ad: the sound stays as it is
}

// Rounded to whole pixels: a height of 1080 gives 97.2, so 97.
float SimulatedNetworks::bannerHeightPx() const { return std::round(CurscreenSize.height * kBannerShare); }

std::vector<std::string> SimulatedNetworks::bannersShown() const {
    std::vector<std::string> out;
    for (auto& b : banners_) out.push_back(b.network);
    return out;
}

void SimulatedNetworks::setAudience(const AdAudience& audience) {
    audience_ = audience;
    std::string words = audienceWords(audience);
    twig::log(tag_, "ad requests: %s", words.empty() ? "for a general audience" : words.c_str());
}

void SimulatedNetworks::showBanner(const std::string& network) {
    // Removing first keeps a network from appearing twice and moves it to the end, the place
    // screen() draws from. With admob and kidoz up, showing admob again leaves kidoz, admob.
    hideBanner(network);
    banners_.push_back({network});
    twig::log(tag_, "%s banner shown", displayName(network).c_str());
}

void SimulatedNetworks::hideBanner(const std::string& network) {
    // Hiding a network that has no banner changes nothing. If the newest banner goes, the one
    // before it becomes the one drawn.
    banners_.erase(std::remove_if(banners_.begin(), banners_.end(),
                                  [&](const Banner& b) { return b.network == network; }),
                   banners_.end());
}

// The host's networks answer through the natives, as the phone's host activity does.
void SimulatedNetworks::hostBannerLoad(const std::string& network) {
    after(network, [this, network](bool loads) {
        if (!loads) {
            native_entry::failedToLoadBanner();
            return;
        }
        showBanner(network);
        native_entry::resetviewscale(bannerHeightPx());
    });
}

// Answers at once, because the caller reads the result as whether an ad came up. The configured
// wait is therefore not used here, and a silent network counts as a refusal just as a failing one
// does.
bool SimulatedNetworks::hostFullScreen(bool rewarded) {
    AdFill f = fill_.count("applovin") ? fill_["applovin"] : AdFill{};
    // With a card already up openCard() would refuse, and the true returned below would promise a
    // close callback that never comes.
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

bool SimulatedNetworks::callStaticVoid(const char* method, const char* signature, const char* arg) {
    // A null name becomes an empty string, which matches no ad method, and the original pointer is
    // what goes on to the host.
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
    // With no host behind, a method that is not an ad reports false.
    return host_ && host_->callStaticVoid(method, signature, arg);
}

std::optional<bool> SimulatedNetworks::callStaticBool(const char* method, const char* signature) {
    const std::string m = method ? method : "";
    if (m == "showApplovinFullAd") return hostFullScreen(false);
    if (m == "showApplovinRewardAd") return hostFullScreen(true);
    // No value means nobody answered, which differs from the false of an ad that could not be
    // shown.
    return host_ ? host_->callStaticBool(method, signature) : std::nullopt;
}

bool SimulatedNetworks::openURL(const std::string& url) { return host_ && host_->openURL(url); }

// ---- what a host shows

std::string AdScreen::key() const {
    // Colour channels are written out as decimal numbers.
    auto colour = [](Rgba8 c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
               std::to_string(c.a);
    };
    // Drawing code compares this string to decide whether to rebuild, so a visible field added to
    // AdScreen must be added here too or its changes would not show.
    return bannerNetwork + "|" + bannerText + "|" + std::to_string(bannerShare) + "|" + colour(bannerColour) +
           "|" + (card ? "card|" : "|") + cardNetwork + "|" + cardTitle + "|" + cardLine + "|" + button +
           "|" + colour(cardColour);
}

AdScreen SimulatedNetworks::screen() const {
    AdScreen s;
    const std::string tag = audienceWords(audience_);
    if (!banners_.empty()) {
        // Several networks can have a banner up; just the newest is drawn.
        s.bannerNetwork = banners_.back().network;
        s.bannerText = displayName(s.bannerNetwork) + " test banner" + (tag.empty() ? "" : " (" + tag + ")");
        s.bannerColour = networkColour(s.bannerNetwork);
        // The floor of 1 avoids a division by zero while the screen height is still 0. The share
        // comes from the rounded pixels, so 97 of 1080 gives about 0.0898.
        s.bannerShare = bannerHeightPx() / std::max(1.0f, CurscreenSize.height);
    }
    if (card_) {
        // Rounded up, so the text starts at 5 and reads 1 at an age of 4.2. It cannot read 0 while
        // the card still counts.
        const int secondsLeft = card_->counting() ? int(std::ceil(card_->countdown - card_->age)) : 0;
        s.card = true;
        s.cardNetwork = card_->network;
        s.cardTitle = card_->title;
        s.cardLine = card_->text;
        // A message brings its own text. An advert's line is made up here, for example "A
        // child-directed test advert: 3 s".
        if (s.cardLine.empty())
            s.cardLine = secondsLeft > 0 ? "A " + (tag.empty() ? "" : tag + " ") +
                                               "test advert: " + std::to_string(secondsLeft) + " s"
                                         : "The advert is over";
        if (card_->closable()) s.button = card_->countdown > 0 ? "Close" : "OK";
        s.cardColour = card_->network.empty() ? Rgba8{0, 0, 0, 150} : networkColour(card_->network);
    }
    return s;
}

bool SimulatedNetworks::takeKey(bool down) {
    if (!card_) return false;
    // Closing waits for the release. If the press closed the card, the release would find no card
    // and go to the game as a stray key. The key counts as taken even when the card cannot close
    // yet.
    if (!down) closeCard();
    return true;
}

void SimulatedNetworks::bannerTapped() {
    if (!banners_.empty()) twig::log(tag_, "%s banner tapped", displayName(banners_.back().network).c_str());
}
