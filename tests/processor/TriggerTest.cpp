/*
 * Tests how trigger presses become single events. triggerFires fires on a rise above 0.5 or on any
 * change of a press counter, and the processor keeps a pending flag until a block with samples
 * consumes it. The fixture runs silent blocks through a prepared processor; further tests check
 * that reset drops earlier presses and that an unprepared processor keeps the press and leaves the
 * audio alone.
 */
#include "ProcessorTestSupport.h"
#include "TriggerEdge.h"

#include <gtest/gtest.h>

namespace
{

TEST(TriggerEdge, RiseOrCounterFiresOnce)
{
    // high and seen are the caller's edge state, updated by triggerFires on each call.
    bool high = false;
    int seen = 0;
    EXPECT_FALSE(morvik::triggerFires(0.0f, 0, high, seen));
    EXPECT_TRUE(morvik::triggerFires(1.0f, 0, high, seen));
    EXPECT_FALSE(morvik::triggerFires(1.0f, 0, high, seen)); // held high
    EXPECT_FALSE(morvik::triggerFires(0.5f, 0, high, seen)); // 0.5 is low
    EXPECT_TRUE(morvik::triggerFires(0.6f, 0, high, seen));
    EXPECT_TRUE(morvik::triggerFires(0.0f, 2, high, seen)); // two presses, one fire
    EXPECT_FALSE(morvik::triggerFires(0.0f, 2, high, seen));
    seen = 2147483647;
    EXPECT_TRUE(morvik::triggerFires(0.0f, -2147483647 - 1, high, seen)); // wrapped counter
}

class Triggers : public ::testing::Test
{
protected:
    std::unique_ptr<MorVikAudioProcessor> processor = preparedProcessor();
    juce::MidiBuffer midi;

    // Runs one silent stereo block of the given length; a length of zero stands for an empty host
    // block.
    void processSamples(int samples)
    {
        juce::AudioBuffer<float> buffer(2, samples);
        buffer.clear();
        processor->processBlock(buffer, midi);
    }
};

TEST_F(Triggers, PressInAnEmptyBlockReachesTheNextBlockWithSamples)
{
    // A press through the counter alone, with the parameter untouched.
    processor->panicTriggerCount.fetch_add(1);
    processSamples(0);
    EXPECT_TRUE(processor->panicPending);
    processSamples(64);
    EXPECT_FALSE(processor->panicPending);
    // panicTriggerSeen now equals the counter, so the same press does not fire again.
    EXPECT_EQ(processor->panicTriggerSeen, 1);
}

TEST_F(Triggers, ParameterPressOpensTheThrowWindowOnce)
{
    setPlain(*processor, "throw_trigger", 1.0f);
    processSamples(64);
    EXPECT_TRUE(processor->engineThrowOpen.load());
    // The 1/16 window at 120 BPM is 6000 samples; holding the parameter does not reopen it.
    for (int i = 0; i < 100; ++i)
        processSamples(64);
    EXPECT_FALSE(processor->engineThrowOpen.load());
    // Releasing to 0 re-arms the edge without opening the window; only the next rise opens it.
    setPlain(*processor, "throw_trigger", 0.0f);
    processSamples(64);
    EXPECT_FALSE(processor->engineThrowOpen.load());
    setPlain(*processor, "throw_trigger", 1.0f);
    processSamples(64);
    EXPECT_TRUE(processor->engineThrowOpen.load());
}

TEST_F(Triggers, PressesBeforeResetAreDropped)
{
    processor->throwTriggerCount.fetch_add(1);
    setPlain(*processor, "panic_trigger", 1.0f);
    // reset discards both the counter press and the parameter press made before it.
    processor->reset();
    processSamples(0);
    EXPECT_FALSE(processor->throwPending);
    EXPECT_FALSE(processor->panicPending);
    processSamples(64);
    EXPECT_FALSE(processor->engineThrowOpen.load());
}

TEST(TriggersBeforePrepare, UnpreparedBlockKeepsThePress)
{
    MorVikAudioProcessor processor;
    processor.throwTriggerCount.fetch_add(1);
    auto buffer = noiseBuffer(2, 64);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    EXPECT_TRUE(processor.throwPending);
    // Nothing counts as written and every sample must come back unchanged, so an unprepared block
    // passes the audio through.
    EXPECT_EQ(processor.engineSamplesWritten.load(), 0u);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(buffer.getSample(c, i), input.getSample(c, i));
}

} // namespace
