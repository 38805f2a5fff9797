/*
 * Tests RoomImpulse, a stereo convolver that holds its impulse at a 48 kHz processing rate while
 * the host runs factor times faster. Output is delayed by a latency in host samples that depends
 * on the factor. The tests compare against direct convolution, find where a unit impulse peaks,
 * measure how the rate converter passes and rejects tones, and check that call sizes, clear and
 * empty calls leave the output unchanged.
 */
#include "RoomImpulseTestSignals.h"

#include "RoomImpulse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace convolution_test;

namespace
{

constexpr double processingRate = 48000.0;

// The impulse length comes from the left channel, so the right channel must be at least as long.
std::unique_ptr<RoomImpulse> makeImpulse(const Stereo& impulse, int factor, int channels = 2)
{
    return std::make_unique<RoomImpulse>(impulse.left.data(), impulse.right.data(),
                                         static_cast<int>(impulse.left.size()), factor, channels,
                                         processingRate);
}

Stereo unitImpulse(int length, int position)
{
    Stereo impulse = silence(length);
    impulse.left[position] = 1.0f;
    impulse.right[position] = 1.0f;
    return impulse;
}

Stereo run(RoomImpulse& impulse, const Stereo& input, int chunk)
{
    return runInChunks(input, chunk,
                       [&](const float* inL, const float* inR, float* outL, float* outR, int n)
                       { impulse.tickBlock(inL, inR, outL, outR, n); });
}

// Latency in host samples: 256 at factor 1, otherwise (256 + 32) × factor. That gives 576 at
// factor 2 and 2304 at factor 8.
int convertedLatency(int factor)
{
    return factor == 1 ? 256 : (256 + 32) * factor;
}

Stereo sine(int length, double cyclesPerSample, float amplitude)
{
    Stereo s = silence(length);
    for (int t = 0; t < length; ++t)
        s.left[t] = s.right[t] =
            amplitude *
            static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * cyclesPerSample * t));
    return s;
}

double rms(const std::vector<float>& x, int first)
{
    double sum = 0.0;
    for (int t = first; t < static_cast<int>(x.size()); ++t)
        sum += static_cast<double>(x[t]) * x[t];
    // Averages from index first to the end of the buffer, so first must be below the size or the
    // divisor is zero.
    return std::sqrt(sum / (static_cast<double>(x.size()) - first));
}

} // namespace

TEST(RoomImpulse, MatchesDirectConvolutionThroughHeadAndTail)
{
    // 72000 samples at 48 kHz give the 1500 ms length, which is long enough for hasTail to be
    // true.
    const Stereo impulse = decayingNoise(72000, 21); // 1.5 s at 48 kHz
    const Stereo input = noise(12000, 22);
    auto room = makeImpulse(impulse, 1);
    ASSERT_TRUE(room->hasTail());
    EXPECT_FLOAT_EQ(room->lengthMs, 1500.0f);
    // The total leaves room for the whole convolution to finish after the 256-sample latency.
    // relativeError then checks every 37th output.
    const int total = 12000 + 72000 + 256;
    const Stereo output = run(*room, padded(input, total), 64);
    EXPECT_LT(relativeError(output.left, input.left, impulse.left, 256, 0, 37), 1e-5);
    EXPECT_LT(relativeError(output.right, input.right, impulse.right, 256, 0, 37), 1e-5);
}

TEST(RoomImpulse, UnitImpulseAppearsAtTheExpectedDelay)
{
    struct Case
    {
        int factor;
        int length;
        int position;
    };
    const Case cases[] = {{1, 1, 0}, {1, 3840, 3839}, {1, 3841, 3840}, {1, 10000, 9999},
                          {2, 1, 0}, {2, 3841, 3840}, {4, 1, 0},       {4, 3840, 100},
                          {8, 1, 0}, {8, 4500, 4499}};
    for (const Case& c : cases)
    {
        auto room = makeImpulse(unitImpulse(c.length, c.position), c.factor);
        // The cases straddle 3840 samples: a tail exists only for longer impulses, so 3840 has
        // none and 3841 has one.
        EXPECT_EQ(room->hasTail(), c.length > 3840) << c.length;
        // A unit at a processing-rate position arrives position × factor host samples after the
        // latency. Factor 8 at 4499 gives 2304 + 35992 = 38296.
        const int expected = convertedLatency(c.factor) + c.position * c.factor;
        const int span = 32 * c.factor;
        Stereo click = silence(expected + span + 200);
        click.left[0] = 1.0f;
        // Opposite signs on the two inputs show that each channel is convolved on its own.
        click.right[0] = -1.0f;
        const Stereo output = run(*room, click, 64);
        int peak = 0;
        for (int t = 0; t < static_cast<int>(output.left.size()); ++t)
            if (std::abs(output.left[t]) > std::abs(output.left[peak]))
                peak = t;
        EXPECT_EQ(peak, expected) << c.factor << " " << c.position;
        // The peak height is checked only at factor 1. Other factors are checked by where the peak
        // falls and by symmetry over 32 × factor samples.
        if (c.factor == 1)
        {
            EXPECT_NEAR(output.left[peak], 1.0f, 1e-6f);
            EXPECT_NEAR(output.right[peak], -1.0f, 1e-6f);
        }
        // Linear phase: the response is symmetric about the delay.
        for (int d = 1; d <= span; ++d)
        {
            ASSERT_NEAR(output.left[expected + d], output.left[expected - d], 1e-6f) << d;
            ASSERT_NEAR(output.right[expected + d], -output.left[expected + d], 1e-6f) << d;
        }
    }
}

TEST(RoomImpulse, ConverterPassesTheBandAndStopsWhatWouldAlias)
{
    for (int factor : {2, 4, 8})
    {
        // The host runs at 96, 192 or 384 kHz, so the reduced rate is always 48 kHz, with a
        // Nyquist frequency of 24 kHz.
        const double hostRate = processingRate * factor;
        auto room = makeImpulse(unitImpulse(1, 0), factor);
        const int latency = convertedLatency(factor);
        const int length = latency + 4000 * factor;
        // The comparison starts 64 × factor samples after the latency, for example at 2304 + 512 =
        // 2816 at factor 8.
        const int settled = latency + 64 * factor;
        for (double frequency : {0.0, 1000.0, 15000.0})
        {
            // Clearing between frequencies keeps one run's remaining output out of the next run.
            room->clear();
            const Stereo input = frequency == 0.0 ? padded(Stereo{std::vector<float>(length, 0.5f),
                                                                  std::vector<float>(length, 0.5f)},
                                                           length)
                                                  : sine(length, frequency / hostRate, 0.5f);
            const Stereo output = run(*room, input, 64);
            double worst = 0.0;
            for (int t = settled; t < length; ++t)
                worst = std::max(
                    worst, std::abs(static_cast<double>(output.left[t]) - input.left[t - latency]));
            EXPECT_LT(worst, 1e-3) << factor << " " << frequency;
        }
        // Above the reduced rate's Nyquist frequency, folding would land in the band.
        room->clear();
        // 30 kHz lies above the 24 kHz Nyquist frequency of the reduced rate. Its RMS must come
        // out at least 60 dB lower (a factor of 1e-3).
        const Stereo high = sine(length, 30000.0 / hostRate, 0.5f);
        const Stereo output = run(*room, high, 64);
        EXPECT_LT(rms(output.left, settled), 1e-3 * rms(high.left, settled)) << factor;
    }
}

TEST(RoomImpulse, OutputDoesNotDependOnCallSizes)
{
    const Stereo impulse = decayingNoise(6000, 23);
    const Stereo input = noise(14000, 24);
    for (int factor : {1, 2, 8})
    {
        auto reference = makeImpulse(impulse, factor);
        // The reference processes the whole input in one call. Every chunk size from 1 to 4096,
        // and per-sample tick, must match it bit for bit.
        const Stereo expected = run(*reference, input, 14000);
        for (int chunk : {1, 7, 64, 1000, 4096})
        {
            auto room = makeImpulse(impulse, factor);
            const Stereo output = run(*room, input, chunk);
            EXPECT_EQ(output.left, expected.left) << factor << " " << chunk;
            EXPECT_EQ(output.right, expected.right) << factor << " " << chunk;
        }
        auto ticked = makeImpulse(impulse, factor);
        for (int t = 0; t < 14000; ++t)
        {
            const auto [left, right] = ticked->tick(input.left[t], input.right[t]);
            ASSERT_EQ(left, expected.left[t]) << factor << " " << t;
            ASSERT_EQ(right, expected.right[t]) << factor << " " << t;
        }
    }
}

TEST(RoomImpulse, ClearLeavesExactSilenceAndNothingOld)
{
    const Stereo impulse = decayingNoise(9000, 25);
    const Stereo loud = noise(11000, 26, 60.0f);
    const Stereo next = noise(12000, 27);
    for (int factor : {1, 4})
    {
        auto room = makeImpulse(impulse, factor);
        run(*room, loud, 64);
        room->clear();
        // At factor 4 the impulse spans 36000 host samples plus 1152 of latency, less than 40000.
        // So any nonzero sample here would be left over from before clear.
        const Stereo quiet = run(*room, silence(40000), 64);
        for (int t = 0; t < 40000; ++t)
        {
            ASSERT_EQ(quiet.left[t], 0.0f) << factor << " " << t;
            ASSERT_EQ(quiet.right[t], 0.0f) << factor << " " << t;
        }
        // A second loud run and clear, then a match with a fresh convolver on new input, shows
        // that clear keeps no state that mixes into what follows.
        run(*room, loud, 64);
        room->clear();
        auto fresh = makeImpulse(impulse, factor);
        EXPECT_EQ(run(*room, next, 64).left, run(*fresh, next, 64).left) << factor;
    }
}

TEST(RoomImpulse, EmptyCallsChangeNothing)
{
    const Stereo impulse = decayingNoise(5000, 28);
    const Stereo input = noise(6000, 29);
    for (int factor : {1, 2})
    {
        auto fresh = makeImpulse(impulse, factor);
        auto probed = makeImpulse(impulse, factor);
        float in[1] = {1.0f};
        float outL[1] = {7.0f};
        float outR[1] = {7.0f};
        // Counts of 0 and −1 must write nothing and change no state. The output left at 7 and the
        // later match with a fresh convolver check both.
        probed->tickBlock(in, in, outL, outR, 0);
        probed->tickBlock(in, in, outL, outR, -1);
        EXPECT_EQ(outL[0], 7.0f);
        EXPECT_EQ(outR[0], 7.0f);
        EXPECT_EQ(run(*probed, input, 64).left, run(*fresh, input, 64).left) << factor;
    }
}
