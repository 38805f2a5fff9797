#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{

// The editor's typeface: "Segoe UI" where it is installed, else the platform's default
// sans-serif face (JUCE measures a missing face wrongly, so it is never asked for).
inline const juce::String& uiTypefaceName()
{
    static const juce::String name = juce::Font::findAllTypefaceNames().contains("Segoe UI")
                                         ? juce::String("Segoe UI")
                                         : juce::Font::getDefaultSansSerifFontName();
    return name;
}

// Every font of the editor is made here.
inline juce::Font uiFont(float height, int styleFlags = juce::Font::plain)
{
    return juce::Font(uiTypefaceName(), height, styleFlags);
}

} // namespace
