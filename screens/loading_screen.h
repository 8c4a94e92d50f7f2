// A three-second interlude before the level select: the title and a filling bar, a full-screen ad
// asked for on the way. Entering it also ends the rate popup's block on touches.
#pragma once
#include "engine/scene/node_factory.h"
#include "engine/scene/scene.h"
#include "screens/screen_parts.h"

namespace twig {
class ProgressBar;
}

class Loading_Screen : public twig::Layer {
public:
    static twig::Scene* createScene();
    static Loading_Screen* create();
    static std::vector<std::string> pictures() { return loadingLookPictures(); }

    twig::ProgressBar* getBar() const { return bar_; }

private:
    friend class twig::NodeFactory;
    Loading_Screen() = default;
    void init();
    twig::ProgressBar* bar_ = nullptr;
};
