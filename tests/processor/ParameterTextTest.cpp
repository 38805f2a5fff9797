/*
 * Tests how parameter values are turned into text and parsed back, using morvik::parameterSpecs.
 * It also checks that the processor's host parameters follow that table in order, id, name,
 * version hint and default. Further checks cover choice lists, labels, and the skew that puts 400
 * ms at the middle of the time_free_ms range.
 */
#include "PluginParameters.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

const morvik::ParameterSpec& spec(std::string_view id)
{
    // parameterIndex's result is used unchecked, so every id passed here must exist in the table.
    return morvik::parameterSpecs[static_cast<std::size_t>(morvik::parameterIndex(id))];
}

struct TextCase
{
    std::string_view id;
    float value;
    const char* text;
};

TEST(ParameterText, ValuesShowAsNumberSpaceLabel)
{
    // Percent parameters show value × 100 with one decimal (0.28 gives "28.0 %"). time_free_ms
    // shows two decimals. Hz and dB show one.
    const TextCase cases[] = {
        {"evolve", 0.28f, "28.0 %"},
        {"tone", -1.0f, "-100.0 %"},
        {"time_free_ms", 328.47f, "328.47 ms"},
        {"stereo_low_mono_hz", 120.0f, "120.0 Hz"},
        {"output_trim_db", 0.0f, "0.0 dB"},
        {"swing", 0.5f, "50.0 %"},
        {"input_trim_db", -24.0f, "-24.0 dB"},
        {"time_free_ms", 1.0f, "1.00 ms"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(morvik::parameterValueToText(spec(c.id), c.value), juce::String(c.text)) << c.id;
}

struct ParseCase
{
    std::string_view id;
    const char* text;
    float value;
};

TEST(ParameterText, TypedTextReadsLeadingNumberWithUnitRules)
{
    // Percent text is divided by 100, with or without "%". An "s" or "S" right after the number
    // multiplies by 1000. "ms" in any case stays milliseconds. "sec" is not read as seconds, so
    // "1.5 sec" gives 1.5. Surrounding spaces are ignored, and text with no number gives 0.
    const ParseCase cases[] = {
        {"mix", "50", 0.5f},
        {"mix", "50 %", 0.5f},
        {"swing", "-25", -0.25f},
        {"time_free_ms", "1.5 s", 1500.0f},
        {"time_free_ms", "2S", 2000.0f},
        {"time_free_ms", "250ms", 250.0f},
        {"time_free_ms", "250 MS", 250.0f},
        {"time_free_ms", "1.5 sec", 1.5f},
        {"time_free_ms", "  640.5  ", 640.5f},
        {"time_free_ms", "fast", 0.0f},
        {"stereo_low_mono_hz", "200 Hz", 200.0f},
        {"output_trim_db", "-6 dB", -6.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(morvik::parameterTextToValue(spec(c.id), c.text), c.value)
            << c.id << " <" << c.text << ">";
}

TEST(ParameterText, TextWithoutNumberIsClampedByTheParameter)
{
    MorVikAudioProcessor processor;
    auto* parameter = processor.valueTreeState.getParameter("time_free_ms");
    // "none" parses to 0, but the parameter's range starts at 1 ms, so the stored value is clamped
    // to 1.
    parameter->setValueNotifyingHost(parameter->getValueForText("none"));
    EXPECT_FLOAT_EQ(processor.parameterValues[morvik::paramTimeFreeMs]->load(), 1.0f);
}

TEST(ParameterLayout, HostParametersFollowTheTable)
{
    MorVikAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Host parameters appear in table order, one for each row.
    ASSERT_EQ(parameters.size(), morvik::parameterCount);
    for (int i = 0; i < morvik::parameterCount; ++i)
    {
        const auto& row = morvik::parameterSpecs[static_cast<std::size_t>(i)];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getParameterID(), juce::String(row.id.data(), row.id.size()));
        EXPECT_EQ(parameter->getName(100), juce::String(row.name.data(), row.name.size()));
        EXPECT_EQ(parameter->getVersionHint(), 1);
        // The default is compared after a round trip through the normalised range, within 1e-4.
        EXPECT_NEAR(parameter->convertFrom0to1(parameter->getDefaultValue()), row.defaultValue,
                    1e-4f)
            << row.id;
        EXPECT_FLOAT_EQ(processor.parameterValues[static_cast<std::size_t>(i)]->load(),
                        row.defaultValue);
    }
}

TEST(ParameterLayout, ChoicesAndDefaults)
{
    MorVikAudioProcessor processor;
    auto* division = dynamic_cast<juce::AudioParameterChoice*>(
        processor.valueTreeState.getParameter("time_division"));
    ASSERT_NE(division, nullptr);
    EXPECT_EQ(division->choices.size(), 20);
    EXPECT_EQ(division->choices[13], "1/4T");
    // The default is index 10 of 20, "1/8D". Index 13 is "1/4T".
    EXPECT_EQ(division->getIndex(), 10);
    EXPECT_EQ(division->getCurrentChoiceName(), "1/8D");
    auto* window = dynamic_cast<juce::AudioParameterChoice*>(
        processor.valueTreeState.getParameter("throw_window"));
    EXPECT_EQ(window->getCurrentChoiceName(), "1/16");

    const std::pair<const char*, bool> bools[] = {
        {"sync", true},           {"safe", true},  {"throw_trigger", false},
        {"panic_trigger", false}, {"hold", false}, {"internal_bypass", false}};
    for (const auto& [id, on] : bools)
    {
        auto* parameter =
            dynamic_cast<juce::AudioParameterBool*>(processor.valueTreeState.getParameter(id));
        ASSERT_NE(parameter, nullptr) << id;
        EXPECT_EQ(parameter->get(), on) << id;
    }
    EXPECT_EQ(processor.valueTreeState.getParameter("mix")->getLabel(), "%");
    EXPECT_EQ(processor.valueTreeState.getParameter("tone")->getLabel(), "%");
    EXPECT_EQ(processor.valueTreeState.getParameter("time_free_ms")->getLabel(), "ms");
}

TEST(ParameterLayout, FreeTimeHas400MsAtTheMiddleOfItsTravel)
{
    MorVikAudioProcessor processor;
    auto* parameter = processor.valueTreeState.getParameter("time_free_ms");
    // The range is 1 to 4000 ms with plain = 1 + 3999 · p^(1/skew). This skew makes p^(1/skew) =
    // 399/3999 at p = 0.5, giving 400.
    const double skew = std::log(0.5) / std::log((400.0 - 1.0) / 3999.0);
    const auto plainAt = [&](double proportion)
    { return 1.0 + 3999.0 * std::exp(std::log(proportion) / skew); };
    EXPECT_NEAR(parameter->convertFrom0to1(0.5f), 400.0f, 0.01f);
    EXPECT_NEAR(parameter->convertFrom0to1(0.25f), plainAt(0.25), 0.01);
    EXPECT_NEAR(parameter->convertFrom0to1(0.75f), plainAt(0.75), 0.1);
    // A worked check: skew ≈ 0.301, and 0.25^(1/skew) ≈ 0.00996, so 1 + 3999 × 0.00996 ≈ 40.8.
    EXPECT_NEAR(parameter->convertFrom0to1(0.25f), 40.8f, 0.1f);
    // Likewise, 0.75^(1/skew) ≈ 0.384, so 1 + 3999 × 0.384 ≈ 1537.
    EXPECT_NEAR(parameter->convertFrom0to1(0.75f), 1537.0f, 1.0f);
}

} // namespace
