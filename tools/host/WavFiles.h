#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace morvik::host
{

// Writes 24-bit PCM; false on failure.
bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);

// Reads a WAV file as stereo (a mono file on both channels); empty on failure.
juce::AudioBuffer<float> readWav(const juce::File& file, double& sampleRate);

} // namespace morvik::host
