#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>

namespace
{

// The settings menu's item identifiers.
namespace settings
{
constexpr int help = 1;
constexpr int about = 2;
constexpr int reducedMotion = 3;
constexpr int undo = 4;
constexpr int redo = 5;
constexpr int resetSound = 6;
constexpr int visitSite = 7;
constexpr int copySupportInfo = 8;
constexpr int version = 9;
constexpr int firstMeterResponse = 20;
constexpr int firstUiSize = 30;

struct Choice
{
    const char* text;
    float value;
};

constexpr std::array<Choice, 5> meterResponses{{{"Fast  (250 ms)", 250.0f},
                                                {"Quick  (450 ms)", 450.0f},
                                                {"Balanced  (700 ms)", 700.0f},
                                                {"Steady  (900 ms)", 900.0f},
                                                {"Slow  (1500 ms)", 1500.0f}}};

constexpr std::array<Choice, 5> uiSizes{
    {{"75 %", 0.75f}, {"100 %", 1.0f}, {"125 %", 1.25f}, {"150 %", 1.5f}, {"200 %", 2.0f}}};

inline bool isMeterResponse(float meterMs, float value)
{
    return std::abs(meterMs - value) < 1.0f;
}

inline bool isUiSize(float uiScale, float value)
{
    return std::abs(uiScale - value) < 0.01f;
}
} // namespace settings

// The plug-in format as JUCE names the wrapper ("VST3", "AU", ...).
inline juce::String hostFormatName(juce::AudioProcessor::WrapperType type)
{
    return juce::AudioProcessor::getWrapperTypeDescription(type);
}

// "Copy support info": product and version, the system, the running JUCE and the
// format, one per line, no line feed after the last.
inline juce::String supportInformation(juce::AudioProcessor::WrapperType type)
{
    return juce::StringArray{"Morvik 1.0.0", juce::SystemStats::getOperatingSystemName(),
                             juce::SystemStats::getJUCEVersion(), hostFormatName(type)}
        .joinIntoString("\n");
}

} // namespace
