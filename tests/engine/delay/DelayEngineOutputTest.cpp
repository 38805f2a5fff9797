/*
 * Tests of the delay engine's output stage. They cover MIX and the trims, output limiting and
 * metering, mono processing, both bypass modes, ducking from a key signal, TONE, and independence
 * from the host's block size. Each case uses a freshly prepared engine that processes a Signal in
 * place through runBlock, runBlocks or process. engine->report is read after the run for meters,
 * duck gain and flags. The expected values are recomputed in the test from the same formulas, for
 * example one-pole coefficients 1 - exp(-2πf/rate) and time constants as exp(-1/(seconds·rate)).
 */
#include "EngineHarness.h"
#include "FakeImpulse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace enginetest;

namespace
{
// The loop filter's first-sample gain, used for a repeat that has passed once more around the
// loop.
const float loopLowpass = LoopFilterModel{}.c;

} // namespace

TEST(EngineOutput, MixAndTrimsScaleDryAndWet)
{
    // The NaN mix case expects the engine to fall back to a mix of 0.25.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float mix, inputDb, outputDb;
        float usedMix, inputGain, outputGain;
    };
    const auto gain = [](float db) { return static_cast<float>(std::pow(10.0, db / 20.0)); };
    // The trim rows show the ranges: input trim is held within ±24 dB (30 → 24, -30 → -24), and
    // output trim within -24 to +12 dB (20 → 12).
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
        {0.3f, 0.0f, 0.0f, 0.3f, 1.0f, 1.0f},
        {1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f},
        {nan, 0.0f, 0.0f, 0.25f, 1.0f, 1.0f},
        {0.5f, 6.0f, 0.0f, 0.5f, gain(6.0f), 1.0f},
        {0.5f, 0.0f, -6.0f, 0.5f, 1.0f, gain(-6.0f)},
        {0.5f, 30.0f, 20.0f, 0.5f, gain(24.0f), gain(12.0f)},
        {0.5f, -30.0f, -30.0f, 0.5f, gain(-24.0f), gain(-24.0f)},
    };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine();
        morvik::Parameters p = neutralParameters(100.0 / rate);
        p.mix = c.mix;
        p.inputTrimDb = c.inputDb;
        p.outputTrimDb = c.outputDb;
        // SAFE is off because 0.5 × gain(24) ≈ 7.9 would exceed the ±4 SAFE limit and spoil the
        // trim check.
        p.safe = false;
        Signal s = impulseAt(200, 10, 0.5f, 0.5f);
        runBlocks(*engine, s, p, plainPlan(), 200);
        // The input trim acts only on what enters the loop; the dry signal is untrimmed.
        EXPECT_NEAR(s.left[10], (1.0f - c.usedMix) * 0.5f * c.outputGain, 1e-6) << c.mix;
        // The repeat at sample 110 carries mix × input trim × output trim, so the trim rows check
        // both gains on the wet.
        EXPECT_NEAR(s.left[110], c.usedMix * 0.5f * c.inputGain * c.outputGain, 1e-5) << c.mix;
    }
}

TEST(EngineOutput, OutputIsLimitedAndMetered)
{
    auto engine = preparedEngine();
    morvik::Parameters p = neutralParameters(1.0);
    p.mix = 0.0f;
    // With MIX 0 the output is dry only, so +12 dB (about ×3.98) multiplies the input directly.
    p.outputTrimDb = 12.0f;
    Signal s = steady(96000, 0.5f);
    s.left[5] = 40.0f;
    runBlocks(*engine, s, p, plainPlan(), 512);
    // The spike would reach about 159 after the trim; the output is limited to 64.
    EXPECT_EQ(s.left[5], 64.0f);
    const float trim = static_cast<float>(std::pow(10.0, 12.0 / 20.0));
    EXPECT_NEAR(s.left[100], 0.5f * trim, 1e-5);
    // The spike falls in the first block, yet both peaks read 0.5-based values, because peaks
    // cover only the last 512-sample block.
    EXPECT_NEAR(engine->report.outputPeak, 0.5f * trim, 1e-5) << "peaks belong to the last block";
    EXPECT_FLOAT_EQ(engine->report.inputPeak, 0.5f);
    // 300 ms mean-square smoothing over 2 s of a steady input.
    const double settled = 1.0 - std::exp(-2.0 / 0.3);
    EXPECT_NEAR(engine->report.inputRms, 0.5 * std::sqrt(settled), 2e-3);
    EXPECT_NEAR(engine->report.outputRms, 0.5 * trim * std::sqrt(settled), 1e-2);
}

TEST(EngineOutput, MonoOutputCarriesTheAverageOfBothComputedSides)
{
    morvik::Parameters p = neutralParameters(300.0 / rate);
    p.space = 1.0f;
    p.feedback = 0.6f;
    p.mix = 0.7f;
    morvik::Plan plan = plainPlan();
    // With identical inputs on both sides, a ping routing still makes the two sides differ, so an
    // average is distinguishable from either side.
    plan.routing = morvik::routingPingL; // makes the two computed sides differ

    Signal stereo = burstyNoise(6000, 7, 4000);
    stereo.right = stereo.left;
    std::vector<float> mono = stereo.left;
    auto a = preparedEngine();
    runBlocks(*a, stereo, p, plan, 64);
    auto b = preparedEngine();
    // Engine b gets only a left pointer and null right and key pointers, in 64-sample blocks with
    // a shorter last block.
    for (std::size_t start = 0; start < mono.size(); start += 64)
        b->process(mono.data() + start, nullptr, nullptr, nullptr,
                   static_cast<int>(std::min<std::size_t>(64, mono.size() - start)), p, plan,
                   nullptr);

    bool sidesDiffer = false;
    for (std::size_t i = 0; i < mono.size(); ++i)
    {
        // The mono output must equal the stereo engine's (left + right) / 2 exactly, sample by
        // sample.
        ASSERT_EQ(mono[i], (stereo.left[i] + stereo.right[i]) / 2.0f) << i;
        sidesDiffer |= stereo.left[i] != stereo.right[i];
    }
    EXPECT_TRUE(sidesDiffer);
}

TEST(EngineOutput, SpillBypassPassesDryAtUnityAndLetsTheTailRing)
{
    // The impulse at 10 repeats at 1010 and 2010. Bypass begins at 1500, between the two repeats.
    const std::size_t delay = 1000, at = 10, bypassAt = 1500;
    auto engine = preparedEngine();
    morvik::Parameters p = neutralParameters(delay / rate);
    p.feedback = 0.5f;
    Signal s = impulseAt(5000, at, 1.0f, 1.0f);
    s.left[2600] = s.right[2600] = 1.0f; // arrives after the bypass ramp: dry only
    runBlock(*engine, s, 0, static_cast<int>(bypassAt), p, plainPlan());
    p.bypass = true;
    p.spill = true;
    runBlock(*engine, s, bypassAt, static_cast<int>(s.size() - bypassAt), p, plainPlan());

    // The second repeat at 2010 still sounds at feedback × the loop filter gain after bypass.
    EXPECT_NEAR(s.left[at + 2 * delay], 0.5f * loopLowpass, 1e-5) << "the tail keeps sounding";
    EXPECT_NEAR(s.left[2600], 1.0f, 1e-3) << "dry at unity whatever MIX says";
    // The impulse at 2600 would repeat at 3600 if it had entered the loop.
    EXPECT_NEAR(s.left[2600 + delay], 0.0f, 1e-3) << "no new input enters the loop";
}

TEST(EngineOutput, CutBypassFadesTheTailAndForgetsIt)
{
    // Bypass without spill runs from 1500 to 3000; releasing it at 3000 must not bring the tail
    // back.
    const std::size_t delay = 1000, at = 10, bypassAt = 1500, releaseAt = 3000;
    auto engine = preparedEngine();
    morvik::Parameters p = neutralParameters(delay / rate);
    p.feedback = 0.8f;
    Signal s = impulseAt(9000, at, 1.0f, 1.0f);
    runBlock(*engine, s, 0, static_cast<int>(bypassAt), p, plainPlan());
    p.bypass = true;
    p.spill = false;
    runBlock(*engine, s, bypassAt, static_cast<int>(releaseAt - bypassAt), p, plainPlan());
    p.bypass = false;
    runBlock(*engine, s, releaseAt, static_cast<int>(s.size() - releaseAt), p, plainPlan());

    // Sample 2010 lies 511 samples into the ramp that starts at 1500, so the tail is scaled by 1 -
    // 511/rampLength.
    const float tail = 1.0f - static_cast<float>(at + 2 * delay - bypassAt + 1) / rampLength;
    EXPECT_NEAR(s.left[at + 2 * delay], 0.8f * loopLowpass * tail, 1e-4);
    for (std::size_t t = bypassAt + rampLength; t < s.size(); ++t)
        ASSERT_EQ(s.left[t], 0.0f) << t;
}

TEST(EngineOutput, DuckingFollowsTheKeyEnvelope)
{
    struct Case
    {
        bool keyLeft, keyRight;
        float key; // what the envelope follows
        float depth;
    };
    // The key holds -0.5 on the left and 0.9 on the right. Rows show the envelope follows the
    // larger magnitude of the sides given, and none means 0.
    const Case cases[] = {
        {true, true, 0.9f, 1.0f},  // the larger side
        {true, false, 0.5f, 1.0f}, // left only
        {false, false, 0.0f, 1.0f}, {true, true, 0.9f, 0.5f}, {true, true, 0.0f, 0.0f},
    };
    // One-pole coefficients for an 8 ms attack and a 150 ms release.
    const auto attack = static_cast<float>(1.0 - std::exp(-1.0 / (0.008 * rate)));
    const auto release = static_cast<float>(1.0 - std::exp(-1.0 / (0.15 * rate)));
    for (const auto& c : cases)
    {
        const std::size_t n = 24000, keyEnds = 12000;
        auto engine = preparedEngine();
        morvik::Parameters p = neutralParameters(1.0 / rate);
        p.duck = c.depth;
        Signal s = steady(n, 0.5f);
        Signal key(n);
        for (std::size_t i = 0; i < keyEnds; ++i)
        {
            key.left[i] = -0.5f;
            key.right[i] = 0.9f;
        }
        // A side whose key is absent gets a null key pointer; processing runs in 100-sample
        // blocks.
        for (std::size_t start = 0; start < n; start += 100)
            engine->process(s.left.data() + start, s.right.data() + start,
                            c.keyLeft ? key.left.data() + start : nullptr,
                            c.keyRight ? key.right.data() + start : nullptr, 100, p, plainPlan(),
                            nullptr);

        float envelope = 0.0f, factor = 1.0f;
        for (std::size_t t = 0; t < n; ++t)
        {
            const float k = t < keyEnds ? c.key : 0.0f;
            envelope += (k - envelope) * (k > envelope ? attack : release);
            // The duck factor is 1 / (1 + 8 × depth × envelope); for example a settled 0.9 at
            // depth 1 gives 1/8.2 ≈ 0.122.
            factor = 1.0f / (1.0f + 8.0f * c.depth * envelope);
            if (t > 0) // the wet starts one sample in
                ASSERT_NEAR(s.left[t], 0.5f * factor, 1e-5) << c.key << " at " << t;
        }
        // The reported duck gain is the factor at the last sample.
        EXPECT_NEAR(engine->report.duckGain, factor, 1e-5);
    }
}

TEST(EngineOutput, SteadyKeyOfHalfDucksToAFifth)
{
    auto engine = preparedEngine();
    morvik::Parameters p = neutralParameters(1.0 / rate);
    p.duck = 1.0f;
    Signal s = steady(48000, 0.5f);
    const Signal key = steady(48000, 0.5f);
    runBlocks(*engine, s, p, plainPlan(), 512, nullptr, &key);
    // A settled key of 0.5 at depth 1 gives 1 / (1 + 4) = 0.2, so the 0.5 wet ends at 0.1.
    EXPECT_NEAR(engine->report.duckGain, 0.2f, 1e-5);
    EXPECT_NEAR(s.left.back(), 0.1f, 1e-5);
}

namespace
{

// The largest magnitude of either channel in the last block of a run in blocks of `size`.
float lastBlockPeak(const Signal& s, int size)
{
    // For example, 24000 samples in blocks of 37 leave a remainder of 24, so the last block starts
    // at 23976. With blocks of 64 there is no remainder and the last 64 samples are used.
    const std::size_t tail = s.size() % static_cast<std::size_t>(size);
    const std::size_t from = s.size() - (tail == 0 ? static_cast<std::size_t>(size) : tail);
    float peak = 0.0f;
    for (std::size_t i = from; i < s.size(); ++i)
        peak = std::max({peak, std::fabs(s.left[i]), std::fabs(s.right[i])});
    return peak;
}

} // namespace

TEST(EngineOutput, HostBlockSizeDoesNotChangeTheSound)
{
    struct Setup
    {
        int algorithm, routing, room;
        float tone;
        double delaySeconds;
    };
    // Delays shorter than a 64-sample block keep such blocks sample by sample while shorter
    // blocks run in stretches, so the two forms of the pass are compared too.
    const Setup setups[] = {
        {morvik::algorithmHiFi, morvik::routingStereo, morvik::roomStudio, 0.4f, 0.0123},
        {morvik::algorithmDiffuse, morvik::routingPingL, morvik::roomConcertHall, -0.5f, 0.0123},
        {morvik::algorithmGlide, morvik::routingCross, morvik::roomOff, 0.0f, 0.0123},
        {morvik::algorithmClean, morvik::routingPingR, morvik::roomImpulse, 0.2f, 0.0123},
        {morvik::algorithmHiFi, morvik::routingStereo, morvik::roomStudio, 0.4f, 45.5 / rate},
        {morvik::algorithmDiffuse, morvik::routingCross, morvik::roomOff, -0.5f, 41.25 / rate},
    };
    FakeImpulse impulse(0.25f); // block-wise and per-sample answers agree
    for (const auto& setup : setups)
    {
        morvik::Parameters p = neutralParameters(setup.delaySeconds);
        p.feedback = 0.6f;
        p.tone = setup.tone;
        p.space = 0.7f;
        p.mix = 0.4f;
        p.duck = 0.5f;
        p.lowMonoHz = 150.0f;
        p.outputTrimDb = -3.0f;
        morvik::Plan plan = plainPlan();
        plan.algorithm = setup.algorithm;
        plan.routing = setup.routing;
        plan.room = setup.room;
        const Signal in = burstyNoise(24000, 11, 4000);
        const Signal key = burstyNoise(24000, 12, 4000);

        Signal reference = in;
        auto engine = preparedEngine();
        runBlocks(*engine, reference, p, plan, 64, &impulse, &key);
        // Outputs are compared bit for bit against the 64-sample reference run, across very small,
        // odd and large block sizes.
        for (int blockSize : {1, 37, 512})
        {
            Signal out = in;
            auto other = preparedEngine();
            runBlocks(*other, out, p, plan, blockSize, &impulse, &key);
            ASSERT_EQ(out.left, reference.left) << setup.algorithm << " blocks of " << blockSize;
            ASSERT_EQ(out.right, reference.right) << setup.algorithm << " blocks of " << blockSize;
            // The meters and the duck gain follow the same samples.
            EXPECT_EQ(other->report.inputRms, engine->report.inputRms) << blockSize;
            EXPECT_EQ(other->report.outputRms, engine->report.outputRms) << blockSize;
            EXPECT_EQ(other->report.duckGain, engine->report.duckGain) << blockSize;
            // The last block differs with block size, so each run's peak is compared with its own
            // last block, not the reference's.
            EXPECT_EQ(other->report.outputPeak, lastBlockPeak(out, blockSize)) << blockSize;
        }
        EXPECT_EQ(engine->report.outputPeak, lastBlockPeak(reference, 64));
    }
}

TEST(EngineOutput, TheWetMeterReadsTheWetBeforeTheMix)
{
    // Fully wet at unity gain the output is the wet itself, so the wet peak of the last block
    // is the output's. The right channel is the louder, so a meter of the left alone reads less.
    for (int blockSize : {1, 37, 64})
    {
        morvik::Parameters p = neutralParameters(0.01);
        p.mix = 1.0f;
        p.feedback = 0.5f;
        p.space = 0.7f;
        Signal s = burstyNoise(4800, 5, 1000);
        // Scaling the left by 0.25 makes the right the louder side.
        for (float& x : s.left)
            x *= 0.25f;
        auto engine = preparedEngine();
        runBlocks(*engine, s, p, plainPlan(), blockSize);
        const float peak = lastBlockPeak(s, blockSize);
        ASSERT_GT(peak, 0.0f) << blockSize;
        // Exact equality: the wet peak must be the last block's peak across both sides.
        EXPECT_EQ(engine->report.wetPeak, peak) << blockSize;
    }
}

TEST(EngineOutput, ToneBlendsTowardsALowpassOrLiftsTheHighs)
{
    // The one-pole lowpass coefficient at hz, which is also the first sample of its impulse
    // response.
    const auto coefficient = [](double hz)
    { return static_cast<float>(1.0 - std::exp(-2.0 * M_PI * hz / rate)); };
    // The high-shelf extra gain, 10^(9t/20) - 1, reaching +9 dB at t = 1.
    const auto shelf = [](double t)
    { return static_cast<float>(std::pow(10.0, t * 9.0 / 20.0) - 1.0); };
    struct Case
    {
        float tone, firstSample;
    };
    // The negative rows fit a lowpass at 18000·(1/48)^|tone| Hz (375 Hz at -1, about 2598 Hz at
    // -0.5) blended in by |tone|. The positive rows add the highpass first sample times the shelf
    // gain, and tone 3 is treated as 1.
    const Case cases[] = {
        {-1.0f, coefficient(375.0)},
        {-0.5f, 1.0f + (coefficient(18000.0 * std::pow(1.0 / 48.0, 0.5)) - 1.0f) * 0.5f},
        {0.0f, 1.0f},
        {0.5f, 1.0f + (1.0f - coefficient(2200.0)) * shelf(0.5)},
        {1.0f, 1.0f + (1.0f - coefficient(2200.0)) * shelf(1.0)},
        {3.0f, 1.0f + (1.0f - coefficient(2200.0)) * shelf(1.0)},
    };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine();
        morvik::Parameters p = neutralParameters(100.0 / rate);
        p.tone = c.tone;
        Signal s = impulseAt(300, 10, 1.0f, 1.0f);
        runBlocks(*engine, s, p, plainPlan(), 300);
        // Sample 110 is the first sample of the repeat of the impulse at 10, so it shows the tone
        // stage's first-sample response.
        EXPECT_NEAR(s.left[110], c.firstSample, 1e-6) << c.tone;
    }
}
