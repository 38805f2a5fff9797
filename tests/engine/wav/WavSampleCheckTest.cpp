/*
 * Tests wavSamplesAreUsable on channel pointers, a channel count and a frame count: samples must
 * be finite with magnitude at most 16.
 */
#include "WavSampleCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Puts value into the middle frame of one of two 3-frame channels whose other samples all pass.
bool usable(float value, int channel)
{
    float left[3] = {0.1f, 0.0f, -0.2f};
    float right[3] = {0.0f, 0.5f, 0.0f};
    (channel == 0 ? left : right)[1] = value;
    const float* channels[2] = {left, right};
    return morvik::wavSamplesAreUsable(channels, 2, 3);
}

TEST(WavSampleCheck, LimitsMagnitudeToSixteenAndNeedsFiniteSamples)
{
    for (int channel : {0, 1})
    {
        EXPECT_TRUE(usable(16.0f, channel));
        EXPECT_TRUE(usable(-16.0f, channel));
        // The smallest float above 16 is already refused.
        EXPECT_FALSE(usable(std::nextafter(16.0f, 17.0f), channel));
        EXPECT_FALSE(usable(-16.5f, channel));
        EXPECT_FALSE(usable(std::numeric_limits<float>::quiet_NaN(), channel));
        EXPECT_FALSE(usable(std::numeric_limits<float>::infinity(), channel));
    }
}

TEST(WavSampleCheck, LooksOnlyAtTheGivenFrames)
{
    float left[2] = {1.0f, std::numeric_limits<float>::quiet_NaN()};
    const float* channels[1] = {left};
    // One frame excludes the NaN at index 1; two frames include it.
    EXPECT_TRUE(morvik::wavSamplesAreUsable(channels, 1, 1));
    EXPECT_FALSE(morvik::wavSamplesAreUsable(channels, 1, 2));
}

} // namespace
