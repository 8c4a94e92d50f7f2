// The level scenes by number, for the level select and the desktop program's --level flag.
#pragma once

namespace twig {
class Scene;
}

// A new scene of level n (1 to 12); nullptr for a level that is not in the game, or whose content
// file is missing or broken (the caller stays where it is).
twig::Scene* createLevelScene(int n);
