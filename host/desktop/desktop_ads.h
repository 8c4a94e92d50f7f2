// The simulated ad networks (host/common/simulated_networks.h) in the desktop program's window:
// the banner strip and the cards drawn over the shown picture, the tester's clicks and keys.
#pragma once
#include <map>
#include <string>

#include "host/common/simulated_networks.h"

namespace twig {
class Node;
class Renderer;
struct WindowInput;
class WindowView;
}  // namespace twig

class DesktopAds : public SimulatedNetworks {
public:
    DesktopAds(HostBridge* host, std::map<std::string, AdFill> fill, bool withWindow);
    ~DesktopAds() override;
    DesktopAds(const DesktopAds&) = delete;
    DesktopAds& operator=(const DesktopAds&) = delete;

    // Window input in window pixels (origin top-left); true when an ad took it.
    bool handle(const twig::WindowInput& in, twig::Rect picture);
    // Draws the banners and the card over the shown picture (window pixels, origin top-left).
    void draw(twig::Renderer& r, twig::Size window, twig::Rect picture);

private:
    twig::Rect closeButton(twig::Rect picture) const;

    twig::Node* view_ = nullptr;  // what draw() shows, rebuilt when the ads change
    std::string viewKey_;
};

// The program's wiring: wraps the host bridge in place and hooks the window's input and drawing
// (in front of what is there). Uninstall puts all back.
struct DesktopOptions;
void installDesktopAds(const DesktopOptions& opt, twig::WindowView* window);
void uninstallDesktopAds(twig::WindowView* window);
DesktopAds* desktopAds();
