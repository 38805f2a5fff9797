/*
 * Toggles one preset identifier in a "|"-separated favourites string: it splits the string into
 * tokens, removes or appends the identifier, and joins the tokens again.
 */
#include "FavoriteTokens.h"

namespace morvik
{

juce::String toggledFavorite(const juce::String& favorites, const juce::String& id)
{
    if (id.isEmpty())
        return favorites;
    juce::StringArray tokens;
    tokens.addTokens(favorites, "|", "");
    if (tokens.contains(id))
        tokens.removeString(id);
    else
        tokens.add(id);
    return tokens.joinIntoString("|");
}

} // namespace morvik
