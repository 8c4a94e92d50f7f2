#include "levels/levels.h"

#include "levels/level_one.h"

twig::Scene* createLevelScene(int n) {
    switch (n) {
        case 1: return Level_One::createScene();
        default: return nullptr;
    }
}
