#include "engine/ui/Layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/ExpectRect.h"

namespace {

using Engine::Rect;
using Engine::RectLayout;
using Engine::Vector2;

void ExpectRect(const Rect& got, const Rect& want) {
    Testing::ExpectRect(got, want, 1e-3f);
}

struct LayoutCase {
    const char* what;
    RectLayout layout;
    Rect want;
};

class LayoutRectTest : public ::testing::TestWithParam<LayoutCase> {};

// A parent that does not start at the origin, so offsets that forget it show.
const Rect kParent{Vector2(100, 200), Vector2(1000, 2000)};

TEST_P(LayoutRectTest, PlacesTheRectangleInsideItsParent) {
    SCOPED_TRACE(GetParam().what);
    ExpectRect(Engine::LayoutRect(kParent, GetParam().layout), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, LayoutRectTest,
    ::testing::Values(
        LayoutCase{"centred point anchors", {}, {Vector2(550, 1150), Vector2(100, 100)}},
        LayoutCase{
            "pinned to the top left, pivot at its own top left",
            {Vector2(0, 1), Vector2(0, 1), Vector2(0, 1), Vector2(20, -30), Vector2(300, 80)},
            {Vector2(120, 2090), Vector2(300, 80)}},
        LayoutCase{"stretched over the parent with a 10-unit margin",
                   {Vector2(0, 0), Vector2(1, 1), Vector2(0.5f), Vector2(0), Vector2(-20, -20)},
                   {Vector2(110, 210), Vector2(980, 1980)}},
        LayoutCase{"a top bar: stretched across, pinned to the top, 150 high",
                   {Vector2(0, 1), Vector2(1, 1), Vector2(0.5f, 1), Vector2(0), Vector2(0, 150)},
                   {Vector2(100, 2050), Vector2(1000, 150)}},
        LayoutCase{
            "pivot moves with anchored position on stretched anchors",
            {Vector2(0.25f, 0), Vector2(0.75f, 0.5f), Vector2(0, 0), Vector2(5, 7), Vector2(0)},
            {Vector2(355, 207), Vector2(500, 1000)}}));

TEST(CanvasScaleFactorTest, FollowsWidthHeightOrTheirLogBlend) {
    const Vector2 ref(1080, 1920);
    EXPECT_FLOAT_EQ(Engine::CanvasScale(ref, ref, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(Engine::CanvasScale(Vector2(540, 960), ref, 0.0f), 0.5f);
    // A square screen: narrower in height than the reference.
    const Vector2 square(1080, 1080);
    EXPECT_FLOAT_EQ(Engine::CanvasScale(square, ref, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Engine::CanvasScale(square, ref, 1.0f), 0.5625f);
    EXPECT_NEAR(Engine::CanvasScale(square, ref, 0.5f), 0.75f, 1e-5f);
    // Twice as wide and half as high cancel out at the midpoint.
    EXPECT_NEAR(Engine::CanvasScale(Vector2(2160, 960), ref, 0.5f), 1.0f, 1e-5f);
    // Out-of-range match is clamped; a minimised window (empty screen) is 1.
    EXPECT_FLOAT_EQ(Engine::CanvasScale(square, ref, 7.0f), 0.5625f);
    EXPECT_FLOAT_EQ(Engine::CanvasScale(Vector2(0, 0), ref, 0.5f), 1.0f);
}

TEST(CanvasScaleFactorTest, AFittingScaleKeepsTheWholeReferenceOnScreen) {
    const Vector2 ref(1080, 1920);
    struct Case {
        Vector2 screen;
        float want;
    } cases[] = {
        {Vector2(540, 960), 0.5f},           // the reference's aspect: both agree
        {Vector2(390, 844), 390 / 1080.0f},  // a tall phone: its width
        {Vector2(360, 800), 360 / 1080.0f},
        {Vector2(1024, 1366), 1366 / 1920.0f},  // a tablet: its height
        {Vector2(1920, 1080), 1080 / 1920.0f},  // sideways: its height
        {Vector2(0, 800), 1.0f},                // a minimised window
    };
    for (const Case& c : cases) {
        const float scale = Engine::FittingScale(c.screen, ref);
        EXPECT_FLOAT_EQ(scale, c.want) << c.screen.x << " x " << c.screen.y;
        if (c.screen.x > 0) {
            // In canvas units the screen holds the whole reference.
            EXPECT_GE(c.screen.x / scale, ref.x - 0.01f);
            EXPECT_GE(c.screen.y / scale, ref.y - 0.01f);
        }
    }
    EXPECT_FLOAT_EQ(Engine::FittingScale(Vector2(540, 960), Vector2(0)), 1.0f);
}

TEST(SafeAreaTest, AnchorsKeepOutOfTheNotchAndStayOnScreen) {
    const Vector2 screen(1080, 2400);
    // A notch of 120 at the top and a home bar of 60 at the bottom.
    auto [low, high] = Engine::SafeAreaAnchors({Vector2(0, 60), Vector2(1080, 2220)}, screen);
    EXPECT_FLOAT_EQ(low.y, 60.0f / 2400.0f);
    EXPECT_FLOAT_EQ(high.y, 2280.0f / 2400.0f);
    EXPECT_FLOAT_EQ(low.x, 0.0f);
    EXPECT_FLOAT_EQ(high.x, 1.0f);
    // A panel with those anchors fills exactly the safe area.
    const Rect panel = Engine::LayoutRect({Vector2(0), screen},
                                          {low, high, Vector2(0.5f), Vector2(0), Vector2(0)});
    ExpectRect(panel, {Vector2(0, 60), Vector2(1080, 2220)});

    // A safe area reported beyond the screen is clamped into it.
    std::tie(low, high) = Engine::SafeAreaAnchors({Vector2(-10, -10), Vector2(2000, 3000)}, screen);
    EXPECT_EQ(low, Vector2(0));
    EXPECT_EQ(high, Vector2(1));
    std::tie(low, high) = Engine::SafeAreaAnchors({Vector2(5), Vector2(5)}, Vector2(0));
    EXPECT_EQ(low, Vector2(0));
    EXPECT_EQ(high, Vector2(1));
}

}  // namespace
