// The simulated ad networks (host/common/simulated_networks.h) in the page, only when its address
// asks for them: "?ads=demo" (every network fills) or "?ad-fill=admob=fail:2,kidoz=load". The
// page draws them over the game (page.js): the banner over the canvas's bottom strip, which the
// game leaves empty by squeezing itself above it, and the cards over the whole page, so no touch
// reaches the game behind them.
#pragma once

class HostBridge;

// Puts the networks in front of `host` when the page asks for them; true when it did.
bool installWebAds(HostBridge* host);
// After each frame: tells the page when what the ads show has changed.
void presentWebAds();
// The back key with a card up is the card's (true: taken).
bool webAdsTakeKey(bool down);
