// Counters the game reads back from its store at launch: a damaged or planted store holding a
// count far out of range neither hangs the launch nor becomes the game's state.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ads/ad_network.h"
#include "app/base/comman_bridge.h"
#include "tests/scene/front_support.h"

namespace {

using namespace pw_front_test;
using Strings = std::vector<std::string>;

struct StoredCount {
    const char* name;
    const char* key;
    int value;
};

class StoreCountOutOfRange : public ::testing::TestWithParam<StoredCount> {};

TEST_P(StoreCountOutOfRange, StartsFromTheDefaultAndReachesTheMenu) {
    const StoredCount& c = GetParam();
    GameDriver g{kSmallW, kSmallH};
    waitForMenu(g);
    g.step(2);
    // Two entries really stored under the list, whatever its count says.
    const std::string key = c.key;
    const bool isList = key.size() > 8 && key.compare(key.size() - 8, 8, "_counter") == 0;
    for (int n : {1, 2})
        if (isList)
            CommanBridge::getInstance()->SetStringUserDefault(
                key.substr(0, key.size() - 8) + "_" + std::to_string(n), "UNITY");
    CommanBridge::getInstance()->SetIntUserDefault(c.key, c.value);
    g.relaunch();
    ASSERT_NE(waitForMenu(g), nullptr);
    g.step(2);
    ASSERT_NE(AdNetwork::existing(), nullptr) << "the ad layer started";
    EXPECT_EQ(bannerAdSequence, Strings{"ADMOB"});
    EXPECT_EQ(intertialAdSequence, Strings{"ADMOB"});
    EXPECT_EQ(rewardAdSequence, Strings{"ADMOB"});
    EXPECT_EQ(AD_SHOW_COUNTER, 35);
    EXPECT_EQ(g.storeInt(c.key), std::string(c.key) == "AD_SHOW_COUNTER" ? 35 : 1) << "written back in range";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreCountOutOfRange,
    ::testing::Values(StoredCount{"banner_count_two_billion", "bannerAdSequence_counter", 2000000000},
                      StoredCount{"interstitial_count_above_any_list", "intertialAdSequence_counter", 65},
                      StoredCount{"rewarded_count_at_the_top_of_int", "rewardAdSequence_counter", INT_MAX},
                      StoredCount{"interval_of_decades", "AD_SHOW_COUNTER", 2000000000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
