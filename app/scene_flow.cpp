/*
 * Decides which screen follows which, so a screen can ask for the next step without naming its
 * class. Each step creates a new scene.
 */
#include "app/base/scene_flow.h"

#include "levels/levels.h"
#include "screens/level_screen.h"
#include "screens/loading_screen.h"
#include "screens/main_scrren.h"
#include "screens/splash_screen.h"

namespace scene_flow {

twig::Scene* atLaunch() { return SplashScreen::createScene(); }
twig::Scene* afterSplash() { return Main_Scrren::createScene(); }
twig::Scene* afterPlay() { return Loading_Screen::createScene(); }
twig::Scene* afterLoading() { return Level_Screen::createScene(); }
twig::Scene* levelChosen(int level) { return createLevelScene(level); }
twig::Scene* homeFromLevelSelect() { return Main_Scrren::createScene(); }
// Goes through the loading screen, as afterPlay does, not straight to level choice.
twig::Scene* backFromLevel() { return Loading_Screen::createScene(); }
twig::Scene* homeFromLevel() { return Main_Scrren::createScene(); }

// Keep each list on the same screen class as its scene function above, or the pictures named
// belong to another screen.
std::vector<std::string> picturesAfterSplash() { return Main_Scrren::pictures(); }
std::vector<std::string> picturesAfterPlay() { return Loading_Screen::pictures(); }
std::vector<std::string> picturesAfterLoading() { return Level_Screen::pictures(); }
std::vector<std::string> picturesOfLevel(int level) { return levelPictures(level); }

}  // namespace scene_flow
