#include "FavoriteTokens.h"

#include <gtest/gtest.h>

TEST(FavoriteTokens, TogglesEveryOccurrenceOfTheIdentifier)
{
    const struct
    {
        const char* favorites;
        const char* id;
        const char* toggled;
    } cases[] = {
        {"", "F001", "F001"},
        {"F001", "F001", ""},
        {"F001|F002", "F003", "F001|F002|F003"},
        {"F002|F001|F003|F001", "F001", "F002|F003"},
        {"f001", "F001", "f001|F001"}, // identifiers are case-sensitive
        {"F001|F002", "", "F001|F002"},
        {"F00|F0011", "F001", "F00|F0011|F001"}, // whole tokens only
    };
    for (const auto& c : cases)
        EXPECT_EQ(morvik::toggledFavorite(c.favorites, c.id), juce::String(c.toggled))
            << c.favorites << " / " << c.id;

    // Pressing twice on a duplicated favourite removes all, then appends one at the end.
    const auto once = morvik::toggledFavorite("F001|F002|F001", "F001");
    EXPECT_EQ(morvik::toggledFavorite(once, "F001"), "F002|F001");
}
