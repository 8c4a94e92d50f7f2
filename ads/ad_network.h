// The advertising layer. For now only the call the loading screen makes exists: the ad layer's own
// work (configuration request, placement rules, the walk over networks) fills this class later.
#pragma once

class AdNetwork {
public:
    static AdNetwork* getInstance();

    // Asks for a full-screen ad. Until the ad layer is built this only logs the request.
    void showFullAd();

private:
    AdNetwork() = default;
};
