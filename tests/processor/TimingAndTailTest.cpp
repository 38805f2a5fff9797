/*
 * Tests the timing and tail helpers, then the processor's own tail estimate. repeatSeconds turns a
 * division, tempo and meter, or a free time, into a delay length; throwWindowSeconds gives the
 * throw window; blockParameters applies host bypass; tailLengthSeconds combines cut, hold, delay,
 * feedback, room and impulse length into seconds. The processor tests run blocks under a test play
 * head and check that getTailLengthSeconds follows the tempo and settings of the last block.
 */
#include "BlockParameters.h"
#include "BlockTiming.h"
#include "ProcessorTestSupport.h"
#include "TailRule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Default values with sync on and the given division index, so each case varies only the division,
// tempo and meter.
morvik::ParameterValues syncedAt(float division)
{
    auto values = morvik::defaultParameterValues();
    values[morvik::paramSync] = 1.0f;
    values[morvik::paramTimeDivision] = division;
    return values;
}

TEST(BlockTiming, SyncedDelayFollowsTempoAndMeter)
{
    struct Case
    {
        float division;
        double bpm, beatsPerBar, seconds;
    };
    // At 120 BPM a quarter is 0.5 s and a dotted eighth 0.375 s; 2BAR in 3/4 at 90 BPM is 2 × 3 ×
    // 60 / 90 = 4 s; 9.6 rounds to index 10 and so matches 1/8D.
    const Case cases[] = {
        {12.0f, 120.0, 4.0, 0.5},              // 1/4
        {10.0f, 120.0, 4.0, 0.375},            // 1/8D
        {19.0f, 90.0, 3.0, 2 * 3 * 60 / 90.0}, // 2BAR in 3/4
        {18.0f, 60.0, 3.0, 3.0},               // 1BAR in 6/8: three quarter notes
        {1.0f, 60.0, 4.0, 1.0 / 24.0},         // 1/64T
        {16.0f, 120.0, 4.0, 2.0 / 3.0},        // 1/2T: 4/3 beats
        {9.6f, 120.0, 4.0, 0.375},             // rounds to 1/8D
    };
    for (const auto& c : cases)
        EXPECT_NEAR(morvik::repeatSeconds(syncedAt(c.division), {c.bpm, c.beatsPerBar, false}),
                    c.seconds, 1e-12)
            << c.division;
}

TEST(BlockTiming, FreeDelayAndThrowWindow)
{
    auto values = morvik::defaultParameterValues();
    values[morvik::paramSync] = 0.0f;
    values[morvik::paramTimeFreeMs] = 4000.0f;
    // With sync off the free time sets the delay directly: 4000 ms gives 4 s and no tempo is
    // needed.
    EXPECT_DOUBLE_EQ(morvik::repeatSeconds(values, {}), 4.0);
    EXPECT_DOUBLE_EQ(morvik::throwWindowSeconds(3.0f, 20.0), 3.0);
    // The same window setting gives 3 s at 20 BPM but 16 s at 3 BPM, not the 20 s that straight
    // scaling with tempo would give.
    EXPECT_DOUBLE_EQ(morvik::throwWindowSeconds(3.0f, 3.0), 16.0);
    EXPECT_DOUBLE_EQ(morvik::throwWindowSeconds(1.0f, 120.0), 0.125);
}

TEST(BlockParameters, HostBypassCutsTheWetPathAndTrims)
{
    auto values = morvik::defaultParameterValues();
    values[morvik::paramOutputTrimDb] = -12.0f;
    values[morvik::paramBehavior] = 2.5f;
    // behavior 2.5 rounds to 3, and mix keeps its default of 0.25.
    const auto live = morvik::blockParameters(values, {}, false);
    EXPECT_FLOAT_EQ(live.mix, 0.25f);
    EXPECT_FLOAT_EQ(live.outputTrimDb, -12.0f);
    EXPECT_FALSE(live.bypass);
    EXPECT_TRUE(live.spill);
    EXPECT_EQ(live.behavior, 3);

    // Host bypass zeroes mix and trim and turns spill off whatever the values hold.
    const auto bypassed = morvik::blockParameters(values, {}, true);
    EXPECT_EQ(bypassed.mix, 0.0f);
    EXPECT_EQ(bypassed.outputTrimDb, 0.0f);
    EXPECT_TRUE(bypassed.bypass);
    EXPECT_FALSE(bypassed.spill);
}

struct TailCase
{
    const char* what;
    morvik::TailInputs inputs;
    double seconds;
};

// 12 repeats for feedback 0.35, 18 for 0.5, 226 for 0.95, 2 for 0.
TEST(TailRule, Table)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Expected times are written as sums of repeat time, room or impulse time and an end margin;
    // with no feedback there are 2 repeats, so a 40 s delay giving 32 s means the delay is clamped
    // to 16 s; hold and a long feedback tail both stop at 3600 s.
    const TailCase cases[] = {
        {"default sound", {false, false, 0.375, 0.35f, 1, 0, 0.0f}, 0.375 * 12 + 1.4 + 0.1},
        {"no feedback", {false, false, 1.0, 0.0f, 0, 0, 0.0f}, 2.0 + 0.1},
        {"feedback 0.5", {false, false, 1.0, 0.5f, 0, 0, 0.0f}, 18.0 + 0.1},
        {"16 s at 0.95 hits the cap", {false, false, 16.0, 0.95f, 0, 0, 0.0f}, 3600.0},
        {"hold", {false, true, 0.1, 0.35f, 0, 0, 0.0f}, 3600.0},
        {"cut beats hold", {true, true, 0.1, 0.35f, 0, 0, 0.0f}, 0.05},
        {"free 4000 ms, no room", {false, false, 4.0, 0.35f, 0, 0, 0.0f}, 48.1},
        {"concert hall, diffuse", {false, false, 0.5, 0.0f, 2, 3, 0.0f}, 1.0 + 3.6 + 0.4},
        {"3 s impulse", {false, false, 0.5, 0.0f, 3, 0, 3000.0f}, 1.0 + 3.1 + 0.1},
        {"long impulse capped", {false, false, 0.5, 0.0f, 3, 0, 5000.0f}, 1.0 + 3.2 + 0.1},
        {"no impulse", {false, false, 0.5, 0.0f, 3, 0, 0.0f}, 1.0 + 0.1 + 0.1},
        {"delay not finite", {false, false, nan, 0.0f, 0, 0, 0.0f}, 0.75 + 0.1},
        {"delay clamped", {false, false, 40.0, 0.0f, 0, 0, 0.0f}, 32.0 + 0.1},
        {"feedback not finite", {false, false, 1.0, std::nanf(""), 0, 0, 0.0f}, 2.1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(morvik::tailLengthSeconds(c.inputs), c.seconds, 1e-9) << c.what;
}

TEST(TailEstimate, NewProcessorReportsSixSeconds)
{
    MorVikAudioProcessor processor;
    // Before any block the processor reports the default sound's 6.0 s, the first row of the table
    // above.
    EXPECT_NEAR(processor.getTailLengthSeconds(), 6.0, 1e-9);
}

TEST(TailEstimate, BlocksFeedTheirTempoAndSettings)
{
    auto processor = preparedProcessor();
    TestPlayHead playHead;
    playHead.bpm = 60.0;
    playHead.meter = juce::AudioPlayHead::TimeSignature{3, 4};
    processor->setPlayHead(&playHead);
    // At 60 BPM in 3/4, 2BAR is 6 s; with feedback 0 there are two repeats plus the default room's
    // 1.4 s: 6 × 2 + 1.4 + 0.1 = 13.5.
    setPlain(*processor, "time_division", 19.0f); // 2BAR
    setPlain(*processor, "feedback", 0.0f);
    auto buffer = noiseBuffer(2, 64);
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    EXPECT_NEAR(processor->getTailLengthSeconds(), 6.0 * 2 + 1.4 + 0.1, 1e-9);

    // SPILL keeps the normal tail, CUT cuts it; the host's bypass always cuts.
    setPlain(*processor, "internal_bypass", 1.0f);
    processor->processBlock(buffer, midi);
    EXPECT_NEAR(processor->getTailLengthSeconds(), 13.5, 1e-9);
    setPlain(*processor, "bypass_tail", 1.0f);
    processor->processBlock(buffer, midi);
    EXPECT_NEAR(processor->getTailLengthSeconds(), 0.05, 1e-12);
    setPlain(*processor, "internal_bypass", 0.0f);
    processor->processBlockBypassed(buffer, midi);
    EXPECT_NEAR(processor->getTailLengthSeconds(), 0.05, 1e-12);

    // The message side's estimate uses the tempo the audio thread last saw.
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        // Recomputing on the message side gives 13.5 s again: the tempo and meter of the last
        // block carry over, the host bypass of the last block does not.
        processor->updateTailEstimateUnlocked();
    }
    EXPECT_NEAR(processor->getTailLengthSeconds(), 13.5, 1e-9);
    // The play head lives on the stack, so it is detached before it goes out of scope.
    processor->setPlayHead(nullptr);
}

} // namespace
