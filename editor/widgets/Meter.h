/*
 * Draws a vertical segmented level meter from fields its owner sets: a linear level and peak, a
 * display mode and an idle flag. Free functions turn a linear level into decibels, decibels into a
 * fraction of the -60 to +6 dBFS scale, and a body height into a segment count. paintButton uses
 * them to fill the segments from bottom to top, to draw the peak line in mode 2, and to print the
 * mode label and the level's value.
 */
#pragma once

#include "editor/canvas/Drawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

namespace
{

// The meter's scale: -60 dBFS at the bottom of the body to +6 dBFS at the top.
inline float meterFraction(float decibels)
{
    // Example: -60 dB gives 0, -27 dB gives 0.5 and +6 dB gives 1. Values beyond these clamp to
    // the ends.
    return std::clamp((decibels + 60.0f) / 66.0f, 0.0f, 1.0f);
}

// A level in dB for the lit segments and the number: -90 at the quietest.
inline float meterLevelDecibels(float level)
{
    // The negated comparison also sends NaN, zero and negative levels to -90.
    if (!(level > 0.0f))
        return -90.0f;
    // Example: 0.5 gives about -6.0 dB. Anything below about 0.0000316 stops at the -90 floor.
    return std::max(-90.0f, 20.0f * std::log10(level));
}

inline int meterSegmentCount(float bodyHeight)
{
    // About one segment per 5 pixels of body, at least 32 and at most 150: a 400-pixel body gives
    // 80.
    return std::clamp(static_cast<int>(bodyHeight / 5.0f), 32, 150);
}

// The colour of segment i of n (bottom to top) for a lit fraction.
inline juce::Colour meterSegmentColour(int i, int n, float litFraction, bool idle)
{
    // t is the segment's bottom as a fraction of the scale. A segment is lit only while t is below
    // the lit fraction, so a fraction of 0 leaves even segment 0 dark.
    const float t = static_cast<float>(i) / static_cast<float>(n);
    if (!(t < litFraction))
        return juce::Colour(0xff17191b);
    // Lit segments above 0.9 of the scale are red-orange. Lower ones blend orange toward white, by
    // 45 percent at the bottom and less going up.
    const auto colour = t > 0.9f
                            ? juce::Colour(0xffff4500)
                            : juce::Colour(0xffff7900)
                                  .interpolatedWith(juce::Colour(0xffffffff), (1.0f - t) * 0.45f);
    return colour.withAlpha(static_cast<juce::uint8>(idle ? 0x59 : 0xff));
}

inline juce::String meterValueText(float level)
{
    // Levels at or below 0.00001 (-100 dB), and NaN, print as -inf. Levels up to about 0.0000316
    // print the -90.0 floor.
    if (!(level > 0.00001f))
        return "-inf";
    return juce::String(meterLevelDecibels(level), 1);
}

inline juce::String meterModeLabel(int mode)
{
    // Any mode other than 0 or 1 is labelled R+P.
    return mode == 0 ? "PK" : mode == 1 ? "RMS" : "R+P";
}

// The vertical segmented level meter. A button: a click runs the owner's action, which
// cycles the display mode. It draws only the fields the page's refresh writes.
class Meter : public juce::Button
{
public:
    // A linear amplitude. Above 1.0 the value text turns red-orange.
    float level = 0.0f;
    float peak = 0.0f;
    int mode = 0;
    bool idle = true;
    bool isInput = true;

    Meter() : juce::Button("Meter mode")
    {
        setTooltip("Click to cycle sample peak, RMS (300 ms), and RMS with peak marker.");
    }

    static constexpr float bodyTop = 32.0f;

    void paintButton(juce::Graphics& g, bool, bool) override
    {
        const int w = getWidth();
        const int h = getHeight();
        ::text(g, isInput ? "IN" : "OUT", {0, 0, w, 22}, 14.0f,
               juce::Colour(isInput ? 0xff21d5e9 : 0xffff7900), true, juce::Justification::centred);

        // The body is inset 6 pixels on each side and leaves 68 pixels of height for the title,
        // label and value rows. std::max keeps a tiny meter from getting a negative size.
        const juce::Rectangle<float> body(6.0f, bodyTop, static_cast<float>(std::max(0, w - 12)),
                                          static_cast<float>(std::max(0, h - 68)));
        g.setColour(juce::Colours::black);
        g.fillRoundedRectangle(body, 5.0f);
        g.setColour(juce::Colour(0xff414448));
        g.drawRoundedRectangle(body, 5.0f, 1.0f);

        paintSegments(g, body.getHeight());
        paintPeakMarker(g, body.getHeight());

        ::text(g, meterModeLabel(mode), {0, 17, w, 15}, 11.0f, juce::Colour(0xffa2a3a5), true,
               juce::Justification::centred);
        ::text(g, meterValueText(level), {0, h - 30, w, 22}, 13.0f,
               juce::Colour(level > 1.0f ? 0xffff4500 : 0xffa2a3a5), false,
               juce::Justification::centred);
    }

private:
    void paintSegments(juce::Graphics& g, float bodyHeight)
    {
        const float lit = meterFraction(meterLevelDecibels(level));
        const int n = meterSegmentCount(bodyHeight);
        const float s = bodyHeight / static_cast<float>(n);
        const float width = static_cast<float>(getWidth()) - 18.0f;
        for (int i = 0; i < n; ++i)
        {
            g.setColour(meterSegmentColour(i, n, lit, idle));
            // Segment i sits i + 1 steps up from the body bottom, with a 1.5-pixel gap above it.
            g.fillRect(9.0f, bodyTop + bodyHeight - static_cast<float>(i + 1) * s, width, s - 1.5f);
        }
    }

    void paintPeakMarker(juce::Graphics& g, float bodyHeight)
    {
        // Only mode 2 draws the marker, and only for a peak above 0.00001.
        if (mode != 2 || !(peak > 0.00001f))
            return;
        const float decibels = std::max(-100.0f, 20.0f * std::log10(peak));
        // y is measured down the screen, so a +6 dB peak lands at the body top and -60 dB or below
        // at its bottom.
        const float y = bodyTop + bodyHeight - meterFraction(decibels) * bodyHeight;
        g.setColour(juce::Colour(0xfff1f2f3));
        g.drawLine(8.0f, y, static_cast<float>(getWidth()) - 8.0f, y, 2.0f);
    }
};

} // namespace
