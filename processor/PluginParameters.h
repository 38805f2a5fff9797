#pragma once

#include "ParameterSpecs.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace morvik
{

// The unit label a continuous parameter shows: "%" for percent and bipolar rows.
juce::String parameterLabel(const ParameterSpec& spec);

// "28.0 %", "328.47 ms", "120.0 Hz": percent rows are shown times 100.
juce::String parameterValueToText(const ParameterSpec& spec, float value);

// Reads the leading number of a typed text; "1.5 s" in a millisecond row means
// seconds, percent rows take the number divided by 100. Clamping is the
// parameter's job.
float parameterTextToValue(const ParameterSpec& spec, const juce::String& text);

// The host parameter of one row.
std::unique_ptr<juce::RangedAudioParameter> makeHostParameter(const ParameterSpec& spec);

} // namespace morvik
