#pragma once

#include "MorVikAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <string_view>

// A transport with a fixed tempo and meter, or none.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    std::optional<double> bpm;
    std::optional<TimeSignature> meter;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        PositionInfo info;
        if (bpm)
            info.setBpm(*bpm);
        if (meter)
            info.setTimeSignature(*meter);
        return info;
    }
};

// Sets a parameter to a plain value the way a host or the editor would.
inline void setPlain(MorVikAudioProcessor& processor, std::string_view id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter(
        juce::String::fromUTF8(id.data(), static_cast<int>(id.size())));
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// A stereo buffer of deterministic noise.
inline juce::AudioBuffer<float> noiseBuffer(int channels, int samples, int seed = 7)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    juce::Random random(seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// A processor prepared at 48 kHz.
inline std::unique_ptr<MorVikAudioProcessor> preparedProcessor(double rate = 48000.0)
{
    auto processor = std::make_unique<MorVikAudioProcessor>();
    processor->setRateAndBufferSizeDetails(rate, 512);
    processor->prepareToPlay(rate, 512);
    return processor;
}

// A single-sample unit impulse, ready to publish.
inline std::unique_ptr<RoomImpulse> unitImpulse(int length = 1, int channels = 2)
{
    std::vector<float> left(static_cast<std::size_t>(length), 0.0f);
    left[0] = 1.0f;
    return std::make_unique<RoomImpulse>(left.data(), left.data(), length, 1, channels, 48000.0);
}
