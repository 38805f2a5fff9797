/*
 * Builds the advanced panel's status texts and their colours from live values. Each function takes
 * raw parameter or meter values, clamps them through the parameter specs where it reads a
 * parameter, and picks one fixed text. Nothing is kept between calls, so each text depends only on
 * its arguments.
 */
#pragma once

// The advanced panel's texts that follow the live state, worked out apart from the
// drawing so they can be checked directly.

#include "ParameterSpecs.h"
#include "Plan.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>

namespace
{

namespace liveColours
{
const juce::Colour white{0xfff1f2f3};
const juce::Colour grey{0xffa2a3a5};
const juce::Colour orange{0xffff7900};
const juce::Colour cyan{0xff21d5e9};
} // namespace liveColours

// A text paired with the colour it is drawn in: orange marks a problem, white or grey a normal
// state.
struct LiveText
{
    juce::String text;
    juce::Colour colour;
};

const juce::String unsupportedWavText = "Unsupported WAV: check length, size and channels.";

const std::array<const char*, 4> roomHints{
    "Original stereo width and movement.",
    "Short, damped reflections for definition.",
    "A wider, longer tail for sustained sounds.",
    "Convolves the echoes with your selected WAV.",
};

const std::array<const char*, 8> sectionTitles{
    "DELAY CLOCK",       "GROOVE & VARIATION", "THROW CAPTURE", "BYPASS TAIL",
    "STEREO FOUNDATION", "WET INPUT",          "DUCK DETECTOR", "OUTPUT LEVEL",
};

inline juce::String roomHint(int room)
{
    // A room value outside 0..3 falls back to the nearest hint, so -1 gives the first hint and 7
    // the last.
    return roomHints[static_cast<std::size_t>(std::clamp(room, 0, 3))];
}

// The failure text wins over an impulse that is still loaded.
inline LiveText impulseLine(const juce::String& status, const juce::String& impulseName)
{
    if (status.isNotEmpty())
        return {status, liveColours::orange};
    if (impulseName.isNotEmpty())
        return {impulseName, liveColours::white};
    return {"Choose a mono or stereo room recording.", liveColours::white};
}

inline juce::String impulseDetails(float lengthMs, int channels)
{
    // The length is shown to one decimal place, so 1234.56 ms and 2 channels read "1234.6 ms / 2
    // ch.".
    return "WAV / up to 3 s and 2 MiB / " + juce::String(static_cast<double>(lengthMs), 1) +
           " ms / " + juce::String(channels) + " ch.\nEmbedded in the preset and song.";
}

inline juce::String syncHint(float liveSync)
{
    // The clamped sync value counts as on only above 0.5, so a non-finite input follows whatever
    // the spec clamps it to.
    return morvik::clampParameterValue(morvik::paramSync, liveSync) > 0.5f
               ? "SYNC is on. Switch SYNC off to use free time."
               : "Free milliseconds. Musical sync is switched off.";
}

inline LiveText sidechainHint(bool sidechainMissing, float liveDuckSource)
{
    // A missing sidechain is checked first, so its warning shows whatever the duck source is set
    // to.
    if (sidechainMissing)
        return {"SIDECHAIN MISSING - connect a source in your host.", liveColours::orange};
    if (morvik::clampParameterValue(morvik::paramDuckSource, liveDuckSource) > 0.5f)
        return {"Sidechain connected. Set DUCK on the main page.", liveColours::grey};
    return {"Follows your input. Set DUCK on the main page.", liveColours::grey};
}

inline LiveText outputHint(float outputPeak)
{
    const juce::String lead = "Final gain after the dry/wet mix.\n";
    // The peak is a linear level: exactly 1.0 still gets the headroom text, and only values above
    // it get the warning.
    if (outputPeak > 1.0f)
        return {lead + "Level above 0 dBFS - reduce output gain.", liveColours::orange};
    return {lead + "Keep headroom for the next processor.", liveColours::grey};
}

} // namespace
