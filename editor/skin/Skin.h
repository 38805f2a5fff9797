/*
 * A LookAndFeel_V4 subclass that sets the palette once in its constructor and overrides the
 * drawing of buttons, toggles, combo boxes, slider labels and sliders. Several overrides branch on
 * the component ID ("undo", "redo", "preset", "behavior", "engine.algorithm", "evolve"), so
 * renaming an ID silently falls back to the generic look. Knob, fader and switch art comes from
 * the Filmstrips data through strip, wholeImage and light. Each control's 0..1 position picks a
 * frame with frameIndexFor, and that frame is drawn under a key made of the strip name and frame
 * index.
 */
#pragma once

#include "editor/art/FilmstripAsset.h"
#include "editor/canvas/Drawing.h"
#include "editor/skin/Fonts.h"

#include <Filmstrips.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// The editor's look: a dark palette with an orange accent, and the filmstrip art on
// knobs, faders and toggles. A few controls are drawn specially by their identifier.
class Skin : public juce::LookAndFeel_V4
{
public:
    // The behaviours' accents: ECHO, GROOVE, DRIFT, FRACTURE (and the four engines).
    static constexpr std::array<juce::uint32, 4> behaviorColours{0xffe59a52, 0xffc6aa6d, 0xff8fa5a8,
                                                                 0xffbd8063};

    // The accent of a box's selected item identifier; nothing selected gives the first.
    static juce::Colour behaviorColour(int selectedId)
    {
        // The box's selected ID is shifted to a 0-based index and clamped. ID 1 gives index 0, ID
        // 4 gives 3, ID 0 (nothing selected) gives -1 clamped to 0, and any ID above 4 gives 3.
        return juce::Colour(
            behaviorColours[static_cast<std::size_t>(std::clamp(selectedId - 1, 0, 3))]);
    }

    // These colour IDs make JUCE's own V4 drawing (popups, text editors, plain labels, scroll
    // bars) use the same palette. A slider text box's background and outline get zero alpha, so
    // only its text shows.
    Skin()
    {
        setColour(juce::Slider::textBoxTextColourId, juce::Colour(0xfff1f2f3));
        setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(0x00000000));
        setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000));
        setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xff17191b));
        setColour(juce::ComboBox::textColourId, juce::Colour(0xfff1f2f3));
        setColour(juce::ComboBox::outlineColourId, juce::Colour(0xff414448));
        setColour(juce::ComboBox::arrowColourId, juce::Colour(0xffff7900));
        setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xff0d0e0f));
        setColour(juce::PopupMenu::textColourId, juce::Colour(0xfff1f2f3));
        setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0x40ff7900));
        setColour(juce::PopupMenu::highlightedTextColourId, juce::Colour(0xfff1f2f3));
        setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xff0d0e0f));
        setColour(juce::TextEditor::textColourId, juce::Colour(0xfff1f2f3));
        setColour(juce::TextEditor::outlineColourId, juce::Colour(0xff414448));
        setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xffff7900));
        setColour(juce::Label::textColourId, juce::Colour(0xfff1f2f3));
        setColour(juce::ScrollBar::thumbColourId, juce::Colour(0x73a2a3a5));
    }

    ~Skin() override = default;

    // The colour argument is ignored. The look depends only on toggle, press, hover and focus
    // state.
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                              bool highlighted, bool down) override
    {
        const bool active = button.getToggleState() || down;
        const float w = static_cast<float>(button.getWidth());
        const float h = static_cast<float>(button.getHeight());
        // The rect is inset 1 px so the 0.9 px outline is not clipped. Widths clamp at 0, so a
        // button under 2 px wide gives an empty rect rather than a negative one.
        const juce::Rectangle<float> r(1.0f, 1.0f, std::max(0.0f, w - 2.0f),
                                       std::max(0.0f, h - 2.0f));
        g.setGradientFill(controlGradient(active ? 0xff282017 : 0xff17191b, h - 1.0f));
        g.fillRoundedRectangle(r, 4.0f);
        // A toggled or pressed button's orange outline wins over the hover outline.
        g.setColour(juce::Colour(active ? 0xd9ff7900 : highlighted ? 0xffa2a3a5 : 0xbf414448));
        g.drawRoundedRectangle(r, 4.0f, 0.9f);
        // The false argument counts focus on this button only, not on its children. The ring sits
        // 4 px inside the edge, inside the outline.
        if (button.hasKeyboardFocus(false))
        {
            g.setColour(juce::Colour(focusColour));
            g.drawRoundedRectangle({4.0f, 4.0f, std::max(0.0f, w - 8.0f), std::max(0.0f, h - 8.0f)},
                                   3.0f, 1.0f);
        }
    }

    // Three layouts are chosen by ID: history arrows, the preset selector, and centred text for
    // all other text buttons.
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool) override
    {
        const auto id = button.getComponentID();
        const int w = button.getWidth();
        const int h = button.getHeight();
        if (id == "undo" || id == "redo")
        {
            // The sign mirrors the arrow horizontally: 1 draws undo, and -1 draws the same shape
            // flipped for redo.
            drawHistoryArrow(g, button, id == "undo" ? 1.0f : -1.0f);
            return;
        }
        if (id == "preset")
        {
            // The text box ends 38 px before the right edge. This leaves room for the chevron,
            // which spans w - 28 to w - 16.
            text(g, button.getButtonText(), clampedBox(14, 3, w - 52, h - 6), 16.0f,
                 juce::Colour(textColour), false, juce::Justification::left);
            const float x0 = static_cast<float>(w) - 22.0f;
            const float y0 = static_cast<float>(h) / 2.0f;
            juce::Path chevron;
            chevron.startNewSubPath(x0 - 6.0f, y0 - 3.0f);
            chevron.lineTo(x0, y0 + 2.0f);
            chevron.lineTo(x0 + 6.0f, y0 - 3.0f);
            g.setColour(juce::Colour(accentColour));
            g.strokePath(chevron, juce::PathStrokeType(1.8f, juce::PathStrokeType::mitered,
                                                       juce::PathStrokeType::butt));
            return;
        }
        text(g, button.getButtonText(), clampedBox(4, 4, w - 8, h - 8), 15.0f,
             juce::Colour(textColour), button.getToggleState(), juce::Justification::centred);
    }

    // The toggle reuses the text-button background, so an on toggle gets the same orange outline.
    // If the switch image fails to load, only the background and text are drawn.
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                          bool down) override
    {
        drawButtonBackground(g, button, {}, highlighted, down);
        const auto& image =
            button.getToggleState()
                ? light("on", Filmstrips::Switchon_png, Filmstrips::Switchon_pngSize)
                : light("off", Filmstrips::Switchoff_png, Filmstrips::Switchoff_pngSize);
        const float h = static_cast<float>(button.getHeight());
        if (image.isValid())
        {
            g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
            // The 18 px switch sits 9 px from the left and is centred vertically. The text box
            // starts at x = 30, just past it.
            drawImageFitted(g, image, {9.0f, h / 2.0f - 9.0f, 18.0f, 18.0f});
        }
        text(g, button.getButtonText(),
             clampedBox(30, 2, button.getWidth() - 32, button.getHeight() - 4), 14.0f,
             juce::Colour(textColour), false, juce::Justification::centred);
    }

    // The "behavior" box is a pill with a dot. The "engine.algorithm" box gets a faint tint and a
    // side bar. Both take their accent from the selected ID. Every other box uses orange.
    void drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                      juce::ComboBox& box) override
    {
        const auto id = box.getComponentID();
        const bool pill = id == "behavior";
        const bool engine = id == "engine.algorithm";
        const auto accent =
            pill || engine ? behaviorColour(box.getSelectedId()) : juce::Colour(accentColour);
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        // A radius of half the height turns the pill's ends into semicircles.
        const float radius = pill ? h / 2.0f : 5.0f;
        const juce::Rectangle<float> r(0.5f, 0.5f, std::max(0.0f, w - 1.0f),
                                       std::max(0.0f, h - 1.0f));

        g.setGradientFill(controlGradient(0xff17191b, h));
        g.fillRoundedRectangle(r, radius);
        if (engine)
        {
            g.setColour(accent.withAlpha(static_cast<juce::uint8>(0x17)));
            g.fillRoundedRectangle(r, radius);
            g.setColour(accent);
            // The 3 px bar at x = 7 runs the box height less 6 px top and bottom.
            g.fillRoundedRectangle({7.0f, 6.0f, 3.0f, std::max(0.0f, h - 12.0f)}, 1.5f);
        }
        g.setColour(pill || engine ? accent.withAlpha(static_cast<juce::uint8>(0xcc))
                                   : juce::Colour(outlineColour));
        g.drawRoundedRectangle(r, radius, 1.0f);
        if (pill)
        {
            g.setColour(accent.withAlpha(static_cast<juce::uint8>(0x1f)));
            g.fillEllipse(7.0f, h / 2.0f - 5.0f, 10.0f, 10.0f);
            g.setColour(accent);
            g.fillEllipse(10.0f, h / 2.0f - 2.0f, 4.0f, 4.0f);
        }
        // The chevron spans w - 20 to w - 10. positionComboBoxText keeps the label at least 24 px
        // clear of the right edge to avoid it.
        juce::Path arrow;
        arrow.startNewSubPath(w - 20.0f, h / 2.0f - 2.0f);
        arrow.lineTo(w - 15.0f, h / 2.0f + 2.0f);
        arrow.lineTo(w - 10.0f, h / 2.0f - 2.0f);
        g.setColour(accent);
        g.strokePath(arrow, juce::PathStrokeType(1.4f, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));
    }

    juce::Font getComboBoxFont(juce::ComboBox&) override { return uiFont(12.5f); }

    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override
    {
        const int w = box.getWidth();
        const int h = box.getHeight();
        const bool pill = box.getComponentID() == "behavior";
        // The pill's label starts at x = 22, right of the dot, which ends at x = 17. Other boxes
        // start at x = 8.
        label.setBounds(pill ? clampedBox(22, 1, w - 46, h - 2) : clampedBox(8, 1, w - 32, h - 2));
        const auto font = uiFont(pill ? 13.0f : 15.0f);
        if (label.getFont() != font)
            label.setFont(font);
    }

    // The list always drops below the box instead of centring on the chosen item.
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box,
                                                            juce::Label& label) override
    {
        return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu(box, label)
            .withItemThatMustBeVisible(0)
            .withPreferredPopupDirection(juce::PopupMenu::Options::PopupDirection::downwards);
    }

    void drawLabel(juce::Graphics& g, juce::Label& label) override
    {
        // Only labels inside a slider (its text box) are drawn here. All other labels get the V2
        // default.
        if (dynamic_cast<juce::Slider*>(label.getParentComponent()) == nullptr)
        {
            juce::LookAndFeel_V2::drawLabel(g, label);
            return;
        }
        // Nothing is drawn while editing, so the edit field is not overdrawn by the old text.
        if (label.isBeingEdited())
            return;
        g.setColour(juce::Colour(textColour));
        g.setFont(label.getFont());
        // The label's own colour and justification are ignored. The last argument truncates
        // too-long text with an ellipsis.
        g.drawText(label.getText(), label.getLocalBounds(), juce::Justification::centred, true);
    }

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float, float,
                          float, juce::Slider::SliderStyle, juce::Slider& slider) override
    {
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        // A disabled fader is drawn at 35 % opacity. It is reset to 1 at the end so later drawing
        // is not dimmed.
        g.setOpacity(slider.isEnabled() ? 1.0f : 0.35f);
        const auto& fader =
            strip("horizontal", Filmstrips::fader_horizontal_png,
                  Filmstrips::fader_horizontal_pngSize, faderFrameWidth, faderFrameHeight, 150);
        if (fader != nullptr)
        {
            const double p = slider.valueToProportionOfLength(slider.getValue());
            // The width is the smaller of the track width and what the slider height less 4 px
            // allows at the frame's aspect. The height then follows that aspect. A 40 px slider
            // allows 36 × 522 / 102 ≈ 184.2 px. If the track is only 120 px wide, the target is
            // 120 × 23.4 px.
            const float targetWidth =
                std::max(0.0f, std::min(static_cast<float>(width),
                                        static_cast<float>(slider.getHeight() - 4) *
                                            faderFrameWidth / faderFrameHeight));
            const float targetHeight = targetWidth * faderFrameHeight / faderFrameWidth;
            const auto target = juce::Rectangle<float>(targetWidth, targetHeight)
                                    .withCentre({static_cast<float>(x) + width / 2.0f,
                                                 static_cast<float>(y) + height / 2.0f});
            const int frame = frameIndexFor(p, fader->frameCount);
            drawCachedImageFitted(g, "horizontal:" + juce::String(frame), fader->frame(frame),
                                  target);
        }
        g.setOpacity(1.0f);
    }

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                          float sliderPosProportional, float, float, juce::Slider&) override
    {
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        // A non-finite position draws as 0, and anything else is clamped to 0..1, before picking a
        // frame or arc end.
        const float p = std::isfinite(sliderPosProportional)
                            ? std::clamp(sliderPosProportional, 0.0f, 1.0f)
                            : 0.0f;
        const juce::Rectangle<float> area(static_cast<float>(x) + 4.0f,
                                          static_cast<float>(y) + 4.0f,
                                          std::max(0.0f, static_cast<float>(width) - 8.0f),
                                          std::max(0.0f, static_cast<float>(height) - 8.0f));
        // The knob is 88 % of the smaller side of the area inset 4 px. A 150 × 150 slider gives
        // 0.88 × 142 ≈ 125 px, centred.
        const float size = 0.88f * std::min(area.getWidth(), area.getHeight());
        const auto knob = juce::Rectangle<float>(size, size).withCentre(area.getCentre());

        const auto& scale = wholeImage("scale", Filmstrips::big_knob_scale_white_png,
                                       Filmstrips::big_knob_scale_white_pngSize);
        if (scale.isValid())
        {
            g.setOpacity(0.58f);
            // The scale ring grows 0.15 × size on every side, so it is 1.3 times the knob and
            // half-transparent behind it.
            drawCachedImageFitted(g, "scale", scale, knob.expanded(0.15f * size));
        }
        g.setOpacity(1.0f);
        const auto& big =
            strip("big", Filmstrips::big_knob_png, Filmstrips::big_knob_pngSize, 250, 250, 128);
        if (big != nullptr)
        {
            const int frame = frameIndexFor(p, big->frameCount);
            drawCachedImageFitted(g, "big:" + juce::String(frame), big->frame(frame), knob);
        }

        // The arc is drawn last so it lies over both images.
        drawValueArc(g, knob, p, size);
    }

    // The base label's font, transparent outline and background, text colour and centring are
    // replaced. drawLabel then paints it, since its parent is the slider.
    juce::Label* createSliderTextBox(juce::Slider& slider) override
    {
        auto* label = juce::LookAndFeel_V4::createSliderTextBox(slider);
        label->setFont(uiFont(17.0f));
        label->setColour(juce::Label::outlineColourId, juce::Colour(0x00000000));
        label->setColour(juce::Label::backgroundColourId, juce::Colour(0x00000000));
        label->setColour(juce::Label::textColourId, juce::Colour(textColour));
        label->setJustificationType(juce::Justification::centred);
        return label;
    }

    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override
    {
        auto layout = juce::LookAndFeel_V2::getSliderLayout(slider);
        if (slider.getComponentID() == "evolve")
        {
            const int w = slider.getWidth();
            const int h = slider.getHeight();
            // For "evolve", the knob takes everything but the bottom 30 px. A 130 × 24 value box
            // is centred horizontally, ending 3 px above the bottom. For example, a 200 × 230
            // slider gets a 200 × 200 knob and a box at (35, 203). Other sliders keep the V2
            // layout.
            layout.sliderBounds = {0, 0, w, std::max(0, h - 30)};
            layout.textBoxBounds = {w / 2 - 65, h - 27, 130, 24};
        }
        return layout;
    }

    // The arc's geometry, shared with the tests: angles in radians clockwise from twelve.
    static constexpr float arcStartDegrees = 225.0f;
    // The arc starts at 225° (lower left) and sweeps clockwise to 495°, that is 135° (lower
    // right). Half travel ends at 360°, straight up.
    static constexpr float arcSweepDegrees = 270.0f;

private:
    static constexpr juce::uint32 textColour = 0xfff1f2f3;
    static constexpr juce::uint32 outlineColour = 0xff414448;
    static constexpr juce::uint32 accentColour = 0xffff7900;
    static constexpr juce::uint32 focusColour = 0xff21d5e9;
    // This is the size of one fader frame. The ratio keeps the drawn fader's aspect.
    static constexpr float faderFrameWidth = 522.0f;
    static constexpr float faderFrameHeight = 102.0f;

    static juce::ColourGradient controlGradient(juce::uint32 top, float bottomY)
    {
        // Both points have x = 0, so the gradient is vertical: the given colour at the top, the
        // dark base at bottomY.
        return juce::ColourGradient(juce::Colour(top), 0.0f, 0.0f, juce::Colour(0xff0d0e0f), 0.0f,
                                    bottomY, false);
    }

    static juce::Rectangle<int> clampedBox(int x, int y, int w, int h)
    {
        // Negative sizes from small controls are clamped to 0, giving an empty box instead of an
        // inverted one.
        return {x, y, std::max(0, w), std::max(0, h)};
    }

    static void drawHistoryArrow(juce::Graphics& g, juce::Button& button, float s)
    {
        const float cx = static_cast<float>(button.getWidth()) / 2.0f;
        const float cy = static_cast<float>(button.getHeight()) / 2.0f;
        juce::Path arrow;
        // Every x offset is scaled by s while y is not, which mirrors the shape. The curve runs
        // from the lower right to (cx - 8s, cy - 2). There two 6 px strokes, one up and one toward
        // the centre, form the arrowhead.
        arrow.startNewSubPath(cx + 7.0f * s, cy + 5.0f);
        arrow.cubicTo(cx + 12.0f * s, cy - 7.0f, cx - 4.0f * s, cy - 8.0f, cx - 8.0f * s,
                      cy - 2.0f);
        arrow.startNewSubPath(cx - 8.0f * s, cy - 2.0f);
        arrow.lineTo(cx - 8.0f * s, cy - 8.0f);
        arrow.startNewSubPath(cx - 8.0f * s, cy - 2.0f);
        arrow.lineTo(cx - 2.0f * s, cy - 2.0f);
        g.setColour(button.isEnabled() ? juce::Colour(textColour) : juce::Colour(0x66a2a3a5));
        g.strokePath(arrow, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    }

    static void drawValueArc(juce::Graphics& g, juce::Rectangle<float> knob, float p, float size)
    {
        // At zero no arc or dot is drawn, so a knob at its minimum shows only the images.
        if (p <= 0.0f)
            return;
        // At 0.535 × size the arc lies just outside the knob image's 0.5 × size radius.
        const float radius = 0.535f * size;
        const float start = juce::degreesToRadians(arcStartDegrees);
        // The end angle grows with the position. For p = 0.25 it is 225 + 67.5 = 292.5°.
        const float end = juce::degreesToRadians(arcStartDegrees + arcSweepDegrees * p);
        const auto centre = knob.getCentre();
        juce::Path arc;
        arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, start, end, true);
        g.setColour(juce::Colour(accentColour));
        g.strokePath(arc,
                     juce::PathStrokeType(size > 145.0f ? 2.5f : 1.8f, juce::PathStrokeType::curved,
                                          juce::PathStrokeType::rounded));
        g.setColour(juce::Colour(textColour));
        // The dot marks the arc's end. sin for x and minus cos for y match the
        // clockwise-from-twelve angles that addCentredArc uses.
        g.fillEllipse(juce::Rectangle<float>(2.6f, 2.6f)
                          .withCentre({centre.x + radius * std::sin(end),
                                       centre.y - radius * std::cos(end)}));
    }
};

} // namespace
