#pragma once

#include "MorVikAudioProcessor.h"

// Setting the host parameters from the sound operations. Never call these with
// `soundLock` or `historyLock` held: they call into the host and the listeners.
namespace morvik
{

// The host parameter of a row of the parameter table.
juce::RangedAudioParameter& hostParameter(MorVikAudioProcessor& processor, int row);

// Sets a row to a plain value, clamped to its range, so the host records the change.
void setParameterPlain(MorVikAudioProcessor& processor, int row, float value);

// Sets every row, in table order.
void setAllParameters(MorVikAudioProcessor& processor, const ParameterValues& values);

// The raw live values, as the host or the editor last set them.
ParameterValues liveParameterValues(const MorVikAudioProcessor& processor);

} // namespace morvik
