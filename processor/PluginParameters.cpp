/*
 * Turns each row of the parameter spec table into a host parameter. A row's type picks a choice
 * list, an on/off switch or a continuous float. Float rows also get a unit label and text
 * conversion both ways, and percent and bipolar rows are stored as fractions but shown times 100.
 * createLayout adds one parameter per row, in table order.
 */
#include "PluginParameters.h"

#include "MorVikAudioProcessor.h"

#include <cmath>

namespace morvik
{
namespace
{

// Every parameter ID carries this same version hint.
constexpr int parameterVersionHint = 1;
constexpr float timeFreeCentreMs = 400.0f;

juce::String toJuce(std::string_view text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

bool isPercent(const ParameterSpec& spec)
{
    return spec.unit == "%" || spec.unit == "bipolar";
}

juce::NormalisableRange<float> continuousRange(const ParameterSpec& spec)
{
    juce::NormalisableRange<float> range(spec.minValue, spec.maxValue);
    // Short times need the finer travel: 400 ms sits at the middle.
    if (spec.id == "time_free_ms")
        range.setSkewForCentre(timeFreeCentreMs);
    return range;
}

std::unique_ptr<juce::RangedAudioParameter> makeChoice(const ParameterSpec& spec)
{
    // The range text is split on "|" into choice names, and the default is truncated to an int and
    // used as the choice index.
    const auto choices = juce::StringArray::fromTokens(toJuce(spec.range), "|", "");
    return std::make_unique<juce::AudioParameterChoice>(
        juce::ParameterID{toJuce(spec.id), parameterVersionHint}, toJuce(spec.name), choices,
        static_cast<int>(spec.defaultValue));
}

std::unique_ptr<juce::RangedAudioParameter> makeBool(const ParameterSpec& spec)
{
    return std::make_unique<juce::AudioParameterBool>(
        juce::ParameterID{toJuce(spec.id), parameterVersionHint}, toJuce(spec.name),
        spec.defaultValue > 0.5f);
}

std::unique_ptr<juce::RangedAudioParameter> makeFloat(const ParameterSpec& spec)
{
    // The lambdas capture the row by reference, so the row must outlive the parameter;
    // createLayout passes rows of parameterSpecs itself.
    const auto attributes =
        juce::AudioParameterFloatAttributes()
            .withLabel(parameterLabel(spec))
            .withStringFromValueFunction([&spec](float value, int)
                                         { return parameterValueToText(spec, value); })
            .withValueFromStringFunction([&spec](const juce::String& text)
                                         { return parameterTextToValue(spec, text); });
    return std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{toJuce(spec.id), parameterVersionHint}, toJuce(spec.name),
        continuousRange(spec), spec.defaultValue, attributes);
}

} // namespace

juce::String parameterLabel(const ParameterSpec& spec)
{
    return isPercent(spec) ? juce::String("%") : toJuce(spec.unit);
}

juce::String parameterValueToText(const ParameterSpec& spec, float value)
{
    const double shown = isPercent(spec) ? static_cast<double>(value) * 100.0 : value;
    const auto label = parameterLabel(spec);
    // Millisecond values get two decimals and all others one, so 0.28 in a percent row reads "28.0
    // %".
    const int decimals = label == "ms" ? 2 : 1;
    return juce::String(shown, decimals) + " " + label;
}

float parameterTextToValue(const ParameterSpec& spec, const juce::String& text)
{
    const auto trimmed = text.trim();
    const double number = trimmed.getDoubleValue();
    if (!std::isfinite(number))
        return 0.0f;
    // Both suffix checks are needed because "ms" also ends in "s": "1.5 s" gives 1500, while "1.5
    // ms" stays 1.5.
    if (spec.unit == "ms" && trimmed.endsWithIgnoreCase("s") && !trimmed.endsWithIgnoreCase("ms"))
        return static_cast<float>(number * 1000.0);
    if (isPercent(spec))
        return static_cast<float>(number / 100.0);
    return static_cast<float>(number);
}

std::unique_ptr<juce::RangedAudioParameter> makeHostParameter(const ParameterSpec& spec)
{
    // Any type other than choice or bool becomes a float parameter.
    if (spec.type == "choice")
        return makeChoice(spec);
    if (spec.type == "bool")
        return makeBool(spec);
    return makeFloat(spec);
}

} // namespace morvik

juce::AudioProcessorValueTreeState::ParameterLayout MorVikAudioProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& spec : morvik::parameterSpecs)
        layout.add(morvik::makeHostParameter(spec));
    return layout;
}
