/*
 * Turns a level number into its scene or its list of starting pictures by way of one table, so
 * callers need not know the level classes.
 */
#include "levels/levels.h"

#include <iterator>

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

namespace {

struct LevelEntry {
    twig::Scene* (*createScene)();
    // Pictures it may show from its first frame beyond those every level shows.
    std::vector<std::string> (*morePictures)(const LevelContent&) = nullptr;
};

// The position is the level number: entry n - 1 belongs to level n, so entries must not be
// reordered. Only level 7 adds pictures, because its object is drawn at random when the scene
// starts.
const LevelEntry kLevels[] = {
    {&Level_One::createScene},
    {&Level_Two::createScene},
    {&Level_Three::createScene},
    {&Level_Four::createScene},
    {&Level_Five::createScene},
    {&Level_Six::createScene},
    {&Level_Seven::createScene, &Level_Seven::objectPictures},
    {&Level_Eight::createScene},
    {&Level_Nine::createScene},
    {&Level_Ten::createScene},
    {&Level_Eleven::createScene},
    {&Level_Twelve::createScene},
};
constexpr int kLevelCount = int(std::size(kLevels));

}  // namespace

twig::Scene* createLevelScene(int n) {
    // Guards the index below: 0 and 13 both give nullptr.
    if (n < 1 || n > kLevelCount) return nullptr;
    return kLevels[n - 1].createScene();
}

std::vector<std::string> levelPictures(int n) {
    if (n < 1 || n > kLevelCount) return {};
    auto content = LevelContent::load(n);
    if (!content) return {};
    std::vector<std::string> files = Level_Base::picturesAtStart(*content, n);
    // Null for the levels that gave no second function, so it is tested before the call.
    if (auto more = kLevels[n - 1].morePictures)
        for (const std::string& f : more(*content)) files.push_back(f);
    return files;
}
