/*
 * Renders ten minutes of a seeded random session through a processor with its stereo sidechain
 * enabled. Every output sample must be finite with magnitude at most 64. Heap allocations are
 * counted only around each processBlock call. The session must also have produced every event kind
 * and input kind. Figures are printed and recorded as test properties.
 */
#include "AllocationCounter.h"
#include "RandomSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{

constexpr double secondsToRender = 600.0; // ten minutes

// Main input and sidechain both active: four channels in, two out.
std::unique_ptr<MorVikAudioProcessor> processorWithSidechain()
{
    auto processor = std::make_unique<MorVikAudioProcessor>();
    auto layout = processor->getBusesLayout();
    // Input bus 1 is the sidechain. Making it stereo gives four input channels.
    layout.inputBuses.getReference(1) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE(processor->setBusesLayout(layout));
    // The rate and block size are set before prepareToPlay, so both report the same values.
    processor->setRateAndBufferSizeDetails(RandomSession::sampleRate, RandomSession::maxBlock);
    processor->prepareToPlay(RandomSession::sampleRate, RandomSession::maxBlock);
    return processor;
}

struct Outcome
{
    std::int64_t rendered = 0;
    std::int64_t badSamples = 0;
    std::int64_t allocatingBlocks = 0;
    float largest = 0.0f;
};

// Only channels 0 and 1 are checked, because those are the two outputs written in place.
void check(const juce::AudioBuffer<float>& block, Outcome& outcome)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        const float* out = block.getReadPointer(channel);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const float magnitude = std::abs(out[i]);
            // With NaN, every comparison is false, so it lands in this branch too.
            if (!(magnitude <= 64.0f)) // NaN fails this too
            {
                // Every bad sample is counted, but only the first is reported, to keep the output
                // short.
                if (outcome.badSamples++ == 0)
                    ADD_FAILURE() << "sample " << out[i] << " at " << outcome.rendered + i
                                  << ", channel " << channel;
                continue;
            }
            outcome.largest = std::max(outcome.largest, magnitude);
        }
    }
}

// The same run is the allocation-free test of every path it reaches: each
// block is counted, and the session is checked to have made every kind of
// change and fed every kind of input.
TEST(LongRun, EveryOutputSampleStaysFiniteAndBoundedAndNoBlockAllocates)
{
    auto processor = processorWithSidechain();
    // The fixed seed makes the ten-minute session the same on every run.
    RandomSession session(*processor, 20261217);
    juce::AudioBuffer<float> buffer(4, RandomSession::maxBlock);

    const auto total = static_cast<std::int64_t>(secondsToRender * RandomSession::sampleRate);
    Outcome outcome;
    const auto started = std::chrono::steady_clock::now();
    while (outcome.rendered < total)
    {
        const int samples = session.prepareBlock(buffer);
        // The block is a view over buffer's channel pointers, trimmed to this block's length. It
        // is built before arm, so its setup is not counted.
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), 4, 0, samples);
        allocation_counter::arm();
        session.processBlock(block);
        // The count rises only when this block allocated. Only the first allocating block is
        // reported.
        if (allocation_counter::disarm() != 0 && outcome.allocatingBlocks++ == 0)
            ADD_FAILURE() << "the block at sample " << outcome.rendered << " allocated";
        check(block, outcome);
        outcome.rendered += samples;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(outcome.badSamples, 0);
    EXPECT_EQ(outcome.allocatingBlocks, 0);
    for (int kind = 0; kind < RandomSession::eventKinds; ++kind)
        EXPECT_GT(session.events()[static_cast<std::size_t>(kind)], 0) << "event kind " << kind;
    for (int kind = 0; kind < RandomSession::inputKinds; ++kind)
        EXPECT_GT(session.inputs()[static_cast<std::size_t>(kind)], 0) << "input kind " << kind;

    const double seconds = static_cast<double>(outcome.rendered) / RandomSession::sampleRate;
    std::printf("Long run: %.1f s of audio, max |output| %.3f, rendered in %.1f s\n", seconds,
                static_cast<double>(outcome.largest), took.count());
    RecordProperty("audio_seconds", juce::String(seconds, 1).toStdString());
    RecordProperty("max_abs_output", juce::String(outcome.largest, 4).toStdString());
    RecordProperty("render_seconds", juce::String(took.count(), 2).toStdString());
}

} // namespace
