/*
 * Tests two steps. legalPresetName removes characters not allowed in file names, trims spaces and
 * cuts the name to 100 characters. cleanPresetName also drops leading and trailing dots, and it
 * returns empty for names made only of dots and for reserved names such as CON or COM1, in any
 * case and with any extension.
 */
#include "PresetName.h"

#include <gtest/gtest.h>

using namespace morvik;

namespace
{

juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

juce::String times(const juce::String& piece, int count)
{
    juce::String out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(PresetName, CleansTypedNames)
{
    // Only COM or LPT followed by a single digit from 1 to 9 is refused, and only as the whole
    // stem. The 100-character cut counts characters, not bytes, and can leave a trailing dot,
    // which the clean step then removes, as with 99 x's plus ". tail".
    const struct
    {
        juce::String typed;
        juce::String legal; // what the "enter a name" check sees
        juce::String clean; // what is saved; empty = refused
    } cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"???", "", ""},
        {"My Dub", "My Dub", "My Dub"},
        {"  My Dub  ", "My Dub", "My Dub"},
        {".", ".", ""},
        {"..", "..", ""},
        {". . .", ". . .", ""},
        {"CON", "CON", ""},
        {"con", "con", ""},
        {"Nul.txt", "Nul.txt", ""},
        {"com1.txt", "com1.txt", ""},
        {"LPT9", "LPT9", ""},
        {"COM0", "COM0", "COM0"},
        {"COM10", "COM10", "COM10"},
        {"Console", "Console", "Console"},
        {"CONx.txt", "CONx.txt", "CONx.txt"},
        {"../../x", "....x", "x"},
        {" .Foo. ", ".Foo.", "Foo"},
        {"Dub.", "Dub.", "Dub"},
        {"a:b|c/d\\e", "abcde", "abcde"},
        {"Tab\tin", "Tab\tin", "Tab\tin"},
        {times("x", 150), times("x", 100), times("x", 100)},
        {times("x", 99) + ". tail", times("x", 99) + ".", times("x", 99)},
        {times(utf8("\xe6\xbc\xa2"), 120), times(utf8("\xe6\xbc\xa2"), 100),
         times(utf8("\xe6\xbc\xa2"), 100)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(legalPresetName(c.typed), c.legal) << c.typed;
        EXPECT_EQ(cleanPresetName(c.typed), c.clean) << c.typed;
        // The name is computed once and saved as it is: cleaning it again changes nothing.
        EXPECT_EQ(cleanPresetName(c.clean), c.clean) << c.typed;
    }
}
