/*
 * Checks resampleImpulse, which converts two channels from the file rate to a processing rate,
 * against a windowed-sinc sum written out term by term. Further cases cover equal rates, a sine, a
 * unit impulse with DC, and outputs beyond the input's reach. Output buffers are filled with -99
 * first, so any sample the resampler skips fails a comparison.
 */
#include "ImpulseResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{

constexpr double pi = std::numbers::pi;

// The windowed-sinc sum written out term by term.
double expectedSample(const std::vector<float>& in, double r, int64_t k)
{
    // g is the cutoff as a fraction of the input rate, 1 when going up and 1/r when going down.
    // The half-width L in input samples widens as the cutoff falls, so r = 2 gives g = 0.5 and L =
    // 32.
    const double g = std::min(1.0, 1.0 / r);
    const auto L = static_cast<int64_t>(std::ceil(16.0 / g));
    // Output k sits at input position t = k·r. Inputs j from c − L + 1 to c + L, clipped to the
    // buffer, are weighted by the scaled sinc and a raised-cosine window of half-width L.
    const double t = static_cast<double>(k) * r;
    const auto c = static_cast<int64_t>(t);
    const int64_t frames = static_cast<int64_t>(in.size());
    double sum = 0.0;
    for (int64_t j = std::max<int64_t>(0, c - L + 1); j <= std::min(c + L, frames - 1); ++j)
    {
        const double x = t - static_cast<double>(j);
        const double a = g * pi * x;
        const double sinc = std::fabs(a) < 1e-9 ? 1.0 : std::sin(a) / a;
        sum += in[j] * g * sinc * (0.5 + 0.5 * std::cos(pi * x / static_cast<double>(L)));
    }
    return sum;
}

struct Resampled
{
    std::vector<float> left, right;
};

Resampled resample(const std::vector<float>& left, const std::vector<float>& right, double fileRate,
                   double rate, int64_t length)
{
    Resampled out{std::vector<float>(length, -99.0f), std::vector<float>(length, -99.0f)};
    const float* in[2] = {left.data(), right.data()};
    float* o[2] = {out.left.data(), out.right.data()};
    morvik::resampleImpulse(in, static_cast<int64_t>(left.size()), fileRate, rate, o, length);
    return out;
}

std::vector<float> noise(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v)
        x = dist(gen);
    return v;
}

TEST(WavImpulseResample, EqualRatesCopy)
{
    const auto left = noise(100, 1), right = noise(100, 2);
    const auto out = resample(left, right, 48000, 48000, 100);
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
}

TEST(WavImpulseResample, MatchesTheWindowedSincSum)
{
    struct Rates
    {
        double file, processing;
    };
    // Up (g = 1, L = 16), down by two (g = 0.5, L = 32), a large down step and a
    // large up step.
    for (const Rates rates :
         {Rates{44100, 48000}, Rates{96000, 48000}, Rates{192000, 44100}, Rates{8000, 48000}})
    {
        const auto left = noise(400, 3), right = noise(400, 4);
        const double r = rates.file / rates.processing;
        // ceil(400/r) outputs cover all 400 inputs. From 192 to 44.1 kHz, r ≈ 4.354, which gives
        // 92 outputs.
        const auto length = static_cast<int64_t>(std::ceil(400 / r));
        const auto out = resample(left, right, rates.file, rates.processing, length);
        for (int64_t k = 0; k < length; ++k)
        {
            ASSERT_NEAR(out.left[k], expectedSample(left, r, k), 1e-5) << rates.file << " k " << k;
            ASSERT_NEAR(out.right[k], expectedSample(right, r, k), 1e-5)
                << rates.file << " k " << k;
        }
    }
}

TEST(WavImpulseResample, SineKeepsItsShapeAt48kHz)
{
    const double f = 1000.0;
    std::vector<float> sine(4410);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<float>(std::sin(2 * pi * f * static_cast<double>(i) / 44100.0));
    // 4410 samples at 44.1 kHz last 0.1 s, which is 4800 samples at 48 kHz.
    const auto out = resample(sine, sine, 44100, 48000, 4800);
    // Away from the edges, where the kernel is whole.
    for (int k = 100; k < 4700; ++k)
        ASSERT_NEAR(out.left[k], std::sin(2 * pi * f * k / 48000.0), 2e-3) << k;
}

TEST(WavImpulseResample, UnitImpulseGivesTheKernelAndDcPasses)
{
    // 96 kHz to 48 kHz: a unit sample at 10 lands on output 5 with weight g = 0.5.
    std::vector<float> unit(64, 0.0f);
    unit[10] = 1.0f;
    const auto out = resample(unit, unit, 96000, 48000, 32);
    EXPECT_NEAR(out.left[5], 0.5, 1e-7);
    // Output 6 maps to input 12, two samples past the unit, where g·π·x = −π puts the sinc on its
    // zero.
    EXPECT_NEAR(out.left[6], 0.5 * std::sin(pi) / pi, 1e-7); // a zero crossing

    const std::vector<float> dc(400, 1.0f);
    const auto level = resample(dc, dc, 96000, 48000, 200);
    // The first and last 40 outputs are left out because the kernel is cut short there. In the
    // middle the weights sum close to one, so a level of 1 stays within 2e-3.
    for (int k = 40; k < 160; ++k)
        ASSERT_NEAR(level.left[k], 1.0, 2e-3) << k;
}

TEST(WavImpulseResample, OutputWithNoInputInReachIsSilent)
{
    // One input sample, 8 kHz to 48 kHz: r = 1/6, L = 16, so from t = 16 (k = 96)
    // on the window holds no input.
    const std::vector<float> one{1.0f};
    const auto out = resample(one, one, 8000, 48000, 120);
    // Output 95 sits at t ≈ 15.83, still within L = 16 of input 0, so it must carry a nonzero
    // share of that sample.
    EXPECT_NEAR(out.left[95], expectedSample(one, 8000.0 / 48000.0, 95), 1e-7);
    EXPECT_NE(out.left[95], 0.0f);
    for (int k = 96; k < 120; ++k)
        EXPECT_EQ(out.left[k], 0.0f) << k;
}

} // namespace
