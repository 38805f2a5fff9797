/*
 * Bridges the parameter table to the host parameters held in the processor's valueTreeState.
 * hostParameter finds a row's host parameter by the row's id. setParameterPlain and
 * setAllParameters clamp plain values, normalise them and push them through the host so it records
 * each change. liveParameterValues reads back the processor's atomic live values.
 */
#include "SoundParameters.h"

namespace morvik
{

juce::RangedAudioParameter& hostParameter(MorVikAudioProcessor& processor, int row)
{
    const auto id = parameterSpecs[static_cast<std::size_t>(row)].id;
    auto* parameter = processor.valueTreeState.getParameter(
        juce::String::fromUTF8(id.data(), static_cast<int>(id.size())));
    jassert(parameter != nullptr);
    return *parameter;
}

void setParameterPlain(MorVikAudioProcessor& processor, int row, float value)
{
    auto& parameter = hostParameter(processor, row);
    parameter.setValueNotifyingHost(parameter.convertTo0to1(clampParameterValue(row, value)));
}

void setAllParameters(MorVikAudioProcessor& processor, const ParameterValues& values)
{
    for (int row = 0; row < parameterCount; ++row)
        setParameterPlain(processor, row, values[static_cast<std::size_t>(row)]);
}

ParameterValues liveParameterValues(const MorVikAudioProcessor& processor)
{
    ParameterValues values{};
    for (int row = 0; row < parameterCount; ++row)
        values[static_cast<std::size_t>(row)] =
            processor.parameterValues[static_cast<std::size_t>(row)]->load(
                std::memory_order_relaxed);
    return values;
}

} // namespace morvik
