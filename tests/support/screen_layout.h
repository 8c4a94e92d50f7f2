// Device screens and the layout the game works out for each at launch.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/base/layout.h"

namespace pw_test {

// A screen in device pixels and what a launch makes of it: the view in points, the game layer's
// offset and the long-screen shift.
struct ScreenLayout {
    int w, h;
    float viewW, viewH, offsetX, offsetY, longDiff;
};

inline constexpr ScreenLayout kLongPhone{2340, 1080, 1386.67f, 640, 125.33f, 0, 35};
inline constexpr ScreenLayout kTablet{2048, 1536, 1136, 852, 0, 106, 0};  // 4:3
inline constexpr ScreenLayout kPortrait{1080, 1920, 1136, 2019.56f, 0, 689.78f, 0};

inline std::string sizeName(const ScreenLayout& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// The layout globals hold what a launch on this screen should leave.
inline void expectLaidOutFor(const ScreenLayout& s) {
    EXPECT_EQ(CurscreenSize, twig::Size(float(s.w), float(s.h)));
    EXPECT_NEAR(ViewResolutionSize.width, s.viewW, 0.01);
    EXPECT_NEAR(ViewResolutionSize.height, s.viewH, 0.01);
    EXPECT_NEAR(GameLayerPositionX, s.offsetX, 0.01);
    EXPECT_NEAR(GameLayerPositionY, s.offsetY, 0.01);
    EXPECT_EQ(LongdeviceScaleXDiff, s.longDiff);
    EXPECT_EQ(layout::fx(), 1.0f);
    EXPECT_EQ(layout::fy(), 1.0f);
}

}  // namespace pw_test
