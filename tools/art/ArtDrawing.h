/*
 * Builds every image as a transparent software ARGB image painted with juce::Graphics and returns
 * it for saving. The filmstrips stack their frames top to bottom, with frame k at y = k × frame
 * height. Each frame's drawing function takes the frame rectangle plus the one value that changes
 * along the strip: the knob's angle or the fader's position. onCircle is shared by the knob's ribs
 * and pointer and by the scale ticks, so both measure angles the same way. The logos are kept as
 * SVG text rather than drawn.
 */
#pragma once

// The editor's artwork as drawing code: the knob and fader filmstrips, the switch
// lights, the knob's scale and the two logos. Only fixed numbers go in, so the same
// JUCE build draws the same pixels every time; tools/art/MakeArt.cpp writes the files
// in editor/art from these, and the editor tests check the files against them.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace
{

// The orange used by the pointer dot, the lit fader groove, the lit lamp and its bar.
inline const juce::Colour accent(0xffff7900);
inline const juce::Colour nearWhite(0xfff1f2f3);

inline juce::Image blank(int width, int height)
{
    // Cleared to transparent and held in JUCE's software image type, so the drawing does not
    // depend on a native renderer.
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

// The point at `degrees` clockwise from twelve o'clock on a circle.
inline juce::Point<float> onCircle(juce::Point<float> centre, float radius, float degrees)
{
    // Sine gives x and minus cosine gives y because screen y grows downwards: 0 degrees is
    // straight up, 90 is to the right and 180 is straight down.
    const float a = juce::degreesToRadians(degrees);
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

// One knob frame, 250 x 250: a dark cap with a ribbed rim that turns with the pointer.
inline void drawKnob(juce::Graphics& g, juce::Rectangle<float> frame, float degrees)
{
    const auto c = frame.getCentre();
    // The rim's 208 px diameter leaves 21 px of the 250 px frame on each side; the shadow, 10 px
    // wider and 4 px lower, still ends at 125 + 4 + 109 = 238.
    const float rim = 104.0f;
    const float cap = 84.0f;

    g.setColour(juce::Colour(0x66000000));
    g.fillEllipse(juce::Rectangle<float>(2.0f * rim + 10.0f, 2.0f * rim + 10.0f)
                      .withCentre(c.translated(0.0f, 4.0f)));

    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3a3d42), c.x, c.y - rim,
                                           juce::Colour(0xff101113), c.x, c.y + rim, false));
    g.fillEllipse(juce::Rectangle<float>(2.0f * rim, 2.0f * rim).withCentre(c));

    g.setColour(juce::Colour(0xff0b0c0d));
    // Sixty ribs 6 degrees apart ring the whole circle, each offset by `degrees`, so the rib
    // pattern turns with the pointer from frame to frame.
    for (int rib = 0; rib < 60; ++rib)
    {
        const float d = degrees + 6.0f * static_cast<float>(rib);
        g.drawLine(juce::Line<float>(onCircle(c, cap + 4.0f, d), onCircle(c, rim - 2.0f, d)), 2.0f);
    }

    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2c2f33), c.x, c.y - cap,
                                           juce::Colour(0xff15171a), c.x, c.y + cap, false));
    g.fillEllipse(juce::Rectangle<float>(2.0f * cap, 2.0f * cap).withCentre(c));
    g.setColour(juce::Colour(0xff4a4e54));
    g.drawEllipse(juce::Rectangle<float>(2.0f * cap, 2.0f * cap).withCentre(c), 1.5f);

    g.setGradientFill(juce::ColourGradient(juce::Colour(0x30ffffff), c.x, c.y - cap,
                                           juce::Colour(0x00ffffff), c.x, c.y, false));
    // A gloss ellipse 156 wide and 84 high, centred 38 px above the middle and fading out towards
    // the centre.
    g.fillEllipse(juce::Rectangle<float>(2.0f * cap - 12.0f, cap)
                      .withCentre(c.translated(0.0f, -cap / 2.0f + 4.0f)));

    g.setColour(nearWhite);
    // The pointer runs from radius 30 out to radius 76, where the orange dot sits.
    g.drawLine(juce::Line<float>(onCircle(c, 30.0f, degrees), onCircle(c, cap - 8.0f, degrees)),
               7.0f);
    g.setColour(accent);
    g.fillEllipse(juce::Rectangle<float>(8.0f, 8.0f).withCentre(onCircle(c, cap - 8.0f, degrees)));
}

inline juce::Image knobStrip()
{
    constexpr int side = 250;
    constexpr int frames = 128;
    // 128 frames of 250 × 250 make a 250 × 32000 image.
    auto image = blank(side, side * frames);
    juce::Graphics g(image);
    for (int k = 0; k < frames; ++k)
    {
        // Spreads 270 degrees over the strip: frame 0 at 225 (lower left) and frame 127 at 495,
        // i.e. 135 (lower right). The float divisor keeps the steps from being rounded to
        // integers.
        const float degrees = 225.0f + 270.0f * static_cast<float>(k) / (frames - 1.0f);
        drawKnob(g, {0.0f, static_cast<float>(k * side), side, side}, degrees);
    }
    return image;
}

// A fader frame: a groove along the long side, lit up to the cap at `position` 0..1.
inline void drawFader(juce::Graphics& g, juce::Rectangle<float> frame, float position,
                      bool horizontal)
{
    // Works in along and across terms so one routine serves both orientations.
    const float length = horizontal ? frame.getWidth() : frame.getHeight();
    const float across = horizontal ? frame.getHeight() : frame.getWidth();
    const float margin = 0.5f * across;
    const float travel = length - 2.0f * margin;
    // The cap centre stays half a width from either end. For the 522 × 102 horizontal strip the
    // margin is 51 and the travel 420, so position 0.5 puts the cap at 261.
    const float at = margin + travel * position;
    const float groove = 0.14f * across;

    // Turns a span along the fader into a rectangle centred across it; vertical faders measure
    // from the bottom, so position 0 sits low and 1 sits at the top.
    auto along = [&](float from, float to, float thickness)
    {
        if (horizontal)
            return juce::Rectangle<float>(
                frame.getX() + from, frame.getCentreY() - thickness / 2.0f, to - from, thickness);
        return juce::Rectangle<float>(frame.getCentreX() - thickness / 2.0f, frame.getBottom() - to,
                                      thickness, to - from);
    };

    g.setColour(juce::Colour(0xff050607));
    g.fillRoundedRectangle(along(margin - groove, length - margin + groove, groove * 1.6f),
                           groove * 0.8f);
    g.setColour(juce::Colour(0xff2a2d31));
    g.drawRoundedRectangle(along(margin - groove, length - margin + groove, groove * 1.6f),
                           groove * 0.8f, 1.5f);
    g.setColour(accent);
    // The lit part starts half a groove before the travel and ends at the cap centre, so it grows
    // with position.
    g.fillRoundedRectangle(along(margin - groove * 0.5f, at, groove * 0.7f), groove * 0.35f);

    const float capLong = 0.42f * across;
    const float capAcross = 0.84f * across;
    const auto capArea = horizontal ? juce::Rectangle<float>(capLong, capAcross)
                                          .withCentre({frame.getX() + at, frame.getCentreY()})
                                    : juce::Rectangle<float>(capAcross, capLong)
                                          .withCentre({frame.getCentreX(), frame.getBottom() - at});
    g.setColour(juce::Colour(0x70000000));
    // A darker copy 3 px lower is painted first and becomes the cap's shadow.
    g.fillRoundedRectangle(capArea.translated(0.0f, 3.0f), 6.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff43474d), capArea.getX(), capArea.getY(),
                                           juce::Colour(0xff17191b), capArea.getX(),
                                           capArea.getBottom(), false));
    g.fillRoundedRectangle(capArea, 6.0f);
    g.setColour(juce::Colour(0xff5a5f66));
    g.drawRoundedRectangle(capArea.reduced(0.75f), 6.0f, 1.5f);
    g.setColour(nearWhite);
    if (horizontal)
        g.fillRect(juce::Rectangle<float>(3.0f, capAcross * 0.6f).withCentre(capArea.getCentre()));
    else
        g.fillRect(juce::Rectangle<float>(capAcross * 0.6f, 3.0f).withCentre(capArea.getCentre()));
}

inline juce::Image faderStrip(int width, int height, int frames, bool horizontal)
{
    auto image = blank(width, height * frames);
    juce::Graphics g(image);
    for (int k = 0; k < frames; ++k)
        drawFader(g,
                  {0.0f, static_cast<float>(k * height), static_cast<float>(width),
                   static_cast<float>(height)},
                  static_cast<float>(k) / (frames - 1.0f), horizontal);
    return image;
}

// A switch light, 155 x 52: the lamp in the 52 x 52 square at the left, a short
// lit or dark bar beside it.
inline juce::Image switchLight(bool on)
{
    auto image = blank(155, 52);
    juce::Graphics g(image);
    const juce::Point<float> c(26.0f, 26.0f);
    g.setColour(juce::Colour(0xff0b0c0d));
    g.fillEllipse(juce::Rectangle<float>(46.0f, 46.0f).withCentre(c));
    g.setColour(juce::Colour(0xff414448));
    g.drawEllipse(juce::Rectangle<float>(46.0f, 46.0f).withCentre(c), 2.0f);
    if (on)
    {
        // Radial gradient (last argument true) from pale orange near the lamp's centre to the
        // accent 24 px away, so the lit lamp glows outwards.
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xffffc58a), c.x, c.y - 6.0f, accent,
                                               c.x, c.y + 18.0f, true));
        g.fillEllipse(juce::Rectangle<float>(30.0f, 30.0f).withCentre(c));
        g.setColour(juce::Colour(0x59ff7900));
        g.drawEllipse(juce::Rectangle<float>(38.0f, 38.0f).withCentre(c), 4.0f);
    }
    else
    {
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3a3d42), c.x, c.y - 15.0f,
                                               juce::Colour(0xff1b1d20), c.x, c.y + 15.0f, false));
        g.fillEllipse(juce::Rectangle<float>(30.0f, 30.0f).withCentre(c));
    }
    g.setColour(on ? accent : juce::Colour(0xff2a2d31));
    // The bar spans x 62 to 148 and y 20 to 32, beside the 52 px lamp square and centred on its
    // height.
    g.fillRoundedRectangle({62.0f, 20.0f, 86.0f, 12.0f}, 6.0f);
    return image;
}

// The white scale ring behind the knob, 271 x 270: ticks over the knob's 270 degrees.
inline juce::Image scaleRing()
{
    auto image = blank(271, 270);
    juce::Graphics g(image);
    // The half-pixel x centre puts the ring in the middle of the 271 px width.
    const juce::Point<float> c(135.5f, 135.0f);
    g.setColour(juce::Colours::white);
    for (int tick = 0; tick <= 30; ++tick)
    {
        // 31 ticks 9 degrees apart sweep from 225 to 495 degrees, the same range as knobStrip.
        // Every fifth tick is major, giving 7 longer, thicker ticks that start at radius 116
        // instead of 122.
        const float degrees = 225.0f + 9.0f * static_cast<float>(tick);
        const bool major = tick % 5 == 0;
        g.drawLine(juce::Line<float>(onCircle(c, major ? 116.0f : 122.0f, degrees),
                                     onCircle(c, 132.0f, degrees)),
                   major ? 3.0f : 1.6f);
    }
    return image;
}

// The emblem: a ring, and three echoes of an orange arc fading to the right.
inline const char* const emblemSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 1024" width="1024" height="1024">
<circle cx="512" cy="512" r="440" fill="none" stroke="#f1f2f3" stroke-width="56"/>
<circle cx="380" cy="512" r="92" fill="#ff7900"/>
<path d="M540 352 A200 200 0 0 1 540 672" fill="none" stroke="#ff7900" stroke-width="52" stroke-linecap="round"/>
<path d="M660 262 A330 330 0 0 1 660 762" fill="none" stroke="#ff7900" stroke-width="40" stroke-linecap="round" opacity="0.7"/>
</svg>
)";

// The word-mark: the name drawn in strokes (no text, so no font is needed), and an
// orange echo bar.
inline const char* const wordMarkSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1240 120" width="1240" height="120">
<g fill="none" stroke="#f1f2f3" stroke-width="14" stroke-linecap="square" stroke-linejoin="miter">
<path d="M20 104 L20 16 L70 76 L120 16 L120 104"/>
<path d="M218 16 L286 16 L286 104 L218 104 Z"/>
<path d="M384 104 L384 16 L444 16 L444 60 L384 60 M414 60 L452 104"/>
<path d="M540 16 L580 104 L620 16"/>
<path d="M716 16 L716 104"/>
<path d="M812 16 L812 104 M872 16 L812 66 M832 50 L876 104"/>
</g>
<path d="M960 60 L1220 60" stroke="#ff7900" stroke-width="14" stroke-linecap="round"/>
<path d="M960 92 L1140 92" stroke="#ff7900" stroke-width="8" stroke-linecap="round" opacity="0.6"/>
</svg>
)";

} // namespace
