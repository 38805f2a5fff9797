#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvik
{

// The samples of a WAV file as JUCE's reader delivers them: `channels` rows of
// `frames` samples, followed by 64 cleared samples.
struct WavSamples
{
    int channels = 0;
    double sampleRate = 0.0;
    int64_t frames = 0;
    juce::AudioBuffer<float> buffer;
};

// Opens the WAV file image with JUCE's reader and reads every frame. nullopt when no
// reader opens, when it reports other than 1 or 2 channels, a rate outside 8 to
// 192 kHz or a length outside 1 frame to 3 seconds, or when the read fails.
std::optional<WavSamples> readWavSamples(const std::vector<uint8_t>& image);

} // namespace morvik
