/*
 * Tests the rate helpers for impulse files: the range of host rates accepted, the factor that
 * divides the host rate into the processing rate, and the length an impulse takes once converted.
 */
#include "ImpulseProcessingRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(WavImpulseRate, HostRateRange)
{
    EXPECT_FALSE(morvik::impulseHostRateIsAccepted(7999.0));
    EXPECT_TRUE(morvik::impulseHostRateIsAccepted(8000.0));
    EXPECT_TRUE(morvik::impulseHostRateIsAccepted(384000.0));
    EXPECT_FALSE(morvik::impulseHostRateIsAccepted(384001.0));
    EXPECT_FALSE(morvik::impulseHostRateIsAccepted(std::nan("")));
    EXPECT_FALSE(morvik::impulseHostRateIsAccepted(std::numeric_limits<double>::infinity()));
}

struct FactorCase
{
    double fileRate;
    double hostRate;
    int factor;
};

TEST(WavImpulseRate, FactorIsTheLowestDivisionCarryingTheFile)
{
    // Every case fits one rule: the largest power-of-two factor for which host/factor stays at or
    // above both the file rate and 44100 Hz. So 8000 at 88199 gives 1 because 88199/2 is just
    // under 44100, and 22050 at 96000 gives 2 because 96000/4 = 24000 is too low.
    const FactorCase cases[] = {
        {48000, 96000, 2},  {44100, 48000, 1},   {96000, 48000, 1},   {44100, 384000, 8},
        {8000, 88199, 1},   {8000, 88200, 2},    {22050, 96000, 2},   {44100, 176400, 4},
        {44100, 176399, 2}, {192000, 384000, 2}, {192000, 383999, 1}, {48000, 384000, 8},
        {96000, 384000, 4}, {8000, 8000, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(morvik::impulseProcessingFactor(c.fileRate, c.hostRate), c.factor)
            << c.fileRate << " Hz file at " << c.hostRate << " Hz";
}

TEST(WavImpulseRate, LengthRoundsUpAndIsAtLeastOne)
{
    // The length is rounded up and is at least one: 3 samples from 96 to 48 kHz give 1.5, which
    // becomes 2, and 1 sample gives 0.5, which becomes 1.
    EXPECT_EQ(morvik::impulseProcessingLength(144000, 44100, 48000), 156735); // 156734.69
    EXPECT_EQ(morvik::impulseProcessingLength(44100, 44100, 48000), 48000);
    EXPECT_EQ(morvik::impulseProcessingLength(1, 96000, 48000), 1);
    EXPECT_EQ(morvik::impulseProcessingLength(3, 96000, 48000), 2);
    EXPECT_EQ(morvik::impulseProcessingLength(576000, 192000, 383999), 1151997);
}

} // namespace
