#pragma once

#include <juce_core/juce_core.h>

namespace morvik
{

// The favourites text ("|"-separated preset identifiers) with `id` toggled: every token
// equal to `id` (case-sensitively) removed when there is one, else `id` appended. Other
// tokens keep their order. An empty `id` changes nothing.
juce::String toggledFavorite(const juce::String& favorites, const juce::String& id);

} // namespace morvik
