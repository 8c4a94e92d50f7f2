// Simulated ad networks for testers to watch and steer, shared by the desktop program and the web
// page (each host draws them its own way). AdMob and Unity Ads stand in as the game's plug-ins;
// AppLovin, StartApp and Kidoz as the host's networks, behind the host methods (every other host
// method goes on to the host behind).
//   banners        a strip across the bottom of the screen; the game squeezes itself above it
//   interstitial   a full-screen card with a countdown, then a close button
//   rewarded       a full-screen card; watched to the end of its countdown it pays out
//   message box    the game's "No Ads To Display" note, a card with an OK button
// The sound goes off while a card is up and comes back after (through the host's natives).
// Each network's fill is a setting: its ads load or fail, after how long, or it stays silent.
// All of it runs on game time; with nobody to press close, a card closes when its countdown ends.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_plugins.h"
#include "app/base/host_bridge.h"
#include "engine/base/types.h"

struct AdFill {
    enum Outcome { Loads, Fails, Silent } outcome = Loads;
    float seconds = 1.0f;  // from the request to the network's answer
};

// "admob=fail:2,kidoz=load:0.5,unity=silent": network=load|fail|silent[:seconds], networks
// admob, unity, applovin, startapp, kidoz. False with a message for anything else.
bool parseAdFill(const std::string& text, std::map<std::string, AdFill>& out, std::string& error);

// What the simulated ads put on the screen now, for a host to draw.
struct AdScreen {
    std::string bannerNetwork;  // empty: no banner
    std::string bannerText;
    twig::Rgba8 bannerColour{0, 0, 0, 0};
    float bannerShare = 0;  // the banner's height, of the screen's

    bool card = false;
    std::string cardNetwork;  // empty: a message, not an advert
    std::string cardTitle, cardLine;
    std::string button;  // empty while the card cannot close yet
    twig::Rgba8 cardColour{0, 0, 0, 0};

    // Changes when anything visible changes (a second of the countdown at most).
    std::string key() const;
};

class SimulatedNetworks : public HostBridge {
public:
    static constexpr float kCardSeconds = 5.0f;   // the countdown of every video card
    static constexpr float kBannerShare = 0.09f;  // a banner's height, of the screen's

    // `host` answers the host methods that are not ads (not owned). Installs the AdMob and Unity
    // plug-ins and the message box; the destructor takes them away again. `withCloser`: someone
    // can press a card's close button.
    SimulatedNetworks(HostBridge* host, std::map<std::string, AdFill> fill, bool withCloser,
                      const char* logTag);
    ~SimulatedNetworks() override;
    SimulatedNetworks(const SimulatedNetworks&) = delete;
    SimulatedNetworks& operator=(const SimulatedNetworks&) = delete;

    bool callStaticVoid(const char* method, const char* signature, const char* arg) override;
    std::optional<bool> callStaticBool(const char* method, const char* signature) override;
    bool openURL(const std::string& url) override;

    // What is on the screen, for the host and for tests.
    std::vector<std::string> bannersShown() const;  // network names, oldest first
    bool cardShown() const { return card_ != nullptr; }
    std::string cardTitle() const;
    bool cardClosable() const;
    AdScreen screen() const;
    // The tester's close button (or OK); false when there is no card or it cannot close yet.
    bool closeCard();
    // The back key (or Enter) with a card up is the card's: on its release the card closes when
    // it can. True when the card took the key, false when it is the game's.
    bool takeKey(bool down);
    void bannerTapped();
    void showMessage(const std::string& title, const std::string& message);
    // Banner height in device pixels for the emulated screen.
    float bannerHeightPx() const;
    // How the plug-ins were told to tag their requests, shown on every banner and card.
    const AdAudience& audience() const { return audience_; }
    void setAudience(const AdAudience& audience);

    struct Card;
    struct Banner {
        std::string network;
    };
    class SimAdmob;
    class SimUnity;

private:
    void update(float dt);
    void after(const std::string& network, std::function<void(bool loads)> answer);
    void openCard(std::unique_ptr<Card> card);
    void showBanner(const std::string& network);
    void hideBanner(const std::string& network);
    void hostBannerLoad(const std::string& network);
    bool hostFullScreen(bool rewarded);

    HostBridge* host_;
    std::map<std::string, AdFill> fill_;
    bool withCloser_;
    const char* tag_;
    std::unique_ptr<SimAdmob> admob_;
    std::unique_ptr<SimUnity> unity_;
    std::vector<Banner> banners_;
    std::unique_ptr<Card> card_;
    struct Pending {
        float left;
        std::function<void()> fn;
    };
    std::vector<Pending> pending_;
    AdAudience audience_{false, false};  // until the ad layer says
};
