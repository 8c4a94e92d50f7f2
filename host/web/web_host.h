// The host activity's stand-in in a web page: what the phone's host does with its own user
// interface, done by the page (host/web/page.js) around the game's canvas.
//   sharePhoto / ShareDirectPhoto  the picture is offered on a card: Share (the Web Share API,
//                                  where the browser has it) or Save (a download); the share
//                                  ends when the card is closed
//   SaveDirectPhoto                the same card, without a share to end
//   showExitPop                    a yes/no card; yes leaves the game (the page goes back)
//   showLoadingBar                 an indicator that goes away by itself after a moment
//   showNetworkErrorMessage        a note that there is no network
//   showSaveErrorMessage           a note that progress cannot be saved (once)
//   isConnected                    the browser's navigator.onLine
//   openURL                        a new tab (the game opens links behind its grown-ups' gate)
// The host-side ad networks are missing here: their methods count as missing, and the game's ad
// walk moves past them (unless the page asks for the simulated ones, web_ads.h).
#pragma once
#include <string>

#include "app/base/host_bridge.h"

class WebHost : public HostBridge {
public:
    bool callStaticVoid(const char* method, const char* signature, const char* arg) override;
    std::optional<bool> callStaticBool(const char* method, const char* signature) override;
    bool openURL(const std::string& url) override;
};
