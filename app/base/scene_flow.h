// Which scene follows which. The screens and the levels ask here for the scene they lead to, so
// that none of them includes another; the answers are in app/scene_flow.cpp, above them all, and
// changing the order of the game is an edit of that file alone. Each call makes a new scene.
#pragma once
#include <string>
#include <vector>

namespace twig {
class Scene;
}

namespace scene_flow {

// The first scene of a launch: the splash.
twig::Scene* atLaunch();
// When the splash has loaded the characters: the main menu.
twig::Scene* afterSplash();
// The play button of the main menu: the loading screen.
twig::Scene* afterPlay();
// When the loading screen is done: the level select.
twig::Scene* afterLoading();
// A level card pressed: that level (1 to 12), or nullptr when its content file cannot be read.
twig::Scene* levelChosen(int level);
// Home from the level select (its button or the back key): the main menu.
twig::Scene* homeFromLevelSelect();
// Out of a level by the back key or the levels button: the loading screen, then the level select.
twig::Scene* backFromLevel();
// The home button of a finished level: the main menu.
twig::Scene* homeFromLevel();

// The pictures of the scene that each step leads to, for loading them ahead of it.
std::vector<std::string> picturesAfterSplash();
std::vector<std::string> picturesAfterPlay();
std::vector<std::string> picturesAfterLoading();
std::vector<std::string> picturesOfLevel(int level);

}  // namespace scene_flow
