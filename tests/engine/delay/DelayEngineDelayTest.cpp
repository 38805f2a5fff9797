/*
 * Tests the delay path of morvik's engine through EngineHarness. The tests cover the first
 * repeat's timing and mix level, the feedback loop compared against LoopFilterModel with its
 * feedback limits, the limit of the delay to the history, Clean's crossfades and the queueing of a
 * change made during a fade, Glide's rate-limited head, the interpolation curves of the
 * algorithms, the tail guard when the delay shortens, and the loop colouring of Diffuse. Each test
 * prepares a fresh engine, runs a Signal through runBlocks or runBlock, and compares the output
 * samples or engine->report with values worked out by hand.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace enginetest;

namespace
{
// The plain plan with only the delay algorithm replaced.
morvik::Plan planWith(int algorithm)
{
    morvik::Plan plan = plainPlan();
    plan.algorithm = algorithm;
    return plan;
}

// Every input sample differs, so each output value shows which delay head read it. For example,
// sample 47999 holds 0.48.
Signal rising(std::size_t n)
{
    Signal s(n);
    for (std::size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = static_cast<float>(i + 1) * 1e-5f;
    return s;
}
} // namespace

TEST(EngineDelay, FirstRepeatArrivesOneIntervalLaterAtTheMixLevel)
{
    struct Case
    {
        int delay;
        float mix;
    };
    // One sample of delay, and 12345, which is not a multiple of the 64-sample block, make repeats
    // land across block borders.
    for (const Case c : {Case{1, 1.0f}, Case{480, 0.5f}, Case{12345, 0.3f}})
    {
        auto engine = preparedEngine();
        morvik::Parameters p = neutralParameters(c.delay / rate);
        p.mix = c.mix;
        const std::size_t at = 100;
        Signal s = impulseAt(at + c.delay + 200, at, 0.8f, 0.8f);
        runBlocks(*engine, s, p, plainPlan(), 64);
        for (std::size_t i = 0; i < s.size(); ++i)
        {
            // The dry signal is scaled by 1 - mix and the repeat by mix. For example, delay 480
            // with mix 0.5 gives 0.4 at sample 100 and 0.4 at sample 580. With delay 1, sample 102
            // must be zero, so neutral parameters give no later repeats.
            const float expected = i == at             ? 0.8f * (1.0f - c.mix)
                                   : i == at + c.delay ? 0.8f * c.mix
                                                       : 0.0f;
            ASSERT_NEAR(s.left[i], expected, 1e-6) << c.delay << " at " << i;
            ASSERT_EQ(s.right[i], s.left[i]);
        }
    }
}

TEST(EngineDelay, LaterRepeatsPassTheLoopLowpassAndDcBlocker)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float feedback, used;
    };
    // The pairs give the feedback set and the gain the loop uses: 0.5 is kept, 2 is limited to
    // 0.95, -1 gives 0, and NaN falls back to 0.35.
    for (const Case c : {Case{0.5f, 0.5f}, Case{2.0f, 0.95f}, Case{-1.0f, 0.0f}, Case{nan, 0.35f}})
    {
        const std::size_t delay = 1000;
        const std::size_t at = 10;
        auto engine = preparedEngine();
        morvik::Parameters p = neutralParameters(delay / rate);
        p.feedback = c.feedback;
        Signal s = impulseAt(at + 3 * delay + 400, at, 1.0f, 1.0f);
        runBlocks(*engine, s, p, plainPlan(), 512);

        // One channel of the loop: what is read one interval back is heard, filtered and
        // written again with the feedback gain.
        LoopFilterModel filter;
        std::vector<float> stored(s.size(), 0.0f);
        for (std::size_t t = 0; t < s.size(); ++t)
        {
            const float heard = t >= delay ? stored[t - delay] : 0.0f;
            stored[t] = (t == at ? 1.0f : 0.0f) + c.used * filter(heard);
            // The output equals the value read back from the loop, so with these parameters only
            // the wet signal is heard.
            ASSERT_NEAR(s.left[t], heard, 1e-6) << c.feedback << " at " << t;
        }
        // The second repeat exists exactly when the used feedback is positive.
        EXPECT_EQ(s.left[at + 2 * delay] != 0.0f, c.used > 0.0f) << c.feedback;
    }
}

TEST(EngineDelay, DelayIsLimitedToTheHistory)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double seconds, samples;
        bool limited;
    };
    // At 48 kHz, 768000 samples is 16 s. Anything longer is cut to that length and flagged as
    // limited. Zero, negative and NaN times give one sample without the flag, and 0.25 s is 12000
    // samples.
    const Case cases[] = {
        {20.0, 768000.0, true}, {16.0, 768000.0, false}, {16.001, 768000.0, true},
        {0.0, 1.0, false},      {-1.0, 1.0, false},      {nan, 1.0, false},
        {0.25, 12000.0, false},
    };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine();
        Signal s(64);
        runBlocks(*engine, s, neutralParameters(c.seconds), plainPlan(), 64);
        EXPECT_DOUBLE_EQ(engine->report.delayMs, c.samples * 1000.0 / rate) << c.seconds;
        EXPECT_EQ(engine->report.timeLimited, c.limited) << c.seconds;
    }
}

TEST(EngineDelay, CleanCrossFadesBetweenHeadsAndQueuesAChangeDuringAFade)
{
    auto engine = preparedEngine();
    const morvik::Plan plan = planWith(morvik::algorithmClean);
    const std::size_t change = 48000;
    Signal s = rising(change + 4000);
    const Signal in = s;
    // Each row runs one block: 0.5 s (24000 samples) for a second, then 0.25 s for 480 samples,
    // then 0.1 s. The change to 0.1 arrives during the first fade, so it waits and fades in after
    // that fade ends.
    runBlock(*engine, s, 0, static_cast<int>(change), neutralParameters(0.5), plan);
    runBlock(*engine, s, change, 480, neutralParameters(0.25), plan);
    runBlock(*engine, s, change + 480, 3520, neutralParameters(0.1), plan);

    const auto heard = [&](std::size_t now, int delay) { return in.left[now - delay]; };
    for (int k = 0; k < 4000; ++k)
    {
        const std::size_t now = change + k;
        float expected;
        if (k < rampLength)
        {
            // x equals k/rampLength and rises from 0 to 1 across each fade. Halfway through the
            // first fade, the output is the mean of the inputs 24000 and 12000 samples back.
            const float x = 1.0f - static_cast<float>(rampLength - k) / rampLength;
            expected = (1 - x) * heard(now, 24000) + x * heard(now, 12000);
        }
        else if (k < 2 * rampLength)
        {
            const float x = 1.0f - static_cast<float>(2 * rampLength - k) / rampLength;
            expected = (1 - x) * heard(now, 12000) + x * heard(now, 4800);
        }
        else
            expected = heard(now, 4800);
        ASSERT_NEAR(s.left[now], expected, 2e-6) << k;
    }
}

TEST(EngineDelay, GlideMovesTheHeadAtMostAQuarterSamplePerSample)
{
    auto engine = preparedEngine();
    const morvik::Plan plan = planWith(morvik::algorithmGlide);
    Signal s(4800);
    runBlocks(*engine, s, neutralParameters(0.1), plan, 4800);
    ASSERT_DOUBLE_EQ(engine->report.delayMs, 100.0);

    // Far from the target the one-pole approach is limited to exactly 0.25 samples per sample.
    Signal block(1000);
    runBlocks(*engine, block, neutralParameters(0.4), plan, 1000);
    // 1000 samples at the 0.25 step move the head 250 samples, from 4800 to 5050.
    EXPECT_DOUBLE_EQ(engine->report.delayMs, (4800.0 + 250.0) * 1000.0 / rate);

    double samples = 5050.0;
    int elapsed = 1000;
    while (elapsed < 144000)
    {
        Signal chunk(100);
        runBlocks(*engine, chunk, neutralParameters(0.4), plan, 100);
        const double now = engine->report.delayMs * rate / 1000.0;
        ASSERT_LE(now - samples, 25.0 + 1e-9) << elapsed;
        ASSERT_GE(now, samples) << elapsed;
        samples = now;
        elapsed += 100;
        // At the limit, the 14400-sample climb from 4800 to 19200 takes 14400 / 0.25 = 57600
        // samples. Before that point the target cannot have been reached.
        if (elapsed < 57600)
            ASSERT_LT(samples, 19200.0) << elapsed;
    }
    EXPECT_NEAR(samples, 19200.0, 0.5);
}

TEST(EngineDelay, HiFiReadsAFourPointLagrangeCurve)
{
    // An impulse read 480.25 samples later lands across four output samples.
    struct Case
    {
        int algorithm;
        float expected[4];
    };
    // The fractional part is 0.25. Clean interpolates linearly, so 0.75 lands on sample 480 and
    // 0.25 on sample 481. HiFi and Glide use four-point Lagrange weights whose sum is 1, spread
    // over samples 479 to 482.
    const Case cases[] = {
        {morvik::algorithmClean, {0.0f, 0.75f, 0.25f, 0.0f}},
        {morvik::algorithmHiFi, {-0.0546875f, 0.8203125f, 0.2734375f, -0.0390625f}},
        {morvik::algorithmGlide, {-0.0546875f, 0.8203125f, 0.2734375f, -0.0390625f}},
    };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine();
        const std::size_t at = 50;
        Signal s = impulseAt(at + 600, at, 1.0f, 1.0f);
        runBlocks(*engine, s, neutralParameters(480.25 / rate), planWith(c.algorithm), 128);
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(s.left[at + 479 + j], c.expected[j], 1e-6) << c.algorithm << " " << j;
        // The samples just outside the four must stay exactly silent.
        EXPECT_EQ(s.left[at + 478], 0.0f);
        EXPECT_EQ(s.left[at + 483], 0.0f);
    }
}

TEST(EngineDelay, HiFiReturnsStoredSamplesAtWholeDelays)
{
    auto engine = preparedEngine();
    Signal s = rising(2000);
    const Signal in = s;
    runBlocks(*engine, s, neutralParameters(480.0 / rate), planWith(morvik::algorithmHiFi), 100);
    // At a whole-sample delay the interpolation must return the stored input itself, which the
    // 1e-9 tolerance checks.
    for (std::size_t i = 480; i < s.size(); ++i)
        ASSERT_NEAR(s.left[i], in.left[i - 480], 1e-9) << i;
}

TEST(EngineDelay, ShorteningTheDelayKeepsARepeatInFlightAudible)
{
    // An impulse at 100 is due at 100 + 24000 with a 500 ms delay. Shortening to 250 ms at 20000
    // moves the head past it; the tail guard still plays it.
    auto engine = preparedEngine();
    Signal s = impulseAt(30000, 100, 1.0f, 1.0f);
    runBlock(*engine, s, 0, 20000, neutralParameters(0.5), plainPlan());
    runBlock(*engine, s, 20000, 10000, neutralParameters(0.25), plainPlan());
    EXPECT_NEAR(s.left[24100], 1.0f, 1e-6);

    auto glide = preparedEngine();
    Signal g = impulseAt(30000, 100, 1.0f, 1.0f);
    runBlock(*glide, g, 0, 20000, neutralParameters(0.5), planWith(morvik::algorithmGlide));
    runBlock(*glide, g, 20000, 10000, neutralParameters(0.25), planWith(morvik::algorithmGlide));
    float peak = 0.0f;
    // This window holds the time at which the 500 ms repeat of the impulse was due.
    for (std::size_t i = 24000; i < 24200; ++i)
        peak = std::max(peak, std::fabs(g.left[i]));
    EXPECT_LT(peak, 0.5f) << "the glide head has moved on and no guard is used";
}

TEST(EngineDelay, DiffuseColoursOnlyWhatReentersTheLoop)
{
    // On an impulse the two allpasses (gain 0.5) answer at once with 0.25 of it, blended in by
    // 0.65; the first repeat is heard as it was written.
    const std::size_t delay = 1000, at = 10;
    float secondRepeat[2];
    for (int algorithm : {morvik::algorithmClean, morvik::algorithmDiffuse})
    {
        auto engine = preparedEngine();
        morvik::Parameters p = neutralParameters(delay / rate);
        p.feedback = 0.5f;
        Signal s = impulseAt(at + 2 * delay + 10, at, 1.0f, 1.0f);
        runBlocks(*engine, s, p, planWith(algorithm), 64);
        EXPECT_NEAR(s.left[at + delay], 1.0f, 1e-6) << algorithm;
        // Index 0 holds Clean and index 1 holds Diffuse.
        secondRepeat[algorithm == morvik::algorithmDiffuse] = s.left[at + 2 * delay];
    }
    // Clean's second repeat is the feedback gain 0.5 times the loop filter's c. Diffuse scales
    // this by 0.35 + 0.65 × 0.25 = 0.5125.
    EXPECT_NEAR(secondRepeat[0], 0.5f * LoopFilterModel{}.c, 1e-6);
    EXPECT_NEAR(secondRepeat[1] / secondRepeat[0], 0.35f + 0.65f * 0.25f, 1e-5);
}
