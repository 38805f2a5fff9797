/*
 * Drawing helpers shared by the editor: one text routine, the rounded card panel and two ways to
 * draw an image scaled to fit and centred in a box. The cached variant sizes the image in physical
 * pixels and asks scaledImage for a copy under a caller-chosen key. It falls back to direct
 * drawing when the size is unusable.
 */
#pragma once

#include "editor/art/FilmstripAsset.h"
#include "editor/skin/Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

namespace
{

// The one way the editor draws a string: fitted into its box on at most two lines.
inline void text(juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, float height,
                 juce::Colour colour, bool bold, juce::Justification justification)
{
    g.setFont(uiFont(height, bold ? juce::Font::bold : juce::Font::plain));
    g.setColour(colour);
    // Text that is too long may wrap onto at most two lines or be squeezed to fit the box.
    g.drawFittedText(s, area, justification, 2, 0.0f);
}

// The rounded panel every card of the editor is made of.
inline void card(juce::Graphics& g, juce::Rectangle<float> r)
{
    // A vertical gradient from the card's top edge to its bottom edge.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff111315), r.getX(), r.getY(),
                                           juce::Colour(0xff090a0b), r.getX(), r.getBottom(),
                                           false));
    g.fillRoundedRectangle(r, 8.0f);
    g.setColour(juce::Colour(0xad414448));
    // The width and height are clamped at zero, so boxes smaller than one unit never get a
    // negative outline size.
    g.drawRoundedRectangle({r.getX() + 0.5f, r.getY() + 0.5f, std::max(0.0f, r.getWidth() - 1.0f),
                            std::max(0.0f, r.getHeight() - 1.0f)},
                           8.0f, 0.8f);
}

// Draws an image scaled proportionally and centred into `target`.
inline void drawImageFitted(juce::Graphics& g, const juce::Image& image,
                            juce::Rectangle<float> target)
{
    // An empty image or an empty target draws nothing.
    if (image.getWidth() <= 0 || image.getHeight() <= 0 || target.isEmpty())
        return;
    // The smaller ratio wins. A 200 x 100 image in a 100 x 100 box scales by 0.5 to 100 x 50 and
    // is offset 25 down from the box top.
    const float scale = std::min(target.getWidth() / static_cast<float>(image.getWidth()),
                                 target.getHeight() / static_cast<float>(image.getHeight()));
    const float width = static_cast<float>(image.getWidth()) * scale;
    const float height = static_cast<float>(image.getHeight()) * scale;
    g.drawImageTransformed(
        image, juce::AffineTransform::scale(scale).translated(target.getCentreX() - 0.5f * width,
                                                              target.getCentreY() - 0.5f * height));
}

// As drawImageFitted, for art painted again and again at one size: the resampled image
// is cached in physical pixels (under `key`) and copied 1:1 onto the screen.
inline void drawCachedImageFitted(juce::Graphics& g, const juce::String& key,
                                  const juce::Image& image, juce::Rectangle<float> target)
{
    if (image.getWidth() <= 0 || image.getHeight() <= 0 || target.isEmpty())
        return;
    const float fit = std::min(target.getWidth() / static_cast<float>(image.getWidth()),
                               target.getHeight() / static_cast<float>(image.getHeight()));
    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The physical scale is included, so a 400 x 200 image fitted at 0.5 on a scale-2 display asks
    // for 400 x 200 pixels.
    const float width = static_cast<float>(image.getWidth()) * fit * physical;
    const float height = static_cast<float>(image.getHeight()) * fit * physical;
    // Beyond 4096 physical pixels on either side, or with a bad scale, the image is drawn
    // uncached.
    constexpr float largest = 4096.0f;
    if (!std::isfinite(physical) || physical <= 0.0f || width > largest || height > largest)
    {
        drawImageFitted(g, image, target);
        return;
    }
    const auto scaled = scaledImage(key, image, juce::roundToInt(width), juce::roundToInt(height));
    // If scaledImage gives back an invalid image, nothing is drawn.
    if (!scaled.isValid())
        return;
    const juce::Graphics::ScopedSaveState state(g);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    // Dividing by the physical scale maps the cached pixels 1:1 onto the screen, centred on the
    // target.
    g.drawImageTransformed(
        scaled, juce::AffineTransform::scale(1.0f / physical)
                    .translated(target.getCentreX() - 0.5f * scaled.getWidth() / physical,
                                target.getCentreY() - 0.5f * scaled.getHeight() / physical));
}

} // namespace
