/*
 * Builds stereo test buffers in memory, either a run of decaying sine plucks or seeded uniform
 * noise, each at least one sample long.
 */
#include "TestSignal.h"

#include <cmath>

namespace morvik::host
{

juce::AudioBuffer<float> makePlucks(double sampleRate, double seconds)
{
    const int length = juce::jmax(1, static_cast<int>(seconds * sampleRate));
    juce::AudioBuffer<float> buffer(2, length);
    buffer.clear();
    constexpr double notesHz[] = {220.0, 277.18, 329.63, 440.0};
    const int spacing = static_cast<int>(0.5 * sampleRate);
    for (int start = 0, note = 0; start < length; start += spacing, ++note)
    {
        const double hz = notesHz[note % 4];
        // Even notes lean left (0.8 left, 0.4 right) and odd notes lean right (0.4 left, 0.8
        // right), since the right gain is 1.2 minus pan.
        const float pan = (note % 2 == 0) ? 0.8f : 0.4f;
        for (int i = start; i < juce::jmin(length, start + spacing); ++i)
        {
            const double t = (i - start) / sampleRate;
            // Amplitude 0.5 decaying as exp(-9t), so a note ends at about 0.011 of its start after
            // half a second.
            const auto value =
                static_cast<float>(0.5 * std::exp(-t * 9.0) *
                                   std::sin(2.0 * juce::MathConstants<double>::pi * hz * t));
            buffer.setSample(0, i, value * pan);
            buffer.setSample(1, i, value * (1.2f - pan));
        }
    }
    return buffer;
}

juce::AudioBuffer<float> makeNoise(double sampleRate, double seconds, float peak, int seed)
{
    const int length = juce::jmax(1, static_cast<int>(seconds * sampleRate));
    juce::AudioBuffer<float> buffer(2, length);
    juce::Random random(seed);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            buffer.setSample(channel, i, peak * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

} // namespace morvik::host
