/*
 * Exercises the plug-in's parameters as a host sees them through the JUCE wrapper: order,
 * identifiers, names, step counts, defaults, display text and parsing of typed text. A fixture
 * loads a fresh prepared instance for each test, and each expectation is compared with the shared
 * parameter table so the two stay in line.
 */
#include "E2eSupport.h"
#include "ParameterSpecs.h"

namespace
{

juce::String text(std::string_view view)
{
    // Builds the string from the view's length, since a string_view need not be NUL-terminated.
    return juce::String::fromUTF8(view.data(), static_cast<int>(view.size()));
}

class HostParameters : public ::testing::Test
{
protected:
    // Each test gets its own freshly loaded instance and checks it for null before use.
    std::unique_ptr<juce::AudioPluginInstance> plugin = loadMorvik();

    juce::AudioProcessorParameter& parameter(std::string_view id)
    {
        auto* found = morvik::host::findParameter(*plugin, id);
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
};

TEST_F(HostParameters, TwentyThreeInTableOrderThenTheWrappersBypass)
{
    ASSERT_NE(plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    // The wrapper appends its own bypass after the table's parameters, hence one extra.
    ASSERT_EQ(parameters.size(), morvik::parameterCount + 1);
    for (int i = 0; i < morvik::parameterCount; ++i)
    {
        const auto& spec = morvik::parameterSpecs[static_cast<std::size_t>(i)];
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters[i]);
        ASSERT_NE(hosted, nullptr);
        EXPECT_EQ(hosted->getParameterID(), morvik::host::vst3ParameterId(spec.id)) << spec.id;
        EXPECT_EQ(hosted->getName(100), text(spec.name)) << spec.id;
    }
    auto* bypass = parameters[morvik::parameterCount];
    EXPECT_EQ(bypass->getName(100), "Bypass");
    EXPECT_EQ(bypass, plugin->getBypassParameter());
}

TEST_F(HostParameters, DefaultsAndStepCounts)
{
    ASSERT_NE(plugin, nullptr);
    const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
    for (const auto& spec : morvik::parameterSpecs)
    {
        auto& hosted = parameter(spec.id);
        if (spec.type == "choice")
        {
            // A choice range lists its options separated by '|', and the default value is an index
            // into that list.
            const auto choices = juce::StringArray::fromTokens(text(spec.range), "|", "");
            EXPECT_EQ(hosted.getNumSteps(), choices.size()) << spec.id;
            EXPECT_EQ(hosted.getText(hosted.getDefaultValue(), 100),
                      choices[static_cast<int>(spec.defaultValue)])
                << spec.id;
        }
        else if (spec.type == "bool")
        {
            EXPECT_EQ(hosted.getNumSteps(), 2) << spec.id;
            EXPECT_EQ(hosted.getText(hosted.getDefaultValue(), 100),
                      spec.defaultValue > 0.5f ? "On" : "Off")
                << spec.id;
        }
        else
        {
            // Continuous parameters report the host's default step count rather than a count of
            // their own.
            EXPECT_EQ(hosted.getNumSteps(), continuous) << spec.id;
        }
        // Right after loading, every parameter still sits at its default.
        EXPECT_EQ(hosted.getValue(), hosted.getDefaultValue()) << spec.id;
    }
}

TEST_F(HostParameters, DisplayTexts)
{
    ASSERT_NE(plugin, nullptr);
    struct Case
    {
        std::string_view id;
        float normalised;
        const char* text;
    };
    // Halfway maps to 400 ms while the ends are 1 and 4000 ms, so the free time range is skewed
    // rather than linear; swing and tone span -100 to 100 %.
    const Case cases[] = {
        {"evolve", 0.28f, "28.0 %"},
        {"tone", 0.0f, "-100.0 %"},
        {"swing", 0.75f, "50.0 %"},
        {"time_free_ms", 0.5f, "400.00 ms"},
        {"time_free_ms", 1.0f, "4000.00 ms"},
        {"stereo_low_mono_hz", 0.25f, "120.0 Hz"},
        {"output_trim_db", 0.5f, "-6.0 dB"},
        {"input_trim_db", 0.0f, "-24.0 dB"},
        {"feedback", 1.0f, "95.0 %"},
        {"time_division", 13.0f / 19.0f, "1/4T"},
        {"behavior", 1.0f, "FRACTURE"},
        {"bypass_tail", 1.0f, "CUT"},
        {"hold", 1.0f, "On"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parameter(c.id).getText(c.normalised, 100), juce::String(c.text)) << c.id;
    // The default time sits below the halfway point of 400 ms.
    EXPECT_EQ(parameter("time_free_ms").getText(parameter("time_free_ms").getDefaultValue(), 100),
              "328.47 ms");
}

TEST_F(HostParameters, ParsedTexts)
{
    ASSERT_NE(plugin, nullptr);
    struct Case
    {
        std::string_view id;
        const char* typed;
        const char* shown;
    };
    // Only a bare s or S suffix means seconds, so "1.5 sec" reads as 1.5 ms; text without a number
    // falls to the 1 ms minimum, and 9 s clamps to the 4000 ms maximum.
    const Case cases[] = {
        {"mix", "50", "50.0 %"},
        {"mix", "50 %", "50.0 %"},
        {"swing", "-25", "-25.0 %"},
        {"time_free_ms", "1.5 s", "1500.00 ms"},
        {"time_free_ms", "2S", "2000.00 ms"},
        {"time_free_ms", "250ms", "250.00 ms"},
        {"time_free_ms", "250 MS", "250.00 ms"},
        {"time_free_ms", "1.5 sec", "1.50 ms"},
        {"time_free_ms", "no number", "1.00 ms"},
        {"time_free_ms", "9 s", "4000.00 ms"},
        {"output_trim_db", "-6 dB", "-6.0 dB"},
        {"time_division", "1/16D", "1/16D"},
        {"duck_source", "SIDECHAIN", "SIDECHAIN"},
    };
    for (const auto& c : cases)
    {
        auto& hosted = parameter(c.id);
        // Each typed text is parsed to a normalised value and shown again, so the check covers
        // parsing, clamping and display together.
        EXPECT_EQ(hosted.getText(hosted.getValueForText(c.typed), 100), juce::String(c.shown))
            << c.id << " <" << c.typed << ">";
    }
}

} // namespace
