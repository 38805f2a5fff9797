#pragma once

#include <juce_core/juce_core.h>

namespace morvik
{

// The longest user preset name, in characters.
constexpr int maxPresetNameChars = 100;

// The typed name made legal for a file name: trimmed, the characters no file system takes
// removed, cut to maxPresetNameChars. Empty when nothing usable was typed.
juce::String legalPresetName(const juce::String& typed);

// The name a user preset is saved under: legalPresetName without dots and spaces at either
// end. Empty when that leaves nothing, only dots, or a name that Windows reserves for a
// device ("CON", "COM1", ... in any letter case, alone or before a dot), so the file can
// travel to every system the plug-in runs on. Cleaning a cleaned name changes nothing.
juce::String cleanPresetName(const juce::String& typed);

} // namespace morvik
