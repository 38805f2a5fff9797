/*
 * Tests shapeImpulse, which turns one or two file channels into a stereo impulse for a host rate.
 * It reports the factor and processing rate it chose, converts the length, gives a mono file
 * identical left and right channels, and normalises the result. An all-silent impulse gives an
 * empty result.
 */
#include "ImpulseShaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

double energy(const std::vector<float>& v)
{
    double sum = 0.0;
    for (float x : v)
        sum += static_cast<double>(x) * x;
    return sum;
}

TEST(WavImpulseShape, MonoFileGivesTwoEqualNormalisedChannels)
{
    std::vector<float> mono(441);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.25f * std::exp(-0.01f * static_cast<float>(i));
    const float* channels[1] = {mono.data()};
    // A 44100 Hz file at a 48000 Hz host gives factor 1, so processing runs at 48000 Hz and 441
    // samples become 480.
    const auto shaped = morvik::shapeImpulse(channels, 1, 441, 44100, 48000);
    ASSERT_TRUE(shaped);
    EXPECT_EQ(shaped->factor, 1);
    EXPECT_EQ(shaped->processingRate, 48000.0);
    EXPECT_EQ(shaped->left.size(), 480u); // ceil(441 x 48000 / 44100)
    EXPECT_EQ(shaped->left, shaped->right);
    EXPECT_NEAR(energy(shaped->left), 1.0, 1e-5);
}

TEST(WavImpulseShape, FileAtHalfTheHostRateIsCopiedAtFactorTwo)
{
    const std::vector<float> left{0.0f, 0.6f, 0.0f}, right{0.0f, 0.0f, 0.3f};
    const float* channels[2] = {left.data(), right.data()};
    // 96000/2 equals the 48000 Hz file rate, so the samples keep their positions. The louder left
    // channel has energy 0.36, giving a gain of 1/0.6 that turns 0.6 into 1 and the right's 0.3
    // into 0.5.
    const auto shaped = morvik::shapeImpulse(channels, 2, 3, 48000, 96000);
    ASSERT_TRUE(shaped);
    EXPECT_EQ(shaped->factor, 2);
    EXPECT_EQ(shaped->left, (std::vector<float>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(shaped->right, (std::vector<float>{0.0f, 0.0f, 0.5f}));
}

TEST(WavImpulseShape, SilentImpulseIsRefused)
{
    const std::vector<float> zero(100, 0.0f);
    const float* channels[2] = {zero.data(), zero.data()};
    EXPECT_FALSE(morvik::shapeImpulse(channels, 2, 100, 44100, 48000));
}

} // namespace
