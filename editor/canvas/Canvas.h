/*
 * Paints the fixed 1280 x 720 main page behind the editor's controls. paint runs three layers in
 * order: the unchanging artwork, the FRACTURE label and the status line. The artwork is rendered
 * once per physical pixel scale into a cached image and then copied on every paint. The label
 * reads the processor's live BEHAVIOR value and the status line reads the public status fields, so
 * those two layers are drawn fresh each time. Code that changes status or statusWarning must
 * trigger a repaint itself, because the fields have no setter.
 */
#pragma once

#include "MorVikAudioProcessor.h"
#include "ProductTexts.h"
#include "editor/canvas/Drawing.h"

#include <Filmstrips.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// True when the raw BEHAVIOR value selects FRACTURE (3, rounded half to even).
inline bool showsFracture(float behavior)
{
    // The value is clamped before rounding, and NaN or infinity counts as 0. So 2.5 rounds to 2
    // and is not FRACTURE, while 2.6 or 5 is.
    const float value = std::isfinite(behavior) ? std::clamp(behavior, 0.0f, 3.0f) : 0.0f;
    return std::nearbyint(value) == 3.0f;
}

// The main page itself, 1280 x 720 design units: background, logos, title, the
// cards behind the controls, captions and the status line. Controls are its children.
class Canvas : public juce::Component
{
public:
    // Shown on the status line. statusWarning switches its colour from grey to the accent colour.
    juce::String status;
    bool statusWarning = false;
    MorVikAudioProcessor& processor;
    std::unique_ptr<juce::Drawable> textLogo;
    std::unique_ptr<juce::Drawable> iconLogo;

    // Either logo may end up null if its SVG data fails to parse, and paintHeader checks for that.
    explicit Canvas(MorVikAudioProcessor& owner)
        : processor(owner),
          textLogo(juce::Drawable::createFromImageData(Filmstrips::Logo_WhiteOrange_TEXT_svg,
                                                       Filmstrips::Logo_WhiteOrange_TEXT_svgSize)),
          iconLogo(juce::Drawable::createFromImageData(Filmstrips::Logo_ONLY_WhiteOrange_svg,
                                                       Filmstrips::Logo_ONLY_WhiteOrange_svgSize))
    {
        // The background fills every pixel, so JUCE need not paint anything behind this component.
        setOpaque(true);
    }

    void paint(juce::Graphics& g) override
    {
        paintStaticLayer(g);
        paintFractureLabel(g);
        paintStatus(g);
    }

private:
    static constexpr juce::uint32 textColour = 0xfff1f2f3;
    // Past this many physical pixels per page unit the layer is not worth its memory.
    static constexpr float largestCachedScale = 4.0f;

    // Everything but the status line and the FRACTURE label never changes: it is drawn
    // once per physical scale into an image (the radial background alone costs more
    // than the rest of the page) and copied on every paint.
    juce::Image staticLayer;
    float staticLayerScale = 0.0f;

    void paintStaticLayer(juce::Graphics& g)
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // Unusable or very large scales skip the cache and paint the artwork directly on every
        // call.
        if (!std::isfinite(scale) || scale <= 0.0f || scale > largestCachedScale)
        {
            paintStatic(g);
            return;
        }
        // The cache is rebuilt only when the scale changes. At scale 2 it becomes a 2560 x 1440
        // image, which is drawn back at 0.5.
        if (!staticLayer.isValid() || staticLayerScale != scale)
        {
            // An RGB image with no alpha is enough because the background covers it fully. It is
            // not cleared for the same reason.
            staticLayer = juce::Image(juce::Image::RGB, juce::roundToInt(getWidth() * scale),
                                      juce::roundToInt(getHeight() * scale), false);
            juce::Graphics layer(staticLayer);
            layer.addTransform(juce::AffineTransform::scale(scale));
            paintStatic(layer);
            staticLayerScale = scale;
        }
        const juce::Graphics::ScopedSaveState state(g);
        // The image already matches physical pixels 1:1, so no high-quality filtering is needed.
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed(staticLayer, juce::AffineTransform::scale(1.0f / scale));
    }

    void paintStatic(juce::Graphics& g)
    {
        paintBackground(g);
        paintHeader(g);
        paintCards(g);
        paintEvolveCaption(g);
        paintKnobCaptions(g);
        // The full-width strip near the bottom of the page.
        card(g, {16.0f, 650.0f, 1248.0f, 48.0f});
    }

    static constexpr juce::uint32 secondaryColour = 0xffa2a3a5;
    static constexpr juce::uint32 accentColour = 0xffff7900;

    void paintBackground(juce::Graphics& g)
    {
        // A radial gradient from the page centre (640, 360) out to the corner.
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff111315), 640.0f, 360.0f,
                                               juce::Colour(0xff050607), 0.0f, 0.0f, true));
        g.fillRect(getLocalBounds());
        g.setColour(juce::Colour(0x80414448));
        // The half-unit inset puts the 0.8-wide outline inside the bounds instead of clipping half
        // of it.
        g.drawRoundedRectangle(0.5f, 0.5f, static_cast<float>(getWidth()) - 1.0f,
                               static_cast<float>(getHeight()) - 1.0f, 6.0f, 0.8f);
    }

    void paintHeader(juce::Graphics& g)
    {
        if (iconLogo != nullptr)
            iconLogo->drawWithin(g, {25.0f, 18.0f, 24.0f, 27.0f}, juce::RectanglePlacement::centred,
                                 1.0f);
        if (textLogo != nullptr)
            textLogo->drawWithin(g, {55.0f, 17.0f, 205.0f, 32.0f},
                                 juce::RectanglePlacement::centred, 1.0f);
        g.setColour(juce::Colour(0xff414448));
        g.fillRect(280, 14, 1, 39);
        text(g, "MORVIK", {302, 10, 164, 28}, 24.0f, juce::Colour(textColour), true,
             juce::Justification::left);
        text(g, "PSYCHEDELIC DELAY", {302, 38, 180, 18}, 11.0f, juce::Colour(secondaryColour),
             false, juce::Justification::left);
        g.setColour(juce::Colour(0xa6ff7900));
        g.fillRect(20, 65, 1240, 1);
    }

    static void paintCards(juce::Graphics& g)
    {
        // The two tall side rails, the EVOLVE panel, the MIX/DUCK card and the four-knob card,
        // which match the caption boxes below.
        card(g, {12.0f, 82.0f, 48.0f, 552.0f});
        card(g, {1220.0f, 82.0f, 48.0f, 552.0f});
        card(g, {910.0f, 82.0f, 298.0f, 330.0f});
        card(g, {70.0f, 424.0f, 280.0f, 210.0f});
        card(g, {362.0f, 424.0f, 846.0f, 210.0f});
    }

    static void paintEvolveCaption(juce::Graphics& g)
    {
        text(g, "EVOLVE", {930, 94, 258, 26}, 20.0f, juce::Colour(textColour), true,
             juce::Justification::centred);
        text(g, "Path Morph & Character", {926, 123, 266, 20}, 14.0f, juce::Colour(secondaryColour),
             false, juce::Justification::centred);
    }

    static void paintKnobCaptions(juce::Graphics& g)
    {
        struct Caption
        {
            const char* name;
            juce::Rectangle<int> nameBox;
            float nameHeight;
            const char* subtitle;
            juce::Rectangle<int> subtitleBox;
        };
        static const Caption captions[] = {
            {"MIX", {80, 447, 130, 25}, 17.0f, "Dry / Wet", {80, 474, 130, 20}},
            {"DUCK", {210, 447, 130, 25}, 17.0f, "Delay Ducking", {210, 474, 130, 20}},
            {"TIME", {372, 438, 194, 25}, 18.0f, "Delay time", {372, 466, 194, 20}},
            {"FEEDBACK", {580, 438, 194, 25}, 18.0f, "Echo amount", {580, 466, 194, 20}},
            {"TONE", {788, 438, 194, 25}, 18.0f, "Filter / Color", {788, 466, 194, 20}},
            {"SPACE", {996, 438, 194, 25}, 18.0f, "Width / Room", {996, 466, 194, 20}},
        };
        for (const auto& caption : captions)
        {
            text(g, caption.name, caption.nameBox, caption.nameHeight, juce::Colour(textColour),
                 true, juce::Justification::centred);
            text(g, caption.subtitle, caption.subtitleBox, 13.0f, juce::Colour(secondaryColour),
                 false, juce::Justification::centred);
        }
        g.setColour(juce::Colour(0x73414448));
        // Dividers sit on the caption column edges: MIX|DUCK at 210, and then between TIME,
        // FEEDBACK, TONE and SPACE.
        g.fillRect(210, 468, 1, 142);
        g.fillRect(574, 466, 1, 144);
        g.fillRect(782, 466, 1, 144);
        g.fillRect(990, 466, 1, 144);
    }

    void paintFractureLabel(juce::Graphics& g)
    {
        // The slot may be null. The load is relaxed because the value only decides whether a label
        // is drawn.
        const auto* behavior = processor.parameterValues[morvik::paramBehavior];
        if (behavior != nullptr && showsFracture(behavior->load(std::memory_order_relaxed)))
            text(g, "FRACTURE", {1080, 233, 122, 22}, 14.0f, juce::Colour(accentColour), true,
                 juce::Justification::centred);
    }

    void paintStatus(juce::Graphics& g)
    {
        text(g, status, {24, 699, 1150, 18}, 11.0f,
             juce::Colour(statusWarning ? accentColour : secondaryColour), false,
             juce::Justification::left);
        // The processor's wrapper type is formatted at the right end of the line.
        text(g, novarilumex::release::formatName(processor.wrapperType), {1200, 699, 60, 18}, 10.0f,
             juce::Colour(secondaryColour), false, juce::Justification::centred);
    }
};

} // namespace
