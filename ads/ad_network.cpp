#include "ads/ad_network.h"

#include "engine/base/log.h"

AdNetwork* AdNetwork::getInstance() {
    static AdNetwork* instance = new AdNetwork();  // lives to the end of the process
    return instance;
}

// Placeholder until the ad layer arrives: the request is logged so the screens' timing can be seen.
void AdNetwork::showFullAd() { twig::log("AdNetwork", "showFullAd"); }
