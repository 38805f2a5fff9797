#include "SliceQueue.h"
#include "StoryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using namespace storytest;

namespace
{

constexpr std::size_t lead = 2000; // silence first, so the history holds the whole slice

// The raised-cosine edge window at distance d from an edge that spans f samples.
float edge(int d, int f)
{
    return static_cast<float>(0.5 - 0.5 * std::cos(d * M_PI / f));
}

// Every output sample from `from` on is 0 except the listed ones.
void expectOnly(const Signal& s, std::size_t from, const std::map<std::size_t, float>& spikes,
                const char* what)
{
    for (std::size_t i = from; i < s.size(); ++i)
    {
        const auto it = spikes.find(i);
        const float expected = it == spikes.end() ? 0.0f : it->second;
        ASSERT_NEAR(s.left[i], expected, 1e-6) << what << " at " << i;
        ASSERT_NEAR(s.right[i], expected, 1e-6) << what << " at " << i;
    }
}

// Runs in blocks of 64 and returns the most slices seen playing at a block end.
int runWatchingSlices(morvik::DelayEngine& engine, Signal& s, const morvik::Parameters& p,
                      const morvik::Plan& plan, std::size_t from, std::size_t to)
{
    int most = 0;
    for (std::size_t i = from; i < to; i += 64)
    {
        runBlock(engine, s, i, static_cast<int>(std::min<std::size_t>(64, to - i)), p, plan);
        most = std::max(most, engine.report.activeSlices);
    }
    return most;
}

} // namespace

TEST(EngineSlices, EachActionPlaysItsSliceAroundTheRepeatsSource)
{
    // At 48 kHz and an interval of 24000 samples a 45 ms slice is 2160 samples with 240-sample
    // edges. The first impulse starts the story and lies 1079 samples into the slice of the
    // first event; a second one 980 samples later sits 100 samples from the slice's end.
    struct Case
    {
        const char* name;
        int action;
        float intensity, offset;
        std::map<std::size_t, float> spikes; // after the first event, scaled by the slice gain
        std::size_t heardAfter;              // of the repeat itself
    };
    const float w100 = edge(100, 240);
    const Case cases[] = {
        {"GHOST",
         morvik::actionGhost,
         0.5f,
         0.0f,
         {{12000 + 1079, 1.0f}, {12000 + 2059, w100}},
         24000},
        {"STUTTER",
         morvik::actionStutter,
         0.5f,
         0.0f,
         {{1079, 1.0f}, {2059, w100}, {3239, 1.0f}, {4219, w100}, {5399, 1.0f}, {6379, w100}},
         24000},
        {"REVERSE", morvik::actionReverse, 1.0f, 0.0f, {{1080, 1.0f}, {100, w100}}, 24000},
        // The slice starts after the raw offset while the repeat moves by twice that.
        {"GHOST offset",
         morvik::actionGhost,
         1.0f,
         0.5f,
         {{24000 + 1079, 1.0f}, {24000 + 2059, w100}},
         48000},
    };
    for (const auto& c : cases)
    {
        morvik::Stage stage = stageWith(c.action, c.intensity);
        stage.offset = c.offset;
        const std::size_t event = lead + 24000;
        Signal s(event + 40000);
        s.left[lead] = s.right[lead] = 1.0f;
        s.left[lead + 980] = s.right[lead + 980] = 1.0f;
        auto engine = preparedEngine();
        runBlocks(*engine, s, storyParameters(24000), uniformPlan(1, stage), 64);

        std::map<std::size_t, float> expected = {{lead + c.heardAfter, 1.0f},
                                                 {lead + 980 + c.heardAfter, 1.0f}};
        for (const auto& [at, window] : c.spikes)
            expected[event + at] += c.intensity * 0.6f * window;
        expectOnly(s, lead + 1, expected, c.name);
    }
}

TEST(EngineSlices, ASliceInterpolatesItsSourceLikeTheRepeatItCopies)
{
    // Between two samples (an interval of 24000.3) the repeat spreads the impulse over two
    // neighbours (CLEAN) or four (HI-FI's Lagrange curve); the GHOST slice reads the same source
    // time, so it spreads it with the same weights, scaled by its gain (0.5 x 0.6, mid-slice).
    for (const int algorithm : {morvik::algorithmClean, morvik::algorithmHiFi})
    {
        Signal s(lead + 24000 + 40000);
        s.left[lead] = s.right[lead] = 1.0f;
        morvik::Plan plan = uniformPlan(1, stageWith(morvik::actionGhost, 0.5f));
        plan.algorithm = algorithm;
        auto engine = preparedEngine();
        runBlocks(*engine, s, storyParameters(24000.3), plan, 64);

        std::vector<std::vector<float>> clusters; // runs of non-zero samples
        std::size_t lastHeard = 0;
        for (std::size_t i = lead + 1; i < s.size(); ++i)
        {
            if (s.left[i] == 0.0f)
                continue;
            ASSERT_EQ(s.left[i], s.right[i]) << i;
            if (clusters.empty() || i > lastHeard + 8)
                clusters.emplace_back();
            clusters.back().push_back(s.left[i]);
            lastHeard = i;
        }
        const std::size_t taps = algorithm == morvik::algorithmHiFi ? 4 : 2;
        ASSERT_EQ(clusters.size(), 2u) << algorithm;
        ASSERT_EQ(clusters[0].size(), taps) << algorithm;
        ASSERT_EQ(clusters[1].size(), taps) << algorithm;
        for (std::size_t k = 0; k < taps; ++k)
            EXPECT_NEAR(clusters[1][k], 0.3f * clusters[0][k], 1e-6) << algorithm << " tap " << k;
    }
}

TEST(EngineSlices, SliceLengthFollowsTheIntervalAndTheStageLength)
{
    struct Case
    {
        const char* name;
        int delay;
        float lengthMs;
        std::map<std::size_t, float> spikes; // after the first event
    };
    const Case cases[] = {
        // Half an interval: 96 samples with 48-sample edges; the impulse lies 47 samples in.
        {"192 samples", 192, 45.0f, {{47, edge(47, 48)}, {143, edge(47, 48)}, {239, edge(47, 48)}}},
        // 0 ms is raised to 4 samples with 2-sample edges; the impulse lies 1 sample in.
        {"0 ms", 192, 0.0f, {{1, 0.5f}, {5, 0.5f}, {9, 0.5f}}},
        // The centre would reach the present, so the slice ends one sample before it.
        {"2 samples", 2, 45.0f, {{2, 0.5f}, {6, 0.5f}, {10, 0.5f}}},
    };
    for (const auto& c : cases)
    {
        morvik::Stage stage = stageWith(morvik::actionStutter);
        stage.lengthMs = c.lengthMs;
        const auto d = static_cast<std::size_t>(c.delay);
        Signal s = impulseAt(lead + 3 * d + 400, lead, 1.0f, 1.0f);
        auto engine = preparedEngine();
        runBlocks(*engine, s, storyParameters(c.delay), uniformPlan(1, stage), 64);
        std::map<std::size_t, float> expected = {{lead + d, 1.0f}};
        for (const auto& [at, window] : c.spikes)
            expected[lead + d + at] += 0.3f * window;
        expectOnly(s, lead + 1, expected, c.name);
    }
}

TEST(EngineSlices, BehavioursSubstituteSlicesForPlainRepeats)
{
    // Two plain stages; an impulse for each of the first two events to capture.
    struct Case
    {
        const char* name;
        int behavior;
        float fracture, evolve, blend;
        bool secondStageMoves;
        std::map<std::size_t, float> spikes; // after the first event, in slice gains
        int mostPlaying;
    };
    const std::size_t d = 24000;
    const Case cases[] = {
        {"FRACTURE",
         morvik::behaviorFracture,
         1.0f,
         1.0f,
         1.0f,
         false,
         {{1079, 1.0f}, {3239, 1.0f}, {5399, 1.0f}, {d + 1080, 1.0f}},
         1},
        {"FRACTURE half",
         morvik::behaviorFracture,
         0.5f,
         1.0f,
         1.0f,
         false,
         {{1079, 0.5f}, {3239, 0.5f}, {5399, 0.5f}, {d + 1080, 0.5f}},
         1},
        {"FRACTURE silent", morvik::behaviorFracture, 0.0f, 1.0f, 1.0f, false, {}, 1},
        {"FRACTURE blend 0", morvik::behaviorFracture, 1.0f, 1.0f, 0.0f, false, {}, 1},
        {"FRACTURE evolve 0", morvik::behaviorFracture, 1.0f, 0.0f, 1.0f, false, {}, 0},
        {"FRACTURE not all plain", morvik::behaviorFracture, 1.0f, 1.0f, 1.0f, true, {}, 0},
        {"GROOVE", morvik::behaviorGroove, 1.0f, 1.0f, 1.0f, false, {{d + 12000 + 1079, 1.0f}}, 1},
        {"GROOVE fracture 0",
         morvik::behaviorGroove,
         0.0f,
         1.0f,
         1.0f,
         false,
         {{d + 12000 + 1079, 1.0f}},
         1},
        {"DRIFT", morvik::behaviorDrift, 1.0f, 1.0f, 1.0f, false, {}, 0},
    };
    for (const auto& c : cases)
    {
        morvik::Stage stage;
        stage.actionBlend = c.blend;
        morvik::Plan plan = uniformPlan(2, stage);
        if (c.secondStageMoves)
            plan.stages[1].action = morvik::actionMove; // SPACE 0: no pan to hear
        morvik::Parameters p = storyParameters(static_cast<double>(d));
        p.behavior = c.behavior;
        p.fracture = c.fracture;
        p.evolve = c.evolve;
        const std::size_t event = lead + d;
        Signal s(event + d + 16000);
        s.left[lead] = s.right[lead] = 1.0f;
        s.left[lead + d] = s.right[lead + d] = 1.0f;
        auto engine = preparedEngine();
        const int most = runWatchingSlices(*engine, s, p, plan, 0, s.size());

        std::map<std::size_t, float> expected = {{lead + d, 1.0f}, {lead + 2 * d, 1.0f}};
        for (const auto& [at, scale] : c.spikes)
            expected[event + at] += 0.3f * scale;
        expectOnly(s, lead + 1, expected, c.name);
        EXPECT_EQ(most, c.mostPlaying) << c.name;
    }
}

TEST(EngineSlices, ANinthSliceDueWhileEightPlayIsLostAndCounted)
{
    // One event per sample, each a 4-sample STUTTER played 12 samples long: of every 12 events
    // eight find a player and four are lost.
    auto engine = preparedEngine();
    const morvik::Plan plan = uniformPlan(1, stageWith(morvik::actionStutter));
    const std::size_t start = 10, n = 500;
    Signal s = impulseAt(n, start, 1.0f, 1.0f);
    const int most = runWatchingSlices(*engine, s, storyParameters(1), plan, 0, n);
    const auto events = static_cast<int>(n - 1 - start);
    EXPECT_EQ(most, 8);
    EXPECT_EQ(engine->report.droppedSlices, 4 * (events / 12) + std::max(0, events % 12 - 8));
}

TEST(EngineSlices, FullQueueDropsGhostsFirst)
{
    const auto slice = [](int action, int stage)
    {
        morvik::SliceEvent e;
        e.active = true;
        e.action = action;
        e.stage = stage;
        return e;
    };
    std::array<morvik::SliceEvent, 32> events{};
    std::int32_t pending = 0, dropped = 0;

    for (int k = 0; k < 32; ++k)
        morvik::queueSlice(events, pending, dropped, slice(morvik::actionGhost, k));
    EXPECT_EQ(pending, 32);
    EXPECT_EQ(dropped, 0);

    // The 33rd GHOST is lost.
    morvik::queueSlice(events, pending, dropped, slice(morvik::actionGhost, 40));
    EXPECT_EQ(dropped, 1);
    EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                             [](const morvik::SliceEvent& e) { return e.stage == 40; }));

    // A REVERSE takes the first waiting GHOST's place and still counts as one loss.
    morvik::queueSlice(events, pending, dropped, slice(morvik::actionReverse, 41));
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(pending, 32);
    EXPECT_EQ(events[0].action, morvik::actionReverse);
    EXPECT_EQ(events[0].stage, 41);
    EXPECT_EQ(events[1].action, morvik::actionGhost);

    // A freed slot is the first one taken.
    events[5].active = false;
    --pending;
    morvik::queueSlice(events, pending, dropped, slice(morvik::actionStutter, 42));
    EXPECT_EQ(events[5].stage, 42);
    EXPECT_EQ(pending, 32);

    // With no GHOST waiting, a STUTTER is lost too.
    for (auto& e : events)
        e = slice(morvik::actionStutter, 0);
    morvik::queueSlice(events, pending, dropped, slice(morvik::actionStutter, 43));
    morvik::queueSlice(events, pending, dropped, slice(morvik::actionGhost, 44));
    EXPECT_EQ(dropped, 4);
    EXPECT_TRUE(std::all_of(events.begin(), events.end(),
                            [](const morvik::SliceEvent& e) { return e.stage == 0; }));
}

TEST(EngineSlices, BehaviourChangeDropsWaitingSlicesButLetsPlayingOnesFinish)
{
    const std::size_t d = 24000, event = lead + d;
    struct Case
    {
        const char* name;
        int action;
        std::map<std::size_t, float> spikes; // after the first event, in slice gains
    };
    const Case cases[] = {
        // Queued for half an interval later: dropped, and not started when the next event is
        // queued either.
        {"GHOST", morvik::actionGhost, {}},
        {"STUTTER", morvik::actionStutter, {{1079, 1.0f}, {3239, 1.0f}, {5399, 1.0f}}},
    };
    for (const auto& c : cases)
    {
        const morvik::Plan plan = uniformPlan(1, stageWith(c.action));
        morvik::Parameters p = storyParameters(static_cast<double>(d));
        Signal s = impulseAt(event + d + 4000, lead, 1.0f, 1.0f);
        auto engine = preparedEngine();
        runWatchingSlices(*engine, s, p, plan, 0, event + 100);
        p.behavior = morvik::behaviorFracture;
        runWatchingSlices(*engine, s, p, plan, event + 100, s.size());

        std::map<std::size_t, float> expected = {{event, 1.0f}};
        for (const auto& [at, scale] : c.spikes)
            expected[event + at] += 0.3f * scale;
        expectOnly(s, lead + 1, expected, c.name);
        EXPECT_EQ(engine->report.droppedSlices, 0) << c.name;
    }
}

TEST(EngineSlices, MutingAStageFadesItsSlicesAndDiscardsItsWaitingOnes)
{
    const std::size_t d = 24000, event = lead + d;
    {
        // A STUTTER of a steady input over the steady repeat: 0.5 + 0.3 x 0.5 away from the
        // edges, then both fade out in 2 ms when the stage is muted.
        morvik::Plan plan = uniformPlan(1, stageWith(morvik::actionStutter));
        Signal s = steadyFrom(event + 3000, lead, 0.5f);
        auto engine = preparedEngine();
        const std::size_t muted = event + 1500;
        runWatchingSlices(*engine, s, storyParameters(static_cast<double>(d)), plan, 0, muted);
        EXPECT_EQ(engine->report.activeSlices, 1);
        plan.stages[0].outputMuted = true;
        runWatchingSlices(*engine, s, storyParameters(static_cast<double>(d)), plan, muted,
                          s.size());
        EXPECT_NEAR(s.left[muted - 100], 0.65f, 1e-6);
        // Halfway through the fade the repeat and the slice are both at half their level.
        EXPECT_NEAR(s.left[muted + 47], (0.5f + 0.15f) * 0.5f, 1e-4);
        for (std::size_t i = muted + 97; i < s.size(); ++i)
            ASSERT_EQ(s.left[i], 0.0f) << i;
        EXPECT_EQ(engine->report.activeSlices, 0);
        EXPECT_EQ(engine->report.droppedSlices, 0);
    }
    {
        // A GHOST waiting when its stage is muted is discarded, not counted as lost, and does
        // not come back when the stage is heard again.
        morvik::Plan plan = uniformPlan(1, stageWith(morvik::actionGhost));
        const morvik::Parameters p = storyParameters(static_cast<double>(d));
        Signal s = impulseAt(event + 16000, lead, 1.0f, 1.0f);
        auto engine = preparedEngine();
        runWatchingSlices(*engine, s, p, plan, 0, event + 128);
        plan.stages[0].outputMuted = true;
        runWatchingSlices(*engine, s, p, plan, event + 128, event + 192);
        plan.stages[0].outputMuted = false;
        EXPECT_EQ(runWatchingSlices(*engine, s, p, plan, event + 192, s.size()), 0);
        EXPECT_EQ(engine->report.droppedSlices, 0);
    }
}

TEST(EngineSlices, PanicStopsSlicesAndKeepsTheLossCountUntilReset)
{
    auto engine = preparedEngine();
    const morvik::Plan plan = uniformPlan(1, stageWith(morvik::actionStutter));
    morvik::Parameters p = storyParameters(1);
    Signal s = impulseAt(2000, 10, 1.0f, 1.0f);
    runWatchingSlices(*engine, s, p, plan, 0, 200);
    EXPECT_GT(engine->report.droppedSlices, 0);

    p.panicFired = true;
    runBlock(*engine, s, 200, 1, p, plan);
    p.panicFired = false;
    runWatchingSlices(*engine, s, p, plan, 201, 1000);
    const auto dropped = engine->report.droppedSlices;
    const auto lastEvent = engine->report.lastEventSample;
    EXPECT_LT(lastEvent, 500u); // the story stopped with the fade and silence did not restart it
    EXPECT_EQ(runWatchingSlices(*engine, s, p, plan, 1000, 2000), 0);
    EXPECT_EQ(engine->report.droppedSlices, dropped);
    EXPECT_EQ(engine->report.lastEventSample, lastEvent);

    engine->reset();
    EXPECT_EQ(engine->report.droppedSlices, 0);
}
