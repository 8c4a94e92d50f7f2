#include "levels/levels.h"

#include "levels/level_base.h"
#include "levels/level_content.h"
#include "levels/level_eight.h"
#include "levels/level_eleven.h"
#include "levels/level_five.h"
#include "levels/level_four.h"
#include "levels/level_nine.h"
#include "levels/level_one.h"
#include "levels/level_seven.h"
#include "levels/level_six.h"
#include "levels/level_ten.h"
#include "levels/level_three.h"
#include "levels/level_twelve.h"
#include "levels/level_two.h"

twig::Scene* createLevelScene(int n) {
    switch (n) {
        case 1:
            return Level_One::createScene();
        case 2:
            return Level_Two::createScene();
        case 3:
            return Level_Three::createScene();
        case 4:
            return Level_Four::createScene();
        case 5:
            return Level_Five::createScene();
        case 6:
            return Level_Six::createScene();
        case 7:
            return Level_Seven::createScene();
        case 8:
            return Level_Eight::createScene();
        case 9:
            return Level_Nine::createScene();
        case 10:
            return Level_Ten::createScene();
        case 11:
            return Level_Eleven::createScene();
        case 12:
            return Level_Twelve::createScene();
        default:
            return nullptr;
    }
}

std::vector<std::string> levelPictures(int n) {
    if (n < 1 || n > 12) return {};
    auto content = LevelContent::load(n);
    if (!content) return {};
    std::vector<std::string> files = Level_Base::picturesAtStart(*content, n);
    if (n == 7)
        for (const std::string& f : Level_Seven::objectPictures(*content)) files.push_back(f);
    return files;
}
