/*
 * Tests the framing of DelayEngine around its delay. prepare limits the rate and sizes the history
 * and the fades; process leaves the buffers untouched when the engine is unprepared, the block is
 * empty or a channel pointer is null; input is sanitised and limited before it is heard or stored;
 * read returns interpolated values only inside the valid history; reset forgets earlier sound and
 * the report; and the first block after a reset takes its parameters without smoothing. The
 * expected values come from small worked examples at the prepared rate.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace enginetest;
using morvik::DelayEngine;

namespace
{
constexpr double dnan = std::numeric_limits<double>::quiet_NaN();
constexpr float fnan = std::numeric_limits<float>::quiet_NaN();
constexpr float finf = std::numeric_limits<float>::infinity();
} // namespace

TEST(EngineFrame, PrepareLimitsTheRateAndSizesHistoryAndFades)
{
    struct Case
    {
        double requested, rate;
        std::uint64_t history;
        int ramp, fade;
    };
    // The rate is limited to the range 8000 to 384000, and NaN falls back to 48000. The history is
    // 16 s of samples plus 8, for example 768000 + 8 at 48 kHz. The ramp is rate/50 and the fade
    // rate/200, so 44.1 kHz gives 882 and 220 (from 220.5).
    const Case cases[] = {
        {48000.0, 48000.0, 768008, 960, 240},      {dnan, 48000.0, 768008, 960, 240},
        {500000.0, 384000.0, 6144008, 7680, 1920}, {4000.0, 8000.0, 128008, 160, 40},
        {44100.0, 44100.0, 705608, 882, 220},
    };
    for (const auto& c : cases)
    {
        DelayEngine engine;
        engine.prepare(c.requested);
        EXPECT_EQ(engine.preparedSampleRate(), c.rate) << c.requested;
        EXPECT_EQ(engine.historyLength(), c.history) << c.requested;
        EXPECT_EQ(engine.rampSamples(), c.ramp) << c.requested;
        EXPECT_EQ(engine.fadeSamples(), c.fade) << c.requested;
    }
}

TEST(EngineFrame, UnpreparedEngineOrEmptyBlockLeavesTheBufferAlone)
{
    DelayEngine unprepared;
    Signal s = impulseAt(16, 3, 0.5f, -0.25f);
    const Signal before = s;
    runBlocks(unprepared, s, neutralParameters(0.001), plainPlan(), 16);
    EXPECT_EQ(s.left, before.left);
    EXPECT_EQ(s.right, before.right);

    auto engine = preparedEngine();
    // An empty block, and a block with a null left pointer, must both leave the buffers alone and
    // advance no sample count.
    engine->process(s.left.data(), s.right.data(), nullptr, nullptr, 0, neutralParameters(0.001),
                    plainPlan(), nullptr);
    engine->process(nullptr, s.right.data(), nullptr, nullptr, 16, neutralParameters(0.001),
                    plainPlan(), nullptr);
    EXPECT_EQ(s.left, before.left);
    EXPECT_EQ(s.right, before.right);
    EXPECT_EQ(engine->report.samplesReported, 0u);
}

TEST(EngineFrame, InputIsSanitisedBeforeItIsHeardOrStored)
{
    // NaN and infinities become 0, and ±1000 is limited to ±64 before it is heard. With safe off,
    // the value written to the loop is limited to ±16. For example, at i = 4 the output is 0.5 ×
    // -64 + 0.5 × 16 = -24.
    const float in[] = {fnan, finf, -finf, 1000.0f, -1000.0f, 3.0f};
    const float dry[] = {0.0f, 0.0f, 0.0f, 64.0f, -64.0f, 3.0f};
    auto engine = preparedEngine();
    morvik::Parameters p = neutralParameters(1.0 / rate);
    p.mix = 0.5f;
    p.safe = false;
    Signal s(7);
    for (int i = 0; i < 6; ++i)
        s.left[i] = s.right[i] = in[i];
    runBlocks(*engine, s, p, plainPlan(), 7);
    // Half the sanitised input now, half of what the loop stored (limited to 16) one sample later.
    for (int i = 0; i < 7; ++i)
    {
        const float now = i < 6 ? dry[i] : 0.0f;
        const float stored = i > 0 ? std::clamp(dry[i - 1], -16.0f, 16.0f) : 0.0f;
        EXPECT_FLOAT_EQ(s.left[i], 0.5f * now + 0.5f * stored) << i;
        EXPECT_FLOAT_EQ(s.right[i], s.left[i]) << i;
    }
    // The input peak is measured after the limit, so it reads 64 and not 1000.
    EXPECT_EQ(engine->report.inputPeak, 64.0f);
}

TEST(EngineFrame, ReadInterpolatesLinearlyWithinTheValidHistoryOnly)
{
    // At 8 kHz the history holds 128008 samples.
    auto engine = preparedEngine(8000.0);
    const auto size = engine->historyLength();
    Signal s(size + 10);
    for (std::size_t i = 0; i < s.size(); ++i)
        s.left[i] = s.right[i] = static_cast<float>(i % 100) * 0.01f;
    runBlocks(*engine, s, neutralParameters(0.5), plainPlan(), 512);
    const auto now = static_cast<double>(engine->report.samplesReported);
    ASSERT_EQ(now, static_cast<double>(s.size()));

    // Rebuilds the value written at absolute sample time t.
    const auto stored = [](double t)
    { return static_cast<float>(static_cast<long>(t) % 100) * 0.01f; };
    EXPECT_EQ(engine->read(0, now - 1), stored(now - 1));
    // A time 40.25 samples back lies a quarter of the way from sample now-40 to sample now-41, so
    // the newer sample gets weight 0.75.
    EXPECT_FLOAT_EQ(engine->read(1, now - 40.25),
                    0.25f * stored(now - 41) + 0.75f * stored(now - 40));
    // Times at or after now, NaN times and channel 2 read as 0. Only times from now-(size-3)
    // onwards count as held. The one before it reads as 0.
    EXPECT_EQ(engine->read(0, now), 0.0f);
    EXPECT_EQ(engine->read(0, now + 3), 0.0f);
    EXPECT_EQ(engine->read(0, dnan), 0.0f);
    EXPECT_EQ(engine->read(2, now - 1), 0.0f);
    EXPECT_EQ(engine->read(0, now - static_cast<double>(size - 2)), 0.0f);
    EXPECT_EQ(engine->read(0, now - static_cast<double>(size - 3)),
              stored(now - static_cast<double>(size - 3)));
}

TEST(EngineFrame, ResetForgetsEarlierSoundWithoutClearingMemory)
{
    auto engine = preparedEngine();
    Signal s(2000);
    std::fill(s.left.begin(), s.left.end(), 1.0f);
    std::fill(s.right.begin(), s.right.end(), 1.0f);
    runBlocks(*engine, s, neutralParameters(0.01), plainPlan(), 256);
    engine->reset();
    EXPECT_EQ(engine->report.duckGain, 1.0f);
    EXPECT_EQ(engine->report.samplesReported, 0u);

    const double resetAt = 2000.0;
    // After reset, sound from before the reset reads as silence, though the memory is not cleared.
    EXPECT_EQ(engine->read(0, resetAt - 10), 0.0f);

    Signal after(10);
    std::fill(after.left.begin(), after.left.end(), 1.0f);
    std::fill(after.right.begin(), after.right.end(), 1.0f);
    runBlocks(*engine, after, neutralParameters(0.01), plainPlan(), 10);
    // Sample times continue from 2000, so the 1.0 still in memory at 1999 reads as 0. Reads
    // between 1999 and 2000 then rise linearly to the newly written 1.0.
    EXPECT_EQ(engine->read(0, resetAt - 1.01), 0.0f);
    for (double f : {0.0, 0.25, 0.5, 0.9})
        EXPECT_FLOAT_EQ(engine->read(0, resetAt - 1 + f), static_cast<float>(f)) << f;
    EXPECT_EQ(engine->read(0, resetAt + 3), 1.0f);
}

TEST(EngineFrame, FirstBlockAfterResetAppliesParametersAtOnce)
{
    // Dry input of 1 and no wet yet: the output is 1 - MIX.
    for (bool resetFirst : {false, true})
    {
        auto engine = preparedEngine();
        morvik::Parameters p = neutralParameters(1.0);
        p.mix = 0.2f;
        Signal s(64);
        std::fill(s.left.begin(), s.left.end(), 1.0f);
        std::fill(s.right.begin(), s.right.end(), 1.0f);
        Signal first = s;
        runBlocks(*engine, first, p, plainPlan(), 64);
        EXPECT_FLOAT_EQ(first.left[0], 0.8f);
        if (resetFirst)
            engine->reset();
        p.mix = 0.8f;
        runBlocks(*engine, s, p, plainPlan(), 64);
        // Without a reset, mix moves towards 0.8 over 480 samples, so the first sample has taken
        // only 0.6/480 of the step. After a reset it is 0.8 at once.
        const float expected = resetFirst ? 0.2f : 1.0f - (0.2f + 0.6f / 480.0f);
        EXPECT_NEAR(s.left[0], expected, 1e-6) << resetFirst;
    }
}
