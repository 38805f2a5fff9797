/*
 * Tests of the delay engine's feedback loop: routing of repeats between the sides, the SAFE limit
 * on what is stored, HOLD, the throw-only window and panic. Each case builds a freshly prepared
 * engine and starts from neutralParameters with the delay in seconds (samples / rate). It
 * processes an impulse or a steady signal in place through runBlock or runBlocks, then compares
 * chosen output samples with values the test works out itself. Several tests change parameters
 * between runBlock calls to model a control moving mid-stream, so the order and the boundaries of
 * those calls are part of what is checked.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
const float loopLowpass = LoopFilterModel{}.c; // first sample of a filtered impulse

// STEREO with SPACE 1 and nothing 3 ms behind the head: side doubled plus 0.3 of the mid.
std::pair<float, float> widened(float l, float r)
{
    const float mid = (l + r) / 2.0f;
    // Worked example: l = 1, r = 0 gives mid 0.5 and spread 0.15 + 1.0 = 1.15, so the pair becomes
    // {1.65, -0.65}.
    const float spread = mid * 0.3f + (l - r) / 2.0f * 2.0f;
    return {mid + spread, mid - spread};
}

} // namespace

TEST(EngineLoop, RoutingsPlaceInputAndRepeatsOnTheirSides)
{
    // One routing case: an input impulse on one or both sides, and where the routing should place
    // the first and second repeats.
    struct Case
    {
        int routing;
        float inL, inR;
        float firstL, firstR;   // wet pair of the first repeat
        float secondL, secondR; // wet pair of the second, before feedback and filter
    };
    // Per the table, the ping routings halve the level and alternate sides, starting on the side
    // opposite their name. CROSS swaps the sides on each pass, and STEREO keeps the repeat on the
    // side it entered.
    const Case cases[] = {
        {morvik::routingStereo, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {morvik::routingPingL, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f},
        {morvik::routingPingR, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f},
        {morvik::routingCross, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {morvik::routingCross, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // The impulse at sample 20 repeats at 1020 and 2020; the extra 10 samples keep the second
        // repeat inside the signal.
        const std::size_t delay = 1000, at = 20;
        const float feedback = 0.5f;
        auto engine = preparedEngine();
        morvik::Parameters p = neutralParameters(delay / rate);
        p.space = 1.0f;
        p.feedback = feedback;
        morvik::Plan plan = plainPlan();
        plan.routing = c.routing;
        Signal s = impulseAt(at + 2 * delay + 10, at, c.inL, c.inR);
        runBlocks(*engine, s, p, plan, 256);

        // Only STEREO goes through the SPACE widening model; the routed cases are expected to pass
        // their pair through unchanged.
        const bool routed = c.routing != morvik::routingStereo;
        const auto image = [&](float l, float r) {
            return routed ? std::pair{l, r} : widened(l, r);
        };
        const auto [l1, r1] = image(c.firstL, c.firstR);
        // Both sides of the expected pair also pass through the harness's low-mono model for a
        // first sample before comparing.
        const auto [o1L, o1R] = lowMonoOnFirstSample(l1, r1);
        EXPECT_NEAR(s.left[at + delay], o1L, 1e-6) << c.routing;
        EXPECT_NEAR(s.right[at + delay], o1R, 1e-6) << c.routing;

        // The second repeat has gone once around the loop, so it carries feedback 0.5 times the
        // loop filter's first-sample gain. The wider tolerance allows for that extra pass.
        const float gain = feedback * loopLowpass;
        const auto [l2, r2] = image(c.secondL * gain, c.secondR * gain);
        const auto [o2L, o2R] = lowMonoOnFirstSample(l2, r2);
        EXPECT_NEAR(s.left[at + 2 * delay], o2L, 2e-5) << c.routing;
        EXPECT_NEAR(s.right[at + 2 * delay], o2R, 2e-5) << c.routing;
    }
}

TEST(EngineLoop, SafeLimitsWhatTheLoopStores)
{
    struct Case
    {
        bool safe;
        float in, stored;
    };
    // With SAFE on the stored value is held within ±4 (10 → 4, -100 → -4). With it off the limit
    // is ±16 (100 → 16), and values inside the limit pass unchanged.
    const Case cases[] = {{true, 3.0f, 3.0f},    {true, 10.0f, 4.0f},    {true, -100.0f, -4.0f},
                          {false, 10.0f, 10.0f}, {false, 100.0f, 16.0f}, {false, -20.0f, -16.0f}};
    for (const auto& c : cases)
    {
        auto engine = preparedEngine();
        morvik::Parameters p = neutralParameters(100.0 / rate);
        p.safe = c.safe;
        Signal s = impulseAt(200, 10, c.in, c.in);
        runBlocks(*engine, s, p, plainPlan(), 200);
        // The impulse at 10 returns 100 samples later, so sample 110 shows directly what the loop
        // stored.
        EXPECT_FLOAT_EQ(s.left[110], c.stored) << c.safe << " " << c.in;
    }
}

TEST(EngineLoop, HoldKeepsTheLoopCirculatingAndShutsTheInputOut)
{
    const std::size_t delay = 2000;
    auto engine = preparedEngine();
    morvik::Parameters p = neutralParameters(delay / rate);
    p.feedback = 0.2f;
    Signal s(5 * delay + 100);
    s.left[0] = s.right[0] = 1.0f;
    s.left[2500] = s.right[2500] = 1.0f; // arrives while holding: never enters
    // The first 10 samples run without HOLD so the impulse at sample 0 enters the loop before the
    // input is shut out.
    runBlock(*engine, s, 0, 10, p, plainPlan());
    p.hold = true;
    runBlock(*engine, s, 10, static_cast<int>(s.size() - 10), p, plainPlan());
    EXPECT_TRUE(engine->report.holding);

    // From the first repeat on, the hold is complete: loop gain 1, no input.
    LoopFilterModel filter;
    std::vector<float> stored(s.size(), 0.0f);
    for (std::size_t t = delay; t < s.size(); ++t)
    {
        // The model feeds each heard sample back through the loop filter alone, with no feedback
        // factor: t = 2000 hears the first repeat, and later samples hear what was stored one
        // delay earlier.
        const float heard = t >= 2 * delay ? stored[t - delay] : (t == delay ? 1.0f : 0.0f);
        stored[t] = filter(heard);
        ASSERT_NEAR(s.left[t], heard, 1e-5) << t;
    }
    // With feedback 0.2 a decaying loop would be near 0.2³ = 0.008 here, so a level above 0.5
    // shows the hold kept gain 1.
    EXPECT_GT(s.left[4 * delay], 0.5f);
}

TEST(EngineLoop, ThrowOnlyPlanAdmitsInputOnlyInsideTheWindow)
{
    // The window is 480 samples at 48 samples per ms scale (window / rate seconds). The fire
    // arrives at sample 1000, and each repeat is heard 100 samples after it entered.
    const std::size_t delay = 100, fired = 1000, window = 480;
    auto engine = preparedEngine();
    morvik::Parameters p = neutralParameters(delay / rate);
    p.throwWindowSeconds = window / rate;
    morvik::Plan plan = plainPlan();
    plan.throwOnly = true;
    Signal s = steady(3000, 0.5f);
    runBlock(*engine, s, 0, static_cast<int>(fired), p, plan);
    EXPECT_FALSE(engine->report.throwOpen);
    p.throwFired = true;
    // throwFired is raised for one 100-sample block only, so the window must stay open on its own
    // after the flag drops.
    runBlock(*engine, s, fired, 100, p, plan);
    EXPECT_TRUE(engine->report.throwOpen);
    p.throwFired = false;
    // By the end of this block the window and its fade are over, so the report shows it closed.
    runBlock(*engine, s, fired + 100, static_cast<int>(s.size() - fired - 100), p, plan);
    EXPECT_FALSE(engine->report.throwOpen);

    for (std::size_t t = 0; t < s.size(); ++t)
    {
        float gate = 0.0f;
        // Input admitted from 1000 to 1479 is heard from 1100 to 1579. After that the gate falls
        // linearly; at t = 1580 it is already 1 - 1/fadeLength.
        if (t >= fired + delay && t < fired + window + delay)
            gate = 1.0f;
        else if (t >= fired + window + delay)
            gate = std::max(1.0f - static_cast<float>(t - fired - window - delay + 1) / fadeLength,
                            0.0f);
        // A steady 0.5 input means each output sample is 0.5 times the gate, with silence before
        // the window opens.
        ASSERT_NEAR(s.left[t], 0.5f * gate, 1e-5) << t;
    }
}

TEST(EngineLoop, PanicFadesTheWetOutAndForgetsIt)
{
    const std::size_t delay = 1000, pressed = 5000;
    // Each run takes a fresh engine. pressAgain decides whether panic is still raised in the
    // 100-sample block right after the first press.
    const auto run = [&](bool pressAgain)
    {
        auto engine = preparedEngine();
        morvik::Parameters p = neutralParameters(delay / rate);
        Signal s = steady(8000, 0.25f);
        runBlock(*engine, s, 0, static_cast<int>(pressed), p, plainPlan());
        p.panicFired = true;
        runBlock(*engine, s, pressed, 100, p, plainPlan());
        p.panicFired = pressAgain;
        runBlock(*engine, s, pressed + 100, 100, p, plainPlan());
        p.panicFired = false;
        runBlock(*engine, s, pressed + 200, static_cast<int>(s.size() - pressed - 200), p,
                 plainPlan());
        return s;
    };
    const Signal once = run(false);
    // Before the press the output is the steady repeat of the 0.25 input, exactly.
    ASSERT_EQ(once.left[pressed - 1], 0.25f);
    for (int k = 0; k < fadeLength; ++k)
    {
        // The wet fades linearly from full: k = 0 keeps weight 1, and k = fadeLength - 1 keeps
        // 1/fadeLength.
        const float weight = static_cast<float>(fadeLength - k) / fadeLength;
        ASSERT_NEAR(once.left[pressed + k], 0.25f * weight, 1e-7) << k;
    }
    // Nothing of the earlier sound returns; the input after the clear repeats again.
    for (std::size_t t = pressed + fadeLength; t < pressed + fadeLength + delay; ++t)
        ASSERT_EQ(once.left[t], 0.0f) << t;
    // Input arriving after the fade is stored again and comes back one delay later at full level.
    EXPECT_NEAR(once.left[pressed + fadeLength + delay + 10], 0.25f, 1e-6);

    const Signal twice = run(true);
    // The two outputs are compared bit for bit.
    EXPECT_EQ(twice.left, once.left) << "a press during the fade changes nothing";
}
