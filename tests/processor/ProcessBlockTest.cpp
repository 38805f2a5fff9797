/*
 * Tests what one call to processBlock does with the host's transport, the sidechain bus, odd
 * buffer shapes, bypass and the peak meters. Each test in the ProcessBlock fixture drives a
 * processor prepared at 48 kHz with a TestPlayHead attached, feeding seeded noise through run().
 * The last test builds its own processor so it can switch both main buses to mono before
 * preparing. Results are read back from the processor's atomics (tempo, meter, flags, peaks,
 * samples written) after each block.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

class ProcessBlock : public ::testing::Test
{
protected:
    // Prepared at 48 kHz with 512-sample blocks by preparedProcessor().
    std::unique_ptr<MorVikAudioProcessor> processor = preparedProcessor();
    TestPlayHead playHead;
    juce::MidiBuffer midi;

    void SetUp() override { processor->setPlayHead(&playHead); }
    // Members are destroyed in reverse order, so playHead goes before processor; detaching first
    // keeps the processor from holding a dangling play head.
    void TearDown() override { processor->setPlayHead(nullptr); }

    void run(int samples = 64, int channels = 2)
    {
        // noiseBuffer's default seed is fixed, so every run() feeds the same noise, scaled to plus
        // or minus 0.5.
        auto buffer = noiseBuffer(channels, samples);
        processor->processBlock(buffer, midi);
    }
};

TEST_F(ProcessBlock, TempoAndMeterFromThePlayHead)
{
    playHead.bpm = 150.0;
    playHead.meter = juce::AudioPlayHead::TimeSignature{6, 8};
    run();
    EXPECT_EQ(processor->hostBpm.load(), 150.0);
    // 6/8 counts six eighths, which is three quarter-note beats per bar.
    EXPECT_EQ(processor->beatsPerBar.load(), 3.0);
    EXPECT_FALSE(processor->tempoFallback.load());
    // At 150 BPM a beat lasts 60 / 150 s = 400 ms; the expected engine delay is three quarters of
    // that, 300 ms, within 0.05 ms.
    EXPECT_NEAR(processor->engineDelayMs.load(), 0.75 * 60.0 / 150.0 * 1000.0, 0.05);
}

TEST_F(ProcessBlock, UnusableTempoFallsBackTo120)
{
    const std::optional<double> tempos[] = {0.0, -10.0, std::nan(""),
                                            std::numeric_limits<double>::infinity(), std::nullopt};
    for (const auto& tempo : tempos)
    {
        // Each case starts from a usable tempo so the fallback flag is seen to clear before the
        // bad tempo sets it again.
        playHead.bpm = 150.0;
        run();
        ASSERT_FALSE(processor->tempoFallback.load());
        playHead.bpm = tempo;
        // A zero numerator is unusable, so the meter falls back to four beats per bar along with
        // the tempo.
        playHead.meter = juce::AudioPlayHead::TimeSignature{0, 4};
        run();
        EXPECT_EQ(processor->hostBpm.load(), 120.0);
        EXPECT_EQ(processor->beatsPerBar.load(), 4.0);
        EXPECT_TRUE(processor->tempoFallback.load());
    }
    // With hasPosition false the play head returns no position at all; after that the processor
    // has no play head.
    playHead.hasPosition = false;
    run();
    EXPECT_TRUE(processor->tempoFallback.load());
    processor->setPlayHead(nullptr);
    run();
    EXPECT_TRUE(processor->tempoFallback.load());
}

TEST_F(ProcessBlock, MissingSidechainIsFlaggedOnlyWhenDucking)
{
    // Ducking from the sidechain with a nonzero amount and no sidechain channels arriving raises
    // the flag; a zero amount or the other source clears it.
    setPlain(*processor, "duck_source", 1.0f);
    setPlain(*processor, "duck_amount", 0.4f);
    run();
    EXPECT_TRUE(processor->sidechainMissing.load());
    setPlain(*processor, "duck_amount", 0.0f);
    run();
    EXPECT_FALSE(processor->sidechainMissing.load());
    setPlain(*processor, "duck_amount", 0.4f);
    setPlain(*processor, "duck_source", 0.0f);
    run();
    EXPECT_FALSE(processor->sidechainMissing.load());
}

TEST_F(ProcessBlock, EnabledSidechainIsUsed)
{
    // The layout is changed between releaseResources and a fresh prepareToPlay, with the second
    // input bus set to mono.
    processor->releaseResources();
    auto layout = processor->getBusesLayout();
    layout.inputBuses.getReference(1) = juce::AudioChannelSet::mono();
    ASSERT_TRUE(processor->setBusesLayout(layout));
    processor->prepareToPlay(48000.0, 512);
    setPlain(*processor, "duck_source", 1.0f);
    setPlain(*processor, "duck_amount", 1.0f);
    // Three channels are the stereo main input plus the mono sidechain.
    run(64, 3);
    EXPECT_FALSE(processor->sidechainMissing.load());
    run(64, 2); // the host gave fewer channels than the buses need
    EXPECT_TRUE(processor->sidechainMissing.load());
}

TEST_F(ProcessBlock, BlocksThatCannotRunLeaveEverythingAlone)
{
    run();
    const auto written = processor->engineSamplesWritten.load();
    const double tail = processor->getTailLengthSeconds();
    // Hold is switched on, yet the zero-length block must leave both the written-sample count and
    // the tail length as they were.
    setPlain(*processor, "hold", 1.0f);
    run(0);
    EXPECT_EQ(processor->engineSamplesWritten.load(), written);
    EXPECT_EQ(processor->getTailLengthSeconds(), tail);

    auto single = noiseBuffer(1, 64); // fewer channels than the stereo output
    // The copy lets the test prove the one-channel block is returned sample for sample unchanged.
    const auto input = single;
    processor->processBlock(single, midi);
    EXPECT_EQ(processor->engineSamplesWritten.load(), written);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(single.getSample(0, i), input.getSample(0, i));
}

TEST_F(ProcessBlock, MixZeroAndHostBypassPassTheInputExactly)
{
    const auto input = noiseBuffer(2, 4096, 3);
    const auto expectExact = [&](const juce::AudioBuffer<float>& output)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ(output.getSample(c, i), input.getSample(c, i)) << c << " " << i;
    };

    auto bypassed = input;
    setPlain(*processor, "output_trim_db", -12.0f);
    // Eight 512-sample views into the same 4096-sample buffer, each starting at its own offset, so
    // bypass runs block by block; the -12 dB trim must not reach the bypassed output.
    for (int start = 0; start < 4096; start += 512)
    {
        juce::AudioBuffer<float> block(bypassed.getArrayOfWritePointers(), 2, start, 512);
        processor->processBlockBypassed(block, midi);
    }
    expectExact(bypassed);

    // Reset and trim back at 0 dB before checking that a zero mix returns the dry input exactly.
    processor->reset();
    setPlain(*processor, "output_trim_db", 0.0f);
    setPlain(*processor, "mix", 0.0f);
    auto dry = input;
    processor->processBlock(dry, midi);
    expectExact(dry);
}

TEST_F(ProcessBlock, PeakHoldsKeepTheLargestPeakUntilCleared)
{
    juce::AudioBuffer<float> loud(2, 64);
    loud.clear();
    loud.setSample(1, 10, -0.9f);
    processor->processBlock(loud, midi);
    // The per-block input peak is the absolute value, so a -0.9 sample reads 0.9.
    EXPECT_FLOAT_EQ(processor->engineInputPeak.load(), 0.9f);
    const float loudOutput = processor->outputPeakHold.load();
    EXPECT_GT(loudOutput, 0.0f);

    juce::AudioBuffer<float> quiet(2, 64);
    quiet.clear();
    quiet.setSample(0, 0, 0.1f);
    processor->processBlock(quiet, midi);
    EXPECT_FLOAT_EQ(processor->engineInputPeak.load(), 0.1f);
    // The hold keeps 0.9 from the earlier block while the per-block peak has dropped to 0.1.
    EXPECT_FLOAT_EQ(processor->inputPeakHold.load(), 0.9f);

    // Storing zero is how the hold is cleared; the next block then holds only its own peak.
    processor->inputPeakHold.store(0.0f); // the editor read it
    quiet.clear();
    quiet.setSample(0, 0, 0.1f);
    processor->processBlock(quiet, midi);
    EXPECT_FLOAT_EQ(processor->inputPeakHold.load(), 0.1f);
}

TEST(ProcessBlockMono, MonoLayoutRunsOneChannel)
{
    MorVikAudioProcessor processor;
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference(0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE(processor.setBusesLayout(layout));
    processor.prepareToPlay(48000.0, 512);
    setPlain(processor, "mix", 0.0f);
    auto buffer = noiseBuffer(1, 256);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    // All 256 samples ran through the engine on the single channel, and a zero mix still returns
    // the input exactly.
    EXPECT_EQ(processor.engineSamplesWritten.load(), 256u);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(buffer.getSample(0, i), input.getSample(0, i));
}

} // namespace
