#pragma once

#include "editor/browser/PresetTexts.h"

#include "FactoryPresets.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace
{

// Kept apart from the other editor headers' helpers, which share this translation unit.
namespace browse
{

// The browser's factory filter controls, as the combo boxes and fields show them.
struct FactoryFilter
{
    juce::String category; // empty: all families
    juce::String source;   // empty: all sources
    int usage = 1;         // 1 both, 2 insert, 3 send
    int ducking = 1;       // 1 any, 2 none, 3 input, 4 sidechain
    bool favoritesOnly = false;
    juce::String search; // trimmed
};

inline bool passesUsage(int usage, float mix)
{
    return !(usage == 2 && mix >= 0.999f) && !(usage == 3 && mix < 0.999f);
}

inline bool passesDucking(int ducking, float amount, float source)
{
    switch (ducking)
    {
    case 2:
        return !(amount > 0.0f);
    case 3:
        return !(amount <= 0.0f || source > 0.5f);
    case 4:
        return !(amount <= 0.0f || source < 0.5f);
    default:
        return true;
    }
}

// Every word of the search, split at single spaces, must occur somewhere in the preset's
// texts, ignoring case.
inline bool passesSearch(const morvik::FactoryPreset& preset, const juce::String& search)
{
    if (search.isEmpty())
        return true;
    const auto haystack = textOf(preset.name) + " " + textOf(preset.id) + " " +
                          textOf(preset.category) + " " + textOf(preset.source) + " " +
                          textOf(preset.description) + " " + textOf(preset.tags);
    juce::StringArray tokens;
    tokens.addTokens(search, " ", "");
    for (const auto& token : tokens)
        if (token.isNotEmpty() && !haystack.containsIgnoreCase(token))
            return false;
    return true;
}

inline bool passesFactoryFilter(const morvik::FactoryPreset& preset, const FactoryFilter& filter,
                                const std::function<bool(const juce::String&)>& isFavorite)
{
    const auto value = [&preset](int row) { return preset.values[static_cast<std::size_t>(row)]; };
    if (filter.category.isNotEmpty() && textOf(preset.category) != filter.category)
        return false;
    if (filter.source.isNotEmpty() && !textOf(preset.source).equalsIgnoreCase(filter.source))
        return false;
    if (!passesUsage(filter.usage, value(morvik::paramMix)))
        return false;
    if (!passesDucking(filter.ducking, value(morvik::paramDuckAmount),
                       value(morvik::paramDuckSource)))
        return false;
    if (filter.favoritesOnly && !isFavorite(textOf(preset.id)))
        return false;
    return passesSearch(preset, filter.search);
}

// In the user bank the whole search text is one needle.
inline bool userNameMatches(const juce::String& name, const juce::String& search)
{
    return search.isEmpty() || name.containsIgnoreCase(search);
}

} // namespace browse

} // namespace
