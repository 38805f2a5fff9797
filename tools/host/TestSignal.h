#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace morvik::host
{

// A short phrase of decaying plucks, stereo, for demos and tests: something
// whose echoes are easy to hear and to see.
juce::AudioBuffer<float> makePlucks(double sampleRate, double seconds);

// Seeded white noise at the given peak, stereo.
juce::AudioBuffer<float> makeNoise(double sampleRate, double seconds, float peak, int seed);

} // namespace morvik::host
