/*
 * Checks, through whole runs of a prepared engine, the story of timed events that drive the delay:
 * when the first event starts, which stage each repeat brings, how far apart events fall, and how
 * each stage's level, pan, timing, mute and tone reach the output. Every test builds a fresh
 * engine with preparedEngine, fills Parameters and a Plan, and runs a Signal either through
 * runCollectingEvents, comparing the returned events, or through runBlocks, comparing output
 * samples. The expected values are worked out in the test itself, and expectedEvents turns a first
 * sample, a spacing cycle and a stage list into the event list a run should give.
 */
#include "StoryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace storytest;

namespace
{

// Builds one event per entry of stages, the first at first and each later one advanced by spacing
// taken cyclically by event index. For example, first 1010 and spacing {1250, 750} give 1010,
// 2260, 3010, 4260 and so on. spacing must not be empty, since the index is taken modulo its size.
std::vector<Event> expectedEvents(std::uint64_t first, const std::vector<std::uint64_t>& spacing,
                                  const std::vector<int>& stages)
{
    std::vector<Event> events;
    std::uint64_t at = first;
    for (std::size_t k = 0; k < stages.size(); ++k)
    {
        events.push_back({at, stages[k]});
        // The gap after event k is spacing[k % size], so a two-entry spacing alternates the gap
        // after even and odd events.
        at += spacing[k % spacing.size()];
    }
    return events;
}

} // namespace

// Each event falls one delay after the first audible sample, at 300 + 100 = 400, and the stage
// index wraps at the plan's effective stage count.
TEST(EngineStory, FirstAudibleSampleStartsEventsThatWalkTheStages)
{
    struct Case
    {
        int count;
        std::vector<int> stages;
    };
    const Case cases[] = {
        {3, {0, 1, 2, 0, 1, 2}},
        {0, {0, 0, 0}},                       // acts as 1
        {12, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1}}, // acts as 8
    };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine();
        const morvik::Parameters p = storyParameters(100);
        const morvik::Plan plan = uniformPlan(c.count);
        // Input at 1e-6 is still silence; the first louder sample starts the story.
        Signal s(300 + 100 * c.stages.size() + 50);
        for (std::size_t i = 0; i < 300; ++i)
        {
            s.left[i] = 1e-6f;
            s.right[i] = -1e-6f;
        }
        s.left[300] = 1e-3f;
        // The whole signal runs in one call, so block boundaries play no part here.
        const auto events = runCollectingEvents(*engine, s, p, plan, 0, s.size());
        EXPECT_EQ(events, expectedEvents(400, {100}, c.stages)) << "count " << c.count;
    }
}

TEST(EngineStory, HoldBypassAndAClosedThrowKeepTheStoryFromStartingButNeverStopIt)
{
    enum Block
    {
        hold,
        bypass,
        closedThrow,
        openThrow
    };
    struct Case
    {
        Block block;
        bool starts;
    };
    const Case cases[] = {{hold, false}, {bypass, false}, {closedThrow, false}, {openThrow, true}};
    for (const auto& c : cases)
    {
        // Sets exactly one blocking condition from the case. closedThrow and openThrow both set
        // throwOnly and differ only in throwFired below.
        const auto applied = [&](morvik::Parameters& p, morvik::Plan& plan)
        {
            p.hold = c.block == hold;
            p.bypass = c.block == bypass;
            plan.throwOnly = c.block == closedThrow || c.block == openThrow;
        };
        const morvik::Parameters plainParameters = storyParameters(200);
        const morvik::Plan plainStages = uniformPlan(1);
        morvik::Parameters p = plainParameters;
        morvik::Plan plan = plainStages;
        applied(p, plan);
        p.throwFired = c.block == openThrow; // a 125 ms window from the first sample

        auto engine = preparedEngine();
        // The impulse lands at sample 100, so with a 200-sample delay an unblocked story gives
        // events at 300, 500, 700 and 900 within the 1000 samples.
        Signal s = impulseAt(1000, 100, 0.5f, 0.5f);
        const auto events = runCollectingEvents(*engine, s, p, plan, 0, s.size());
        if (c.starts)
            EXPECT_EQ(events, expectedEvents(300, {200}, {0, 0, 0, 0})) << c.block;
        else
            EXPECT_TRUE(events.empty()) << c.block;

        // Switched on once the story runs, the same settings do not stop it.
        auto running = preparedEngine();
        Signal t = impulseAt(1000, 100, 0.5f, 0.5f);
        // The first run stops at 250. That is after the impulse at 100 has started the story, but
        // before its first event at 300.
        auto first = runCollectingEvents(*running, t, plainParameters, plainStages, 0, 250);
        morvik::Parameters later = plainParameters;
        morvik::Plan laterPlan = plainStages;
        applied(later, laterPlan);
        // The same engine continues from 250 with the blocking settings applied. The combined
        // event list must equal an uninterrupted run.
        const auto rest = runCollectingEvents(*running, t, later, laterPlan, 250, t.size());
        first.insert(first.end(), rest.begin(), rest.end());
        EXPECT_EQ(first, expectedEvents(300, {200}, {0, 0, 0, 0})) << c.block;
    }
}

// The cases fit a shift of ±25% of the delay scaled by swing times evolve. At delay 1000, swing 1
// and evolve 0.5 give ±125, so 1125 and 875. A negative swing swaps the two gaps, and NaN, zero
// evolve, Drift and Echo give even spacing.
TEST(EngineStory, GrooveSwingAlternatesTheSpacingByEventParity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int behavior, count;
        float swing, evolve;
        std::uint64_t even, odd; // interval after an even and after an odd event
    };
    const Case cases[] = {
        {morvik::behaviorGroove, 2, 1.0f, 1.0f, 1250, 750},
        {morvik::behaviorGroove, 2, -1.0f, 1.0f, 750, 1250},
        {morvik::behaviorGroove, 2, 1.0f, 0.5f, 1125, 875},
        {morvik::behaviorGroove, 3, 1.0f, 1.0f, 1250, 750}, // the event counts, not the stage
        {morvik::behaviorGroove, 2, 3.0f, 1.0f, 1250, 750}, // limited to 1
        {morvik::behaviorGroove, 2, nan, 1.0f, 1000, 1000},
        {morvik::behaviorGroove, 2, 1.0f, 0.0f, 1000, 1000},
        {morvik::behaviorDrift, 2, 1.0f, 1.0f, 1000, 1000},
        {morvik::behaviorEcho, 2, 1.0f, 1.0f, 1000, 1000},
    };
    for (const auto& c : cases)
    {
        morvik::Parameters p = storyParameters(1000);
        p.behavior = c.behavior;
        p.swing = c.swing;
        p.evolve = c.evolve;
        auto engine = preparedEngine();
        // The impulse at 10 puts the first event at 1010. Six events then fit before 6500: the
        // last falls at 6260 with swing and at 6010 without.
        Signal s = impulseAt(6500, 10, 0.5f, 0.5f);
        const auto events = runCollectingEvents(*engine, s, p, uniformPlan(c.count), 0, s.size());
        std::vector<int> stages;
        // The stage cycles by count while the gap cycles by parity. The three-stage case shows
        // that the spacing follows the event number and not the stage.
        for (int k = 0; k < 6; ++k)
            stages.push_back(k % c.count);
        EXPECT_EQ(events, expectedEvents(1010, {c.even, c.odd}, stages))
            << c.behavior << " swing " << c.swing << " evolve " << c.evolve;
    }
}

TEST(EngineStory, ChangingTheDelayStretchesTheTimeLeftToTheNextEvent)
{
    auto engine = preparedEngine();
    const morvik::Plan plan = uniformPlan(1);
    Signal s = impulseAt(120000, 100, 0.5f, 0.5f);
    // The first event is one 24000-sample delay after the impulse at 100, and the change comes
    // 12000 samples later.
    const std::uint64_t first = 100 + 24000;
    const std::uint64_t change = first + 12000; // half the interval left
    auto events = runCollectingEvents(*engine, s, storyParameters(24000), plan, 0, change);
    const auto later =
        runCollectingEvents(*engine, s, storyParameters(48000), plan, change, s.size());
    events.insert(events.end(), later.begin(), later.end());

    // The 20 ms cross-fade moves the applied delay a from 24000 to 48000 linearly; the time
    // left r obeys d(r/a)/dn = -1/a, so r/a falls from 0.5 by 0.04 ln 2 during the fade.
    const double afterFade = 960.0 + 48000.0 * (0.5 - 0.04 * std::log(2.0));
    // The three events are 24100, about 59729 and about 107729. The next would come 48000 later,
    // beyond the 120000-sample signal.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].sample, first);
    EXPECT_NEAR(static_cast<double>(events[1].sample), static_cast<double>(change) + afterFade,
                2.0);
    EXPECT_EQ(events[2].sample - events[1].sample, 48000u);
}

TEST(EngineStory, StageLevelFollowsLevelIntensityAndEvolve)
{
    // Converts decibels to a linear amplitude factor.
    const auto db = [](double v) { return static_cast<float>(std::pow(10.0, v / 20.0)); };
    struct Case
    {
        float levelDb, intensity, evolve;
        bool mute;
        float gain;
    };
    // The unmuted cases fit a gain in dB of twice level times intensity times evolve, with level
    // limited to -24: for example 6 × 1 × 2 gives +12, and -30 counts as -24, giving -48. The
    // muted cases fit a linear gain of 1 − 2 × intensity × evolve, such as 1 − 0.25 = 0.75.
    const Case cases[] = {
        {-24.0f, 0.5f, 1.0f, false, db(-24.0)}, {-24.0f, 0.5f, 0.0f, false, 1.0f},
        {-24.0f, 0.5f, 0.5f, false, db(-12.0)}, {6.0f, 1.0f, 1.0f, false, db(12.0)},
        {-30.0f, 1.0f, 1.0f, false, db(-48.0)}, // limited to -24 dB
        {0.0f, 0.5f, 0.25f, true, 0.75f},       // the legacy dip replaces the level
        {-24.0f, 0.5f, 1.0f, true, 0.0f},       {-24.0f, 0.5f, 0.0f, true, 1.0f},
    };
    for (const auto& c : cases)
    {
        morvik::Stage stage;
        stage.levelDb = c.levelDb;
        stage.intensity = c.intensity;
        stage.mute = c.mute;
        morvik::Parameters p = storyParameters(1000);
        p.evolve = c.evolve;
        auto engine = preparedEngine();
        // The input holds 0.5 from sample 100. By sample 3000 the first event at 1100 and its 20
        // ms moves are long past, so the output should be a steady 0.5 times the stage gain.
        Signal s = steadyFrom(4000, 100, 0.5f);
        runBlocks(*engine, s, p, uniformPlan(1, stage), 64);
        EXPECT_NEAR(s.left[3000], 0.5f * c.gain, 1e-5) << c.levelDb << " evolve " << c.evolve;
        EXPECT_NEAR(s.right[3000], 0.5f * c.gain, 1e-5) << c.levelDb << " evolve " << c.evolve;
    }
}

TEST(EngineStory, EachRepeatTakesItsStageLevelFromItsEventOn)
{
    morvik::Plan plan = uniformPlan(2);
    plan.stages[1].levelDb = -24.0f; // intensity 0.5: 24 dB down at evolve 1
    // This is -24 dB of 0.5, about 0.0316.
    const float quiet = 0.5f * static_cast<float>(std::pow(10.0, -1.2));
    auto engine = preparedEngine();
    Signal s = steadyFrom(20000, 100, 0.5f);
    runBlocks(*engine, s, storyParameters(4800), plan, 64);
    // Events fall at 100 + (k + 1) × 4800. Event 1 at 9700 brings the quiet stage 1, and event 2
    // at 14500 brings stage 0 back.
    const std::size_t e1 = 100 + 2 * 4800, e2 = 100 + 3 * 4800;
    EXPECT_NEAR(s.left[e1 - 1], 0.5f, 1e-6);
    // No look-ahead: the 20 ms move starts at the event itself.
    EXPECT_NEAR(s.left[e1 + 479], 0.5f + (quiet - 0.5f) * 0.5f, 1e-5);
    EXPECT_NEAR(s.left[e1 + 1000], quiet, 1e-6);
    EXPECT_NEAR(s.left[e2 - 1], quiet, 1e-6);
    // By 1000 samples after e2 the level is back at the full 0.5 of stage 0.
    EXPECT_NEAR(s.left[e2 + 1000], 0.5f, 1e-6);
}

TEST(EngineStory, TimingOffsetMovesTheHeardRepeatLater)
{
    struct Case
    {
        float offset, intensity, evolve;
        std::size_t heardAfter;
    };
    // The cases fit an extra delay of 2 × offset × intensity × evolve intervals: 0.5 × 1 × 1 gives
    // two intervals, or 2000 samples. Any halving gives 1500, and zero evolve leaves the plain
    // 1000.
    const Case cases[] = {
        {0.5f, 1.0f, 1.0f, 2000}, {0.25f, 1.0f, 1.0f, 1500}, {0.5f, 0.5f, 1.0f, 1500},
        {0.5f, 1.0f, 0.5f, 1500}, {0.5f, 1.0f, 0.0f, 1000},
    };
    for (const auto& c : cases)
    {
        morvik::Stage stage;
        stage.offset = c.offset;
        stage.intensity = c.intensity;
        morvik::Parameters p = storyParameters(1000);
        p.evolve = c.evolve;
        auto engine = preparedEngine();
        const std::size_t at = 2000; // after the 20 ms timing ramp
        Signal s = impulseAt(5000, at, 1.0f, 1.0f);
        runBlocks(*engine, s, p, uniformPlan(1, stage), 64);
        // Every sample from the impulse on is checked. That demands a single repeat of full height
        // exactly at heardAfter, so the offset moves the repeat without smearing or splitting it.
        for (std::size_t i = at; i < s.size(); ++i)
            ASSERT_NEAR(s.left[i], i == at + c.heardAfter ? 1.0f : 0.0f, 1e-6)
                << "offset " << c.offset << " evolve " << c.evolve << " at " << i;
    }
}

TEST(EngineStory, TimingOffsetBeyondTheHistoryIsReported)
{
    struct Case
    {
        double seconds;
        float offset;
        bool limited;
    };
    // Offset 0.5 at intensity 1 reads two intervals back; the history holds 16 s.
    const Case cases[] = {{7.0, 0.5f, false}, {10.0, 0.5f, true}, {10.0, 0.0f, false}};
    for (const auto& c : cases)
    {
        morvik::Stage stage;
        stage.offset = c.offset;
        stage.intensity = 1.0f;
        auto engine = preparedEngine();
        Signal s(2048); // the last block comes after the 20 ms timing ramp
        // Eight 256-sample blocks of silence are enough, since the check reads only the engine's
        // report and not the output.
        runBlocks(*engine, s, storyParameters(c.seconds * rate), uniformPlan(1, stage), 256);
        EXPECT_EQ(engine->report.timeLimited, c.limited) << c.seconds << " s";
    }
}

TEST(EngineStory, StagePanDriftsBySeedAndScalesWithBlendEvolveAndSpace)
{
    // The expected drifted pan shared by the first three cases.
    const auto s100 = static_cast<float>(std::sin(100 * 0.01 + 1.618));
    struct Case
    {
        int behavior, action;
        float pan, blend, evolve, space;
        std::uint32_t seed;
        float expected;
    };
    // Groove and RETURN keep only the stage pan. A blend of 0.5 halves the drift, and evolve and
    // space at 0.5 halve pan and drift once more. Zero evolve centres the image.
    const Case cases[] = {
        {morvik::behaviorDrift, morvik::actionReply, 0.0f, 1.0f, 1.0f, 1.0f, 100, s100},
        {morvik::behaviorDrift, morvik::actionReply, 0.0f, 1.0f, 1.0f, 1.0f, 201, s100},
        {morvik::behaviorEcho, morvik::actionMove, 0.0f, 1.0f, 1.0f, 1.0f, 100, s100},
        {morvik::behaviorGroove, morvik::actionReply, 0.4f, 1.0f, 1.0f, 1.0f, 100, 0.4f},
        {morvik::behaviorDrift, morvik::actionReturn, -0.4f, 1.0f, 1.0f, 1.0f, 100, -0.4f},
        {morvik::behaviorDrift, morvik::actionReply, -0.3f, 0.5f, 1.0f, 1.0f, 100,
         s100 * 0.5f - 0.3f},
        {morvik::behaviorDrift, morvik::actionReply, 0.6f, 1.0f, 0.5f, 0.5f, 100,
         (s100 * 0.5f + 0.3f) * 0.5f},
        {morvik::behaviorDrift, morvik::actionReply, 0.6f, 1.0f, 0.0f, 1.0f, 100, 0.0f},
    };
    for (const auto& c : cases)
    {
        morvik::Stage stage;
        stage.action = c.action;
        stage.pan = c.pan;
        stage.actionBlend = c.blend;
        morvik::Plan plan = uniformPlan(1, stage);
        plan.seed = c.seed;
        // CROSS keeps the wet image as it is; equal sides alternating at the highest frequency
        // pass the low-mono stage all but untouched.
        plan.routing = morvik::routingCross;
        morvik::Parameters p = storyParameters(100);
        p.behavior = c.behavior;
        p.evolve = c.evolve;
        p.space = c.space;
        Signal s(3000);
        for (std::size_t i = 0; i < s.size(); ++i)
            s.left[i] = s.right[i] = i % 2 == 0 ? 0.5f : -0.5f;
        auto engine = preparedEngine();
        runBlocks(*engine, s, p, plan, 64);
        // A positive pan lowers the left side by that fraction and a negative pan lowers the
        // right. For example, pan 0.4 expects 0.3 left and 0.5 right.
        const float left = 0.5f * (c.expected > 0.0f ? 1.0f - c.expected : 1.0f);
        const float right = 0.5f * (c.expected < 0.0f ? 1.0f + c.expected : 1.0f);
        // Sample 2500 is well past the first event at 200 and the 20 ms moves that follow it.
        EXPECT_NEAR(std::fabs(s.left[2500]), left, 5e-3) << c.behavior << " pan " << c.pan;
        EXPECT_NEAR(std::fabs(s.right[2500]), right, 5e-3) << c.behavior << " pan " << c.pan;
    }
}

TEST(EngineStory, OutputMuteFadesCompleteByTheEventOfTheMutedStage)
{
    struct Case
    {
        int delay, fade; // fade: min(2 ms, a fifth of the interval), at least 1 sample
    };
    // At 4800 the 2 ms cap gives 96 samples, at 200 a fifth gives 40, and at 4 the fifth is under
    // one sample, so the fade uses 1.
    const Case cases[] = {{4800, 96}, {200, 40}, {4, 1}};
    for (const auto& c : cases)
    {
        morvik::Plan plan = uniformPlan(2);
        plan.stages[1].outputMuted = true;
        const std::size_t start = 100;
        const std::size_t d = static_cast<std::size_t>(c.delay);
        const auto n = static_cast<std::size_t>(c.fade);
        auto engine = preparedEngine();
        Signal s = steadyFrom(start + 7 * d, start, 0.5f);
        runBlocks(*engine, s, storyParameters(c.delay), plan, 64);

        // Events k = 0, 1, ... fall at start + (k + 1) d; odd events bring the muted stage.
        const auto mute = [&](std::size_t i)
        {
            // Only events 1, 3 and 5 bring the muted stage, which is stage 1 of two, and all three
            // lie inside the 7 d signal.
            for (std::size_t k = 1; k < 6; k += 2)
            {
                const std::size_t muted = start + (k + 1) * d, audible = muted + d;
                if (i + n >= muted && i < muted)
                    return 1.0f - static_cast<float>(i + n - muted + 1) / static_cast<float>(n);
                if (i >= muted && i + n < audible)
                    return 0.0f;
                if (i + n >= audible && i < audible)
                    return static_cast<float>(i + n - audible + 1) / static_cast<float>(n);
            }
            return 1.0f;
        };
        // The check starts at the first event, at start + d, so the silence before the story is
        // not judged.
        for (std::size_t i = start + d; i < start + 7 * d; ++i)
            ASSERT_NEAR(s.left[i], 0.5f * mute(i), 1e-5) << "delay " << c.delay << " at " << i;
    }
}

TEST(EngineStory, HostBlockSizeDoesNotChangeTheStory)
{
    struct Setup
    {
        int behavior;
        morvik::Plan plan;
    };
    std::vector<Setup> setups;
    setups.push_back({morvik::behaviorEcho, uniformPlan(4)});
    // This plan mixes five actions and spreads level, pan, offset, length and tone across its
    // stages. It mutes stage 3 and sets a seed, so that block-size effects can show in as many
    // paths as possible.
    morvik::Plan mixed = uniformPlan(5);
    const int actions[] = {morvik::actionGhost, morvik::actionDarken, morvik::actionMove,
                           morvik::actionStutter, morvik::actionReverse};
    for (int k = 0; k < 5; ++k)
    {
        morvik::Stage& st = mixed.stages[static_cast<std::size_t>(k)];
        st.action = actions[k];
        st.levelDb = -3.0f * static_cast<float>(k);
        st.pan = 0.2f * static_cast<float>(k) - 0.4f;
        st.offset = 0.1f * static_cast<float>(k);
        st.lengthMs = 20.0f + 10.0f * static_cast<float>(k);
        st.toneOffset = 0.1f * static_cast<float>(k);
    }
    mixed.stages[3].outputMuted = true;
    mixed.seed = 77;
    setups.push_back({morvik::behaviorDrift, mixed});
    setups.push_back({morvik::behaviorGroove, uniformPlan(3)});
    setups.push_back({morvik::behaviorFracture, uniformPlan(2)});
    setups.push_back({morvik::behaviorFracture, mixed});

    for (const auto& setup : setups)
    {
        // The delay is 0.0123 s worth of samples, so events are unlikely to line up with the
        // boundaries of any block size tested.
        morvik::Parameters p = storyParameters(0.0123 * rate);
        p.behavior = setup.behavior;
        p.evolve = 0.8f;
        p.fracture = 0.7f;
        p.feedback = 0.6f;
        p.space = 0.6f;
        p.swing = 0.4f;
        const Signal in = burstyNoise(14000, 21, 3000);

        Signal reference = in;
        auto engine = preparedEngine();
        runBlocks(*engine, reference, p, setup.plan, 64);
        // This confirms the story kept producing events to near the end of the 14000 samples, so
        // the comparison covers a running story.
        EXPECT_GT(engine->report.lastEventSample, 13000u);
        // The sizes 1, 37 and 512 split the signal differently from the 64-sample reference. The
        // outputs must match exactly, and so must the dropped-slice count.
        for (int blockSize : {1, 37, 512})
        {
            Signal out = in;
            auto other = preparedEngine();
            runBlocks(*other, out, p, setup.plan, blockSize);
            ASSERT_EQ(out.left, reference.left) << setup.behavior << " blocks of " << blockSize;
            ASSERT_EQ(out.right, reference.right) << setup.behavior << " blocks of " << blockSize;
            EXPECT_EQ(other->report.droppedSlices, engine->report.droppedSlices);
        }
    }
}

TEST(EngineStory, StageToneOffsetAndDarkenActLikeTone)
{
    struct Case
    {
        int action;
        float toneOffset, intensity, blend, evolve;
        float tone; // the TONE setting that sounds the same
    };
    // The REPLY cases fit a tone of 2 × offset × intensity × blend: -0.5 × 0.5 × 2 gives -0.5, and
    // 0.4 × 0.5 × 2 × 0.5 gives 0.2. DARKEN adds its own darkening, and evolve scales it.
    const Case cases[] = {
        {morvik::actionReply, -0.5f, 0.5f, 1.0f, 1.0f, -0.5f},
        {morvik::actionReply, 0.4f, 0.5f, 0.5f, 1.0f, 0.2f},
        {morvik::actionDarken, 0.0f, 0.5f, 1.0f, 1.0f, -0.3f},
        {morvik::actionDarken, 0.0f, 1.0f, 1.0f, 0.5f, -0.3f},
        {morvik::actionDarken, 0.5f, 1.0f, 0.5f, 1.0f, -0.05f},
        {morvik::actionDarken, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    const Signal in = burstyNoise(6000, 31, 3000);
    for (const auto& c : cases)
    {
        morvik::Stage stage;
        stage.action = c.action;
        stage.toneOffset = c.toneOffset;
        stage.intensity = c.intensity;
        stage.actionBlend = c.blend;
        morvik::Parameters p = storyParameters(100);
        p.evolve = c.evolve;
        Signal shaped = in;
        auto engine = preparedEngine();
        runBlocks(*engine, shaped, p, uniformPlan(1, stage), 64);

        morvik::Parameters toned = storyParameters(100);
        // With evolve 0 the reference's plain stage adds no shaping of its own, so only TONE
        // colours the output.
        toned.evolve = 0.0f;
        toned.tone = c.tone;
        Signal reference = in;
        auto plain = preparedEngine();
        runBlocks(*plain, reference, toned, uniformPlan(1), 64);
        // The stage's tone moves in over 20 ms; the filters agree once it has.
        for (std::size_t i = 3000; i < in.size(); ++i)
            ASSERT_NEAR(shaped.left[i], reference.left[i], 1e-5)
                << c.action << " offset " << c.toneOffset << " at " << i;
    }
}

TEST(EngineStory, EchoSmearGrowsAlongAPlainPattern)
{
    // The same smear as a DIFFUSE stage whose intensity is the echo smear amount; the level of
    // a 0 dB stage does not depend on its intensity.
    struct Case
    {
        int count;
        float intensity;
        bool legacy;
    };
    const Case cases[] = {{4, 0.5f, false}, {4, 0.25f, false}, {4, 0.25f, true}, {1, 0.5f, false}};
    const Signal in = burstyNoise(14000, 41, 3000);
    for (const auto& c : cases)
    {
        morvik::Stage plainStage;
        plainStage.intensity = c.intensity;
        plainStage.legacyEchoStrength = c.legacy;
        morvik::Parameters p = storyParameters(1500);
        p.behavior = morvik::behaviorEcho;
        Signal echo = in;
        auto engine = preparedEngine();
        runBlocks(*engine, echo, p, uniformPlan(c.count, plainStage), 64);

        morvik::Plan diffuse = uniformPlan(c.count, stageWith(morvik::actionDiffuse));
        // span is at least 1, so k / span runs from 0 at the first stage to 1 at the last, and a
        // single stage does not divide by zero.
        const float span = static_cast<float>(std::max(c.count - 1, 1));
        for (int k = 0; k < c.count; ++k)
        {
            // A legacy stage uses a fixed strength of 1; otherwise the strength is twice the
            // intensity.
            const float strength = c.legacy ? 1.0f : c.intensity * 2.0f;
            // The intensity ramps from 0.65 to 1.0 across the stages, times 0.55 and the strength.
            // With four stages at intensity 0.5 this gives 0.3575 for stage 0 and 0.55 for stage
            // 3.
            diffuse.stages[static_cast<std::size_t>(k)].intensity =
                (static_cast<float>(k) * 0.35f / span + 0.65f) * 1.0f * 0.55f * strength;
        }
        Signal reference = in;
        auto other = preparedEngine();
        // The reference keeps the default behaviour, so only the DIFFUSE stages supply the smear.
        runBlocks(*other, reference, storyParameters(1500), diffuse, 64);
        // The echo run and the diffuse run must agree sample for sample.
        ASSERT_EQ(echo.left, reference.left) << c.count << " stages, " << c.intensity;
        ASSERT_EQ(echo.right, reference.right) << c.count << " stages, " << c.intensity;
    }
}
