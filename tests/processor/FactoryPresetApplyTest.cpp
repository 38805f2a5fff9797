/*
 * Checks that a factory preset reaches the audio engine. applyPreset writes the preset's values
 * through the host parameters and publishes its plan the way the editor does. After that, a single
 * processed block must leave the engine's plan copy, its parameter snapshot and its delay time
 * matching the preset. Each case uses a fresh processor prepared at 48 kHz with 256-sample blocks
 * and released at the end.
 */
#include "FactoryPresets.h"
#include "MorVikAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace
{

// Sets the preset's values as host parameters and publishes its plan the way the
// message side does: under the sound lock, inside one plan-counter bracket.
void applyPreset(MorVikAudioProcessor& processor, const morvik::FactoryPreset& preset)
{
    // parameterSpecs and preset.values are indexed in the same order, and each plain value is
    // converted to its parameter's 0..1 range, as setValueNotifyingHost takes normalised values.
    for (int i = 0; i < morvik::parameterCount; ++i)
    {
        const auto id = morvik::parameterSpecs[static_cast<std::size_t>(i)].id;
        auto* parameter = processor.valueTreeState.getParameter(
            juce::String::fromUTF8(id.data(), static_cast<int>(id.size())));
        parameter->setValueNotifyingHost(
            parameter->convertTo0to1(preset.values[static_cast<std::size_t>(i)]));
    }
    const std::lock_guard<std::mutex> lock(processor.soundLock);
    // The increment before and the increment after the publish bracket the write, so a block that
    // starts between them keeps its previous plan and parameters.
    processor.planRevision.fetch_add(1);
    processor.publishPlanUnlocked(preset.plan);
    processor.planRevision.fetch_add(1);
    // The tail estimate is refreshed under the same lock once the new plan is in place.
    processor.updateTailEstimateUnlocked();
}

void processOneBlock(MorVikAudioProcessor& processor)
{
    const int channels =
        std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, 256);
    buffer.clear();
    // A single non-zero sample gives the block some input to process.
    buffer.setSample(0, 0, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
}

} // namespace

TEST(FactoryPresetApply, TheEngineReceivesThePresetValuesAndPlan)
{
    // Synced and free time, sidechain ducking, a throw-only plan, the eight-stage plan, swing.
    for (const int number : {1, 9, 13, 50, 66, 96, 112})
    {
        // Presets are numbered from 1, so preset 1 is at index 0.
        const auto& preset = morvik::factoryPresets[static_cast<std::size_t>(number - 1)];
        auto processor = std::make_unique<MorVikAudioProcessor>();
        processor->setRateAndBufferSizeDetails(48000.0, 256);
        processor->prepareToPlay(48000.0, 256);

        applyPreset(*processor, preset);
        processOneBlock(*processor);

        EXPECT_EQ(processor->audioPlan, preset.plan) << preset.id;
        for (int i = 0; i < morvik::parameterCount; ++i)
        {
            const auto& spec = morvik::parameterSpecs[static_cast<std::size_t>(i)];
            // The tolerance scales with each parameter's range, so a 0..1 parameter may differ by
            // 1e-5 and one spanning 2000 by 0.02.
            EXPECT_NEAR(processor->parameterSnapshot[static_cast<std::size_t>(i)],
                        preset.values[static_cast<std::size_t>(i)],
                        1e-5 * (spec.maxValue - spec.minValue))
                << preset.id << " " << spec.id;
        }
        processor->releaseResources();
    }
}

TEST(FactoryPresetApply, TheEngineRunsThePresetDelayTime)
{
    // Without a host tempo the processor runs at 120 BPM: a quarter is 500 ms, a half 1000 ms.
    const struct
    {
        int number;
        double delayMs;
    } cases[] = {{3, 500.0}, {66, 83.0}, {55, 1000.0}};
    for (const auto& c : cases)
    {
        const auto& preset = morvik::factoryPresets[static_cast<std::size_t>(c.number - 1)];
        auto processor = std::make_unique<MorVikAudioProcessor>();
        processor->setRateAndBufferSizeDetails(48000.0, 256);
        processor->prepareToPlay(48000.0, 256);

        applyPreset(*processor, preset);
        processOneBlock(*processor);

        EXPECT_NEAR(processor->engineDelayMs.load(), c.delayMs, 0.01) << preset.id;
        processor->releaseResources();
    }
}
