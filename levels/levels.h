// The level scenes by number, for the level select and the desktop program's --level flag.
#pragma once
#include <string>
#include <vector>

namespace twig {
class Scene;
}

// A new scene of level n (1 to 12); nullptr for a number outside 1 to 12, or a level whose content
// file is missing or broken (the caller stays where it is).
twig::Scene* createLevelScene(int n);
// The pictures level n shows from its first frame, read from its content file; empty when it
// cannot be read (its build then says why).
std::vector<std::string> levelPictures(int n);
