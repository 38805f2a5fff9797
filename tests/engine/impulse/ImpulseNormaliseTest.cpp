/*
 * Tests normaliseImpulse, which scales a stereo impulse in place by one gain that brings the
 * louder channel's energy to one, so the balance between channels holds, and which refuses an
 * impulse that is too quiet and leaves it unchanged.
 */
#include "ImpulseNormaliser.h"

#include <gtest/gtest.h>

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

TEST(WavImpulseNormalise, LouderChannelGetsUnitEnergyAndBalanceStays)
{
    // Left carries energy 4 and right 1, so the gain is 1/sqrt(4) = 0.5: left[0] becomes 1 and
    // right's energy drops to 0.25.
    std::vector<float> left{2.0f, 0.0f, 0.0f, 0.0f};  // energy 4
    std::vector<float> right{0.5f, 0.5f, 0.5f, 0.5f}; // energy 1
    ASSERT_TRUE(morvik::normaliseImpulse(left.data(), right.data(), 4));
    EXPECT_NEAR(energy(left), 1.0, 1e-6);
    EXPECT_NEAR(energy(right), 0.25, 1e-6);
    EXPECT_FLOAT_EQ(left[0], 1.0f);
    EXPECT_FLOAT_EQ(right[3], 0.25f);
}

TEST(WavImpulseNormalise, SilentRightChannelFollowsTheLeft)
{
    std::vector<float> left{0.0f, 0.3f, -0.4f};
    std::vector<float> right(3, 0.0f);
    ASSERT_TRUE(morvik::normaliseImpulse(left.data(), right.data(), 3));
    EXPECT_FLOAT_EQ(left[1], 0.6f);
    EXPECT_FLOAT_EQ(left[2], -0.8f);
    EXPECT_EQ(energy(right), 0.0);
}

TEST(WavImpulseNormalise, RefusesNearSilenceAndLeavesItAlone)
{
    std::vector<float> quiet{5e-7f, 0.0f}; // energy 2.5e-13
    std::vector<float> zero(2, 0.0f);
    EXPECT_FALSE(morvik::normaliseImpulse(quiet.data(), zero.data(), 2));
    EXPECT_EQ(quiet[0], 5e-7f);

    // The limit lies between 2.5e-13, refused, and 4e-12, accepted and scaled by 1/sqrt(4e-12) =
    // 5e5 so that 2e-6 becomes 1.
    std::vector<float> audible{2e-6f, 0.0f}; // energy 4e-12
    EXPECT_TRUE(morvik::normaliseImpulse(audible.data(), zero.data(), 2));
    EXPECT_FLOAT_EQ(audible[0], 1.0f);
}

} // namespace
