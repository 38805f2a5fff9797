/*
 * Tests the meter's display ballistics on their own, away from any component. holdPasses turns a
 * response time in milliseconds into a count of refresh passes. advance applies each pass's peak
 * and RMS readings: a peak is held for that count and then falls by a fixed factor on each pass.
 * advanceIdle lets RMS decay by elapsed time instead, and forgetPeaks clears the peaks while
 * keeping the RMS.
 */
#include "editor/page/MeterBallistics.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MeterBallistics, TheHoldFollowsTheMeterResponse)
{
    // The expected counts fit milliseconds × 30 / 1000, rounded half to even, with a floor of one:
    // 250 gives 7.5 and rounds to 8, 450 gives 13.5 and rounds to 14.
    EXPECT_EQ(MeterBallistics::holdPasses(250.0f), 8);
    EXPECT_EQ(MeterBallistics::holdPasses(450.0f), 14);
    EXPECT_EQ(MeterBallistics::holdPasses(700.0f), 21);
    EXPECT_EQ(MeterBallistics::holdPasses(900.0f), 27);
    EXPECT_EQ(MeterBallistics::holdPasses(1500.0f), 45);
    EXPECT_EQ(MeterBallistics::holdPasses(0.0f), 1);
    EXPECT_EQ(MeterBallistics::holdPasses(50.0f), 2); // 1.5 rounds to even
    EXPECT_EQ(MeterBallistics::holdPasses(83.4f), 3); // 2.502
    EXPECT_EQ(MeterBallistics::holdPasses(83.3f), 2); // 2.499
    EXPECT_EQ(MeterBallistics::holdPasses(-100.0f), 1);
}

TEST(MeterBallistics, APeakHoldsForTheResponseThenFallsEachPass)
{
    MeterBallistics b;
    const int hold = MeterBallistics::holdPasses(700.0f);
    b.advance({0.5f, 0.25f}, {0.1f, 0.2f}, hold);
    EXPECT_EQ(b.peakShown[0], 0.5f);
    EXPECT_EQ(b.peakShown[1], 0.25f);
    // RMS shows the latest reading directly, with no hold.
    EXPECT_EQ(b.rmsShown[1], 0.2f);
    // With a hold of 21, the peak stays at 0.5 through 21 silent passes and first falls on the
    // 22nd.
    for (int pass = 0; pass < 21; ++pass)
    {
        b.advance({0.0f, 0.0f}, {0.0f, 0.0f}, hold);
        ASSERT_EQ(b.peakShown[0], 0.5f) << pass;
    }
    b.advance({0.0f, 0.0f}, {0.0f, 0.0f}, hold);
    EXPECT_FLOAT_EQ(b.peakShown[0], 0.5f * 0.89483935f);
    b.advance({0.0f, 0.0f}, {0.0f, 0.0f}, hold);
    EXPECT_FLOAT_EQ(b.peakShown[0], 0.5f * 0.89483935f * 0.89483935f);
    EXPECT_EQ(b.rmsShown[0], 0.0f);
}

TEST(MeterBallistics, AnEqualPeakRestartsTheHold)
{
    MeterBallistics b;
    b.advance({0.5f, 0.0f}, {}, 3);
    b.advance({0.0f, 0.0f}, {}, 3);
    b.advance({0.0f, 0.0f}, {}, 3);
    b.advance({0.5f, 0.0f}, {}, 3);
    // Meeting the held peak again resets the hold counter to the full 3 passes, so the fall starts
    // three passes later.
    EXPECT_EQ(b.peakHoldTicks[0], 3);
    for (int pass = 0; pass < 3; ++pass)
        b.advance({0.0f, 0.0f}, {}, 3);
    EXPECT_EQ(b.peakShown[0], 0.5f);
    b.advance({0.0f, 0.0f}, {}, 3);
    EXPECT_LT(b.peakShown[0], 0.5f);
}

TEST(MeterBallistics, WhileIdleTheRmsFallsWithTheTimeBetweenPasses)
{
    MeterBallistics b;
    b.advance({0.0f, 0.0f}, {0.8f, 0.4f}, 1);
    b.advanceIdle({0.0f, 0.0f}, 1000.0 / 30.0, 1);
    // Idle RMS falls by exp(−elapsed ms / 300); at 30 Hz one pass lasts about 33.3 ms.
    EXPECT_NEAR(b.rmsShown[0], 0.8 * std::exp(-(1000.0 / 30.0) / 300.0), 1.0e-6);
    b.advanceIdle({0.0f, 0.0f}, 60000.0, 1); // a long gap counts as one second
    // The 60-second gap is treated as 1000 ms, so the right channel shows both decays one after
    // the other.
    EXPECT_NEAR(b.rmsShown[1], 0.4 * std::exp(-(1000.0 / 30.0) / 300.0) * std::exp(-1000.0 / 300.0),
                1.0e-6);
    const float before = b.rmsShown[0];
    b.advanceIdle({0.0f, 0.0f}, -50.0, 1); // the clock went back: no fall
    EXPECT_EQ(b.rmsShown[0], before);
}

TEST(MeterBallistics, AnEngineResetForgetsThePeaks)
{
    MeterBallistics b;
    b.advance({0.9f, 0.7f}, {0.3f, 0.3f}, 21);
    // Peaks and hold counters go to zero, while RMS keeps 0.3.
    b.forgetPeaks();
    EXPECT_EQ(b.peakShown[0], 0.0f);
    EXPECT_EQ(b.peakHoldTicks[1], 0);
    EXPECT_EQ(b.rmsShown[0], 0.3f);
}
