// The child bot plays each strip and board level (3 to 6, 8 to 10) to its end on three screen
// shapes. It knows where the strips and boards are (the pieces' pictures on the screen) but not the
// item order or the categories: it lets the picture in a slot go on an open part of a strip or
// board, away from the pictures already there, and tries the other one when the first refuses it.
// On the way it checks that a kept picture lies where it was let go from its release, the panel
// refill, the unlock at the last drop and the popup one second later, and writes screenshots
// (start, half full, complete) to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/child_bot.h"

using namespace pw_bot;

namespace {

class FieldBot : public LevelBot {};

TEST_P(FieldBot, PlaysTheLevelToItsEndByLooking) {
    ASSERT_EQ(bot.placeNames().size(), 2u);
    for (const std::string& bin : bot.placeNames())
        ASSERT_FALSE(bot.openSpots(bin).empty()) << "every bin has an open place";

    const int total = bot.c().itemCount();
    const int slots = int(bot.c().slots.size());
    // A kept picture lies where it was let go from its release frame on, and the panel has
    // refilled by then; a refused one does not stay.
    size_t lying = 0;
    bool lyingAtRelease = false;
    bot.atRelease = [&] {
        lyingAtRelease = bot.placed().size() == lying + 1;
        if (lyingAtRelease) {
            EXPECT_EQ(bot.shownInSpots(), std::min(slots, total - int(lying) - 1))
                << "the panel refills at once until no picture waits";
        }
    };
    bot.afterTry = [&](bool kept) {
        EXPECT_EQ(kept, lyingAtRelease)
            << "a kept picture lies on the field from its release, a refused one does not";
        lying += kept;
        EXPECT_EQ(bot.placed().size(), lying);
    };

    // The field full, before the popup, is the picture to look at.
    std::shared_ptr<bool> full;
    ASSERT_NO_FATAL_FAILURE(playToTheEnd([&](int f) {
        if (f == 50) full = captureNextFrame(shotName(c, "complete"));
    }));
    EXPECT_TRUE(full && *full);
    EXPECT_EQ(int(bot.placed().size()), total);
    EXPECT_LE(bot.refused, total) << "at most the wrong place once per picture";
}

INSTANTIATE_TEST_SUITE_P(Levels, FieldBot, ::testing::ValuesIn(onEveryScreen({3, 4, 5, 6, 8, 9, 10})),
                         caseName);

}  // namespace
