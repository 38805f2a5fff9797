#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string_view>

namespace morvik::host
{

// Describes the VST3 plug-in classes in a bundle.
juce::OwnedArray<juce::PluginDescription> describeBundle(const juce::File& bundle);

// Loads the first plug-in of a bundle, prepared for the rate and block size
// with a stereo main bus and the sidechain off. Null and an error text on failure.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin(const juce::File& bundle, double sampleRate,
                                                      int blockSize, juce::String& error);

// JUCE's VST3 host keeps a plug-in's state as a block that holds, among others, the
// component's own bytes: what the component's getState wrote, and what the host hands to
// its setState. The component bytes in such a block (empty when it holds none).
juce::MemoryBlock componentStateIn(const juce::MemoryBlock& hostBlock);

// A block for setStateInformation that hands exactly `component` to the component's setState.
juce::MemoryBlock hostBlockFor(const juce::MemoryBlock& component);

// The number the VST3 wrapper derives from a parameter identifier.
juce::String vst3ParameterId(std::string_view id);

// The hosted parameter for one of the plug-in's parameter identifiers, or null.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin,
                                             std::string_view id);

// Sets a parameter from text, parsed by the plug-in as if typed by the user.
// Takes effect at the next block. False when the identifier is unknown.
bool setParameterText(juce::AudioPluginInstance& plugin, std::string_view id,
                      const juce::String& text);

// Runs the buffer through the plug-in in place, in blocks whose sizes the
// callback picks (each at least 0, clamped to the samples left).
void processInBlocks(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer,
                     const std::function<int()>& nextBlockSize);

} // namespace morvik::host
