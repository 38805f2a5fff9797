#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

// The typed value of a step: what the entry shows and what it accepts.
namespace
{

constexpr int valueTextLimit = 12;
constexpr const char* valueCharacters = "0123456789-+.,";

struct ValueCaption
{
    const char* caption;
    float scale; // shown = field x scale
};

constexpr ValueCaption valueCaptions[]{
    {"TIME OFFSET (%)", 100.0f},     {"LEVEL (dB)", 1.0f},
    {"TONE OFFSET (%)", 100.0f},     {"PAN (%)", 100.0f},
    {"STRENGTH (%)", 100.0f},        {"ACTION BLEND (%)", 100.0f},
    {"DUCK SENSITIVITY (%)", 100.0f}};

inline ValueCaption valueCaption(int editTool)
{
    return valueCaptions[std::clamp(editTool, 0, 6)];
}

// The field as the entry shows it, with two decimals.
inline juce::String shownValue(float field, int editTool)
{
    return juce::String(static_cast<double>(field) * valueCaption(editTool).scale, 2);
}

// Reads typed text strictly: one leading "+" may go, commas count as points, and the rest
// must be one finite number in the "C" notation and nothing else. Only the characters the
// entry admits are read, so an exponent or spaces make the text unreadable.
inline std::optional<float> parseTypedValue(const juce::String& typed)
{
    auto text = typed.replace(",", ".").toStdString();
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    if (text.empty() || text.front() == '+' ||
        text.find_first_not_of("0123456789-.") != std::string::npos)
        return std::nullopt;
    float value = 0.0f;
    const auto* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace
