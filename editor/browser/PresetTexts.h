/*
 * User-facing strings for the preset browser, and the builders that turn a factory preset's fields
 * and stored parameter values into display text. textOf converts each string_view field, here and
 * in the filter code, and every builder concatenates its results. Value-to-name lookups clamp into
 * their tables, so any float or int maps to a valid entry.
 */
#pragma once

#include "FactoryPresets.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace
{

// Kept apart from the other editor headers' helpers, which share this translation unit.
namespace browse
{

inline const juce::String noMatchingPresetsText =
    "No matching presets. Clear a filter or search term.";
inline const juce::String loadFailedText =
    "Could not load this preset. Its data may be missing, damaged or from a newer version. "
    "The current sound is unchanged.";
inline const juce::String enterPresetNameText = "Enter a preset name before saving.";
inline const juce::String saveFailedText = "The preset could not be saved. Check the name and "
                                           "folder access; the existing file is preserved.";

// The explicit length means the view need not be null-terminated; its size must fit in an int.
inline juce::String textOf(std::string_view view)
{
    return juce::String::fromUTF8(view.data(), static_cast<int>(view.size()));
}

// The behaviour a stored value selects: rounded to the nearest, ties to even.
inline juce::String behaviorName(float value)
{
    static const char* const names[] = {"ECHO", "GROOVE", "DRIFT", "FRACTURE"};
    // NaN or infinity becomes 0 (ECHO). Otherwise 1.5 and 2.5 both round to 2 (DRIFT), and 7
    // clamps to 3 (FRACTURE).
    const double rounded = std::isfinite(value) ? std::nearbyint(static_cast<double>(value)) : 0.0;
    return names[static_cast<int>(std::clamp(rounded, 0.0, 3.0))];
}

inline juce::String algorithmShortName(int algorithm)
{
    static const char* const algorithmShortNames[] = {"CLEAN", "HI-FI", "GLIDE", "DIFFUSE"};
    // Out-of-range ids clamp to the ends: -1 gives CLEAN and 9 gives DIFFUSE.
    return algorithmShortNames[std::clamp(algorithm, 0, 3)];
}

// A value in percent as the details show it: six significant digits, no trailing zeros.
inline juce::String percentText(float value)
{
    // The product is formed in float and then widened, so 0.5 shows as 50.
    return juce::String(static_cast<double>(value * 100.0f));
}

inline juce::String factoryDetailsText(const morvik::FactoryPreset& preset)
{
    // Each row constant indexes the preset's stored parameter values directly.
    const auto value = [&preset](int row) { return preset.values[static_cast<std::size_t>(row)]; };
    // Converted once because the source appears twice, in the header line and under WORKS ON.
    const auto source = textOf(preset.source);
    return textOf(preset.name) + "\n" + textOf(preset.category) + " / " + source +
           "\n\nWORKS ON\n" + source + "\n\nWHAT YOU'LL HEAR\n" + textOf(preset.description) +
           "\n\nTAGS\n" + textOf(preset.tags) + "\n\nMIX TIP\n" + textOf(preset.mixTip) +
           "\n\nMode: " + behaviorName(value(morvik::paramBehavior)) + " / " +
           algorithmShortName(preset.plan.algorithm) + "\nMIX " +
           percentText(value(morvik::paramMix)) + "% / FEEDBACK " +
           percentText(value(morvik::paramFeedback)) + "% / EVOLVE " +
           percentText(value(morvik::paramEvolve)) +
           "%\n\nDevelopment candidate; human listening approval pending.\nSupport ID: " +
           textOf(preset.id);
}

inline juce::String userDetailsText(const juce::String& name)
{
    return "USER PRESET\n\n" + name + "\n\nLOAD recalls the complete sound and repeat plan.";
}

inline juce::String resultCountText(int count)
{
    return juce::String(count) + " results  /  selection: LOAD to apply";
}

} // namespace browse

} // namespace
