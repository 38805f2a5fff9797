/*
 * Exercises HoverTimer. It is given the hovered control, the pointer position and the time on each
 * update. Once the pointer has stayed on one spot of one control for 3000 ms, it returns where the
 * label goes. Its static labelBounds places that label on the page.
 */
#include "editor/page/HoverHelp.h"

#include <gtest/gtest.h>

TEST(HoverTimer, ShowsAfterThreeSecondsOnOneSpotOfOneControl)
{
    HoverTimer hover;
    int control = 0;
    const juce::Point<int> p{300, 200};
    // The first update starts the wait at 1000. 3999 is 2999 ms in, and 4000 reaches exactly 3000,
    // so the bound is inclusive.
    EXPECT_FALSE(hover.update(&control, p, 1000.0));
    EXPECT_FALSE(hover.update(&control, p, 3999.0));
    const auto shown = hover.update(&control, p, 4000.0);
    ASSERT_TRUE(shown);
    // The label sits 14 right and 16 below the pointer and is 400 x 52.
    EXPECT_EQ(*shown, juce::Rectangle<int>(314, 216, 400, 52));
    EXPECT_TRUE(hover.update(&control, p, 9000.0));
}

TEST(HoverTimer, AMoveOfOneUnitOrAnotherControlStartsTheWaitAgain)
{
    HoverTimer hover;
    int first = 0;
    int second = 0;
    hover.update(&first, {300, 200}, 0.0);
    // A one-pixel move at 3000 restarts the wait, so it shows only at 6000.
    EXPECT_FALSE(hover.update(&first, {301, 200}, 3000.0));
    EXPECT_FALSE(hover.update(&first, {301, 200}, 5999.0));
    EXPECT_TRUE(hover.update(&first, {301, 200}, 6000.0));
    EXPECT_FALSE(hover.update(&second, {301, 200}, 6001.0));
    // A null target clears the control and restarts the clock at 9500.
    EXPECT_FALSE(hover.update(nullptr, {301, 200}, 9500.0));
    EXPECT_EQ(hover.hoverTarget, nullptr);
    EXPECT_EQ(hover.hoverSince, 9500.0);
    // Only 2500 ms have passed since 9500, so the label is not shown yet.
    EXPECT_FALSE(hover.update(&second, {301, 200}, 12000.0));
}

TEST(HoverTimer, TheLabelStaysOnThePageAndDropsBelowTheHeader)
{
    // A label that would run off the page is pulled back to end at 1260, 704.
    EXPECT_EQ(HoverTimer::labelBounds({1200, 700}), juce::Rectangle<int>(860, 652, 400, 52));
    // Below the header the label's top never goes above 70, whatever the pointer's y.
    EXPECT_EQ(HoverTimer::labelBounds({100, 54}), juce::Rectangle<int>(114, 70, 400, 52));
    EXPECT_EQ(HoverTimer::labelBounds({100, 53}), juce::Rectangle<int>(114, 70, 400, 52));
    EXPECT_EQ(HoverTimer::labelBounds({100, 20}), juce::Rectangle<int>(114, 70, 400, 52));
    // 846 + 14 and 636 + 16 give exactly the clamped place, so nothing moves.
    EXPECT_EQ(HoverTimer::labelBounds({846, 636}), juce::Rectangle<int>(860, 652, 400, 52));
}
