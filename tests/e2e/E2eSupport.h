#pragma once

#include "FixedPlayHead.h"
#include "ParameterSpecs.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline juce::File morvikBundle()
{
    return juce::File(MORVIK_VST3_BUNDLE);
}

// The built plug-in, loaded and prepared at 48 kHz.
inline std::unique_ptr<juce::AudioPluginInstance> loadMorvik(int blockSize = 512)
{
    juce::String error;
    auto plugin = morvik::host::loadPlugin(morvikBundle(), 48000.0, blockSize, error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

inline void expectIdentical(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ(a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ(a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ(a.getSample(c, i), b.getSample(c, i)) << "channel " << c << ", sample " << i;
}

// Every parameter's normalised value, in the table's order.
inline std::vector<float> parameterValues(juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (const auto& spec : morvik::parameterSpecs)
        values.push_back(morvik::host::findParameter(plugin, spec.id)->getValue());
    return values;
}

// Parameters set from the host reach the plug-in with the next block.
inline void deliverParameters(juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> silence(2, 64);
    silence.clear();
    morvik::host::processInBlocks(plugin, silence, [] { return 64; });
}
