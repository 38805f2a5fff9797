#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace morvik::host
{

// A transport that reports a fixed tempo and meter, or nothing at all.
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    std::optional<double> bpm;
    std::optional<juce::AudioPlayHead::TimeSignature> meter;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override;
};

} // namespace morvik::host
