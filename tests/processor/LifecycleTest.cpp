/*
 * Tests the processor's fixed identity, its bus layout rules, the sample-rate handling in
 * prepareToPlay, what reset clears and keeps, and how prepareToPlay decodes stored impulse bytes
 * for the current rate. The second group writes WAV bytes with JUCE's writer and places them
 * straight into impulseData under soundLock, without calling importImpulseFile. Decoding therefore
 * happens only when prepareToPlay runs.
 */
#include "ProcessorTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{

TEST(Lifecycle, IdentityProgramsAndMidi)
{
    MorVikAudioProcessor processor;
    EXPECT_EQ(processor.getName(), "Morvik");
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    // There is a single program, so a request for program 3 leaves the current program at 0.
    processor.setCurrentProgram(3);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    // Index 5 is out of range, yet the name is still "Current", so the index is ignored.
    EXPECT_EQ(processor.getProgramName(5), "Current");
    EXPECT_EQ(processor.getLatencySamples(), 0);
}

TEST(Lifecycle, BusesInOrder)
{
    MorVikAudioProcessor processor;
    // Input bus 0 is the main input, input bus 1 is the sidechain, and there is one output bus.
    ASSERT_EQ(processor.getBusCount(true), 2);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getBus(true, 1)->getName(), "Sidechain");
    EXPECT_TRUE(processor.getBus(true, 0)->isEnabled());
    EXPECT_FALSE(processor.getBus(true, 1)->isEnabled());
    // The sidechain starts disabled but has a stereo default layout.
    EXPECT_EQ(processor.getBus(true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());
}

TEST(Lifecycle, LayoutRules)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out, sidechain;
        bool supported;
    };
    // The table's rules: main input and output must match and be mono or stereo. The sidechain may
    // be disabled, mono or stereo, whatever the main width. 5.1, quadraphonic sidechains and a
    // disabled main input are refused.
    const Case cases[] = {
        {Set::mono(), Set::mono(), Set::disabled(), true},
        {Set::stereo(), Set::stereo(), Set::disabled(), true},
        {Set::stereo(), Set::stereo(), Set::mono(), true},
        {Set::stereo(), Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::mono(), Set::stereo(), true},
        {Set::stereo(), Set::mono(), Set::disabled(), false},
        {Set::mono(), Set::stereo(), Set::disabled(), false},
        {Set::create5point1(), Set::create5point1(), Set::disabled(), false},
        {Set::stereo(), Set::stereo(), Set::quadraphonic(), false},
        {Set::disabled(), Set::stereo(), Set::disabled(), false},
    };
    MorVikAudioProcessor processor;
    for (const auto& c : cases)
    {
        // Buses are added in the order checked above, main then sidechain.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.inputBuses.add(c.sidechain);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), c.supported)
            << c.in.getDescription() << " / " << c.out.getDescription() << " / "
            << c.sidechain.getDescription();
    }
    // The layout has only one input bus, so isBusesLayoutSupported must cope with no sidechain
    // entry at all.
    juce::AudioProcessor::BusesLayout noSidechain;
    noSidechain.inputBuses.add(Set::stereo());
    noSidechain.outputBuses.add(Set::stereo());
    EXPECT_TRUE(processor.isBusesLayoutSupported(noSidechain));
}

TEST(Lifecycle, PrepareClampsTheRate)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Rates from 8000 to 384000 Hz pass through unchanged. Zero, NaN, infinity and out-of-range
    // rates become 48000 rather than the nearest bound: 7999 gives 48000, not 8000.
    const std::pair<double, double> cases[] = {
        {0.0, 48000.0},    {std::nan(""), 48000.0}, {inf, 48000.0},       {500000.0, 48000.0},
        {7999.0, 48000.0}, {8000.0, 8000.0},        {384000.0, 384000.0}, {44100.0, 44100.0},
    };
    for (const auto& [requested, expected] : cases)
    {
        // A fresh processor for each case, so one prepare cannot affect the next.
        MorVikAudioProcessor processor;
        processor.prepareToPlay(requested, 512);
        EXPECT_EQ(processor.preparedSampleRate.load(), expected) << requested;
        EXPECT_EQ(processor.engine.preparedSampleRate(), expected) << requested;
    }
}

TEST(Lifecycle, ResetClearsMetersButKeepsTempoAndTail)
{
    // The play head reports 90 BPM. Processing one noise block fills the meters, so reset has
    // something to clear.
    auto processor = preparedProcessor();
    TestPlayHead playHead;
    playHead.bpm = 90.0;
    processor->setPlayHead(&playHead);
    auto buffer = noiseBuffer(2, 256);
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    // These ASSERTs make sure the values are nonzero, so the zero checks after reset actually test
    // something.
    ASSERT_GT(processor->engineInputPeak.load(), 0.0f);
    ASSERT_GT(processor->inputPeakHold.load(), 0.0f);
    ASSERT_GT(processor->engineSamplesWritten.load(), 0u);
    const double tail = processor->getTailLengthSeconds();

    processor->reset();
    EXPECT_EQ(processor->engineInputPeak.load(), 0.0f);
    EXPECT_EQ(processor->engineOutputPeak.load(), 0.0f);
    EXPECT_EQ(processor->inputPeakHold.load(), 0.0f);
    EXPECT_EQ(processor->outputPeakHold.load(), 0.0f);
    // The duck gain returns to 1, which is unity gain, not 0.
    EXPECT_EQ(processor->engineDuckGain.load(), 1.0f);
    EXPECT_EQ(processor->engineSamplesWritten.load(), 0u);
    // Tempo read from the host and the tail length survive reset.
    EXPECT_EQ(processor->hostBpm.load(), 90.0);
    EXPECT_FALSE(processor->tempoFallback.load());
    EXPECT_EQ(processor->getTailLengthSeconds(), tail);
    // playHead is declared after processor and is destroyed first, so the pointer is cleared here
    // to avoid leaving it dangling while processor still exists.
    processor->setPlayHead(nullptr);
}

} // namespace

namespace
{

juce::MemoryBlock wavBytes(int frames, double rate)
{
    juce::MemoryBlock bytes;
    {
        auto* stream = new juce::MemoryOutputStream(bytes, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream, rate, 2, 24, {}, 0));
        juce::AudioBuffer<float> samples(2, frames);
        samples.clear();
        // Marks frame 0 on the left and frame 3 on the right, on otherwise silent channels.
        samples.setSample(0, 0, 0.5f);
        samples.setSample(1, 3, 0.25f);
        writer->writeFromAudioSampleBuffer(samples, 0, frames);
    }
    return bytes;
}

std::unique_ptr<MorVikAudioProcessor> processorWithImport(const juce::MemoryBlock& bytes)
{
    auto processor = std::make_unique<MorVikAudioProcessor>();
    const std::lock_guard<std::mutex> lock(processor->soundLock);
    // Stores the bytes without decoding. impulse stays empty until prepareToPlay runs.
    processor->impulseData = bytes;
    return processor;
}

TEST(LifecycleImpulse, PrepareDecodesForTheRateAndKeepsAMatchingImpulse)
{
    // 4800 frames at 48 kHz gives the 100 ms length checked below.
    auto processor = processorWithImport(wavBytes(4800, 48000.0));
    processor->prepareToPlay(48000.0, 512);
    const auto* first = processor->impulse.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(processor->publishedImpulse.load(), first);
    EXPECT_EQ(processor->impulseSampleRate, 48000.0);
    EXPECT_EQ(processor->impulseChannels.load(), 2);
    EXPECT_NEAR(processor->impulseLengthMs.load(), 100.0f, 0.01f);

    // Same rate with a new block size keeps the same impulse object, so there is no redecode.
    processor->prepareToPlay(48000.0, 256);
    EXPECT_EQ(processor->impulse.get(), first);

    // A new rate produces an impulse for 96 kHz, publishes it, and leaves retiredImpulses empty.
    processor->prepareToPlay(96000.0, 512);
    EXPECT_NE(processor->impulse.get(), nullptr);
    EXPECT_EQ(processor->impulseSampleRate, 96000.0);
    EXPECT_EQ(processor->publishedImpulse.load(), processor->impulse.get());
    EXPECT_TRUE(processor->retiredImpulses.empty());
}

TEST(LifecycleImpulse, RejectedBytesLeaveTheRoomWithoutImpulse)
{
    auto processor = processorWithImport(wavBytes(4800, 48000.0));
    processor->prepareToPlay(44100.0, 512);
    ASSERT_NE(processor->impulse, nullptr);
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        // 14 bytes of text replace the valid file.
        processor->impulseData = juce::MemoryBlock("not a wav file", 14);
    }
    // The bad bytes clear the impulse entirely: null pointers, zero length and zero rate.
    processor->prepareToPlay(48000.0, 512);
    EXPECT_EQ(processor->impulse, nullptr);
    EXPECT_EQ(processor->publishedImpulse.load(), nullptr);
    EXPECT_EQ(processor->impulseLengthMs.load(), 0.0f);
    EXPECT_EQ(processor->impulseSampleRate, 0.0);
}

} // namespace
