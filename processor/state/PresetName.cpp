/*
 * Turns typed text into a portable preset file name. legalPresetName applies JUCE's file-name
 * cleanup and the length cut. cleanPresetName then strips dots and spaces from both ends and
 * refuses names that Windows reserves.
 */
#include "PresetName.h"

namespace morvik
{

namespace
{

bool isReservedDeviceName(const juce::String& upper)
{
    const auto stem = upper.upToFirstOccurrenceOf(".", false, false);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    // Only COM or LPT followed by exactly one digit from 1 to 9 counts, so "COM0" and "COM10"
    // pass, while "lpt3.txt" is refused through its stem.
    if (stem.length() != 4 || !(stem.startsWith("COM") || stem.startsWith("LPT")))
        return false;
    const auto digit = stem[3];
    return digit >= '1' && digit <= '9';
}

bool isDotOrSpace(juce::juce_wchar c)
{
    return c == '.' || c == ' ';
}

} // namespace

juce::String legalPresetName(const juce::String& typed)
{
    return juce::File::createLegalFileName(typed.trim()).substring(0, maxPresetNameChars);
}

juce::String cleanPresetName(const juce::String& typed)
{
    auto name = legalPresetName(typed);
    while (name.isNotEmpty() && isDotOrSpace(name.getLastCharacter()))
        name = name.dropLastCharacters(1);
    while (name.isNotEmpty() && isDotOrSpace(name[0]))
        name = name.substring(1);

    // Upper case lets every reserved-name comparison ignore letter case, while the returned name
    // keeps the case it was typed in.
    const auto upper = name.trim().toUpperCase();
    if (upper.isEmpty() || upper == "." || upper == ".." || isReservedDeviceName(upper))
        return {};
    return name;
}

} // namespace morvik
