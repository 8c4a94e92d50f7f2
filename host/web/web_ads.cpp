/*
 * Puts simulated ad networks between the game and the page's own host bridge, and mirrors what
 * they show into the page. Installation needs the real bridge to exist already, because it is
 * handed to the networks, which then take its place as the current bridge. After that, data flows
 * out once per frame, when the networks' screen state is compared with the last one sent, and taps
 * and the back key flow in to the same object. Until it is installed, each entry point does
 * nothing.
 */
#include "host/web/web_ads.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "host/common/simulated_networks.h"

namespace {

std::unique_ptr<SimulatedNetworks> g_ads;
std::string g_shownKey;

// clang-format off
// The page's ad setting: null when it asks for none, else a fill ("" for every network filling).
EM_JS(char*, pw_page_ad_fill, (), {
    const f = Module.pebblewickPage.adFill;
    if (f === null || f === undefined) return 0;
    const n = lengthBytesUTF8(f) + 1;
    const p = _malloc(n);
    stringToUTF8(f, p, n);
    return p;
});
// The strings are copied out of the program's memory during the call, so the pointers need not
// outlive it. An empty banner network name means no banner, while the card has its own flag.
EM_JS(void, pw_page_ads, (const char* bannerNetwork, const char* bannerText, int bannerRgb, float bannerShare,
                          int card, const char* cardNetwork, const char* title, const char* line,
                          const char* button, int cardRgba), {
    const hex = (v) => "#" + (v >>> 0).toString(16).padStart(8, "0");
    Module.pebblewickPage.ads({
        banner: UTF8ToString(bannerNetwork) ? {network: UTF8ToString(bannerNetwork), text: UTF8ToString(bannerText),
                                               colour: hex(bannerRgb), share: bannerShare} : null,
        card: card ? {network: UTF8ToString(cardNetwork), title: UTF8ToString(title), line: UTF8ToString(line),
                      button: UTF8ToString(button), colour: hex(cardRgba)} : null,
    });
});
// clang-format on

int packed(twig::Rgba8 c) {
    // Red goes in the top byte: 0x12, 0x34, 0x56 with alpha 0xFF gives 0x123456FF. A red of 128 or
    // more makes the int negative, which the page side undoes with >>> 0 before writing hex.
    return int((unsigned(c.r) << 24) | (unsigned(c.g) << 16) | (unsigned(c.b) << 8) | c.a);
}

}  // namespace

bool installWebAds(HostBridge* host) {
    char* asked = pw_page_ad_fill();
    if (!asked) return false;
    std::map<std::string, AdFill> fill;
    std::string error;
    // A fill that does not parse is only logged; the networks are still installed.
    if (!parseAdFill(asked, fill, error)) twig::log("web-ads", "%s", error.c_str());
    std::free(asked);
    // Someone is at the page to close a card.
    g_ads = std::make_unique<SimulatedNetworks>(host, std::move(fill), /*withCloser=*/true, "web-ads");
    setHostBridge(g_ads.get());
    return true;
}

void presentWebAds() {
    if (!g_ads) return;
    const AdScreen s = g_ads->screen();
    std::string key = s.key();
    if (key == g_shownKey) return;
    g_shownKey = std::move(key);
    pw_page_ads(s.bannerNetwork.c_str(), s.bannerText.c_str(), packed(s.bannerColour), s.bannerShare,
                s.card ? 1 : 0, s.cardNetwork.c_str(), s.cardTitle.c_str(), s.cardLine.c_str(),
                s.button.c_str(), packed(s.cardColour));
}

bool webAdsTakeKey(bool down) { return g_ads && g_ads->takeKey(down); }

// The page's close button, and a tap on the banner.
extern "C" EMSCRIPTEN_KEEPALIVE void pw_web_ad_close() {
    if (g_ads) g_ads->closeCard();
}
extern "C" EMSCRIPTEN_KEEPALIVE void pw_web_ad_banner_tapped() {
    if (g_ads) g_ads->bannerTapped();
}
