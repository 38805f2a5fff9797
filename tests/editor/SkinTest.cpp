/*
 * Checks the Skin look-and-feel by rendering real widgets through it and probing pixels, layouts
 * and fonts. Skinned pairs a Skin with a widget, installing the skin before sizing and removing it
 * before the skin is destroyed. Helpers render a knob or combo box and pick pixels at points
 * worked out from the drawing geometry. isOrange and maxAlpha turn pixels into coarse checks that
 * antialiasing does not upset. Colour tests compare packed ARGB values, so alpha must match as
 * well.
 */
#include "editor/skin/Skin.h"
#include "EditorTestSupport.h"
#include "editor/widgets/ValueSlider.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A component drawn with the skin, as a child of the page would be.
template <typename Widget> struct Skinned
{
    // Declared before the widget so that it outlives it, since members are destroyed in reverse
    // order.
    Skin skin;
    Widget widget;

    // This form default-constructs the widget; the variadic form forwards its arguments to the
    // widget's constructor.
    explicit Skinned(juce::Rectangle<int> bounds) { place(bounds); }
    template <typename... Args>
    Skinned(juce::Rectangle<int> bounds, Args&&... args) : widget(std::forward<Args>(args)...)
    {
        place(bounds);
    }
    // Detaches the skin before either member is destroyed, so the widget never holds a pointer to
    // a skin that is gone.
    ~Skinned() { widget.setLookAndFeel(nullptr); }

    void place(juce::Rectangle<int> bounds)
    {
        // The skin is set before the bounds so that the layout setBounds triggers already uses it.
        widget.setLookAndFeel(&skin);
        widget.setBounds(bounds);
    }
};

bool isOrange(juce::Colour c)
{
    // A coarse hue test: clearly visible, strongly red, and red above blue by more than 100. It
    // tolerates antialiased edges and partial alpha.
    return c.getAlpha() > 100 && c.getRed() > 150 && c.getRed() - c.getBlue() > 100;
}

int maxAlpha(const juce::Image& image)
{
    // The highest alpha of any pixel; a widget faded as a whole never reaches 255.
    int most = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            most = std::max(most, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
    return most;
}

// A 200 x 200 rotary slider without a text box: the knob square is 168.96 wide, centred
// at (100, 100), and the value arc runs at radius 90.4.
juce::Image rotaryAt(double proportion, const juce::String& name, bool enabled = true)
{
    Skinned<ValueSlider> knob({0, 0, 200, 200});
    knob.widget.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    knob.widget.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    // With a range of 0 to 1, the proportion is both the value and the position along the sweep.
    knob.widget.setRange(0.0, 1.0);
    knob.widget.setValue(proportion);
    knob.widget.setEnabled(enabled);
    return snapshot(knob.widget, name);
}

juce::Point<int> onArc(float degrees)
{
    // 0.535 x 0.88 x 192 = 90.4, the arc radius.
    const float radius = 0.535f * 0.88f * 192.0f;
    const float a = juce::degreesToRadians(degrees);
    // Angles run clockwise from 12 o'clock because x adds the sine and y subtracts the cosine;
    // onArc(0) gives (100, 9) from floor(100 - 90.4), and onArc(90) has x = floor(190.4) = 190.
    return {static_cast<int>(std::floor(100.0f + radius * std::sin(a))),
            static_cast<int>(std::floor(100.0f - radius * std::cos(a)))};
}

juce::Colour comboDot(const juce::String& id, int selectedId)
{
    Skinned<juce::ComboBox> box({0, 0, 160, 30});
    box.widget.setComponentID(id);
    // The items get IDs 1 to 4 in the order listed, so selectedId picks the accent the same way
    // behaviorColour does.
    box.widget.addItemList({"ECHO", "GROOVE", "DRIFT", "FRACTURE"}, 1);
    box.widget.setSelectedId(selectedId, juce::dontSendNotification);
    const auto image = snapshot(box.widget, "combo-" + id + "-" + juce::String(selectedId));
    // The accent dot sits further right in the behaviour pill (x 11) than in other boxes (x 8), at
    // y 14 in both.
    return image.getPixelAt(id == "behavior" ? 11 : 8, 14);
}

} // namespace

TEST(SkinColours, SetsThePaletteOnJucesColourIds)
{
    Skin skin;
    const std::pair<int, juce::uint32> expected[] = {
        {juce::Slider::textBoxTextColourId, 0xfff1f2f3},
        {juce::Slider::textBoxBackgroundColourId, 0x00000000},
        {juce::Slider::textBoxOutlineColourId, 0x00000000},
        {juce::ComboBox::backgroundColourId, 0xff17191b},
        {juce::ComboBox::textColourId, 0xfff1f2f3},
        {juce::ComboBox::outlineColourId, 0xff414448},
        {juce::ComboBox::arrowColourId, 0xffff7900},
        {juce::PopupMenu::backgroundColourId, 0xff0d0e0f},
        {juce::PopupMenu::textColourId, 0xfff1f2f3},
        {juce::PopupMenu::highlightedBackgroundColourId, 0x40ff7900},
        {juce::PopupMenu::highlightedTextColourId, 0xfff1f2f3},
        {juce::TextEditor::backgroundColourId, 0xff0d0e0f},
        {juce::TextEditor::textColourId, 0xfff1f2f3},
        {juce::TextEditor::outlineColourId, 0xff414448},
        {juce::TextEditor::focusedOutlineColourId, 0xffff7900},
        {juce::Label::textColourId, 0xfff1f2f3},
        {juce::ScrollBar::thumbColourId, 0x73a2a3a5},
    };
    // The failure message prints the colour ID in hex, matching how the expected values are
    // written.
    for (const auto& [id, argb] : expected)
        EXPECT_EQ(skin.findColour(id).getARGB(), argb) << std::hex << id;
}

TEST(SkinColours, BehaviourAccentFollowsTheSelectedItem)
{
    // IDs outside 1 to 4 clamp to the nearer end: 0 and -3 take item 1's colour, and 9 takes item
    // 4's.
    const std::pair<int, juce::uint32> cases[] = {
        {1, 0xffe59a52}, {2, 0xffc6aa6d},  {3, 0xff8fa5a8}, {4, 0xffbd8063},
        {0, 0xffe59a52}, {-3, 0xffe59a52}, {9, 0xffbd8063}};
    for (const auto& [id, argb] : cases)
        EXPECT_EQ(Skin::behaviorColour(id).getARGB(), argb) << id;
}

TEST(SkinKnob, ArcAndFrameFollowTheProportion)
{
    const auto empty = rotaryAt(0.0, "knob-0");
    const auto half = rotaryAt(0.5, "knob-half");
    const auto full = rotaryAt(1.0, "knob-full");

    // At 0 there is no arc; at 1 it sweeps 270 degrees from 225 round to 135.
    for (float degrees : {270.0f, 315.0f, 45.0f, 90.0f})
    {
        const auto p = onArc(degrees);
        EXPECT_FALSE(isOrange(empty.getPixelAt(p.x, p.y))) << degrees;
        EXPECT_TRUE(isOrange(full.getPixelAt(p.x, p.y))) << degrees;
    }
    // Half of the 270-degree sweep ends at 0 degrees, so 270 on the first half is lit and 90 on
    // the second half is not.
    EXPECT_TRUE(isOrange(half.getPixelAt(onArc(270.0f).x, onArc(270.0f).y)));
    EXPECT_FALSE(isOrange(half.getPixelAt(onArc(90.0f).x, onArc(90.0f).y)));
    // The arc ends at 12 o'clock with the white dot.
    EXPECT_TRUE(colourNear(half.getPixelAt(100, 9), juce::Colour(0xfff1f2f3), 40));

    // The knob's own pointer (frame 0 points at 225 degrees, the last frame at 135).
    const auto pointerAt = [](const juce::Image& image, float degrees)
    {
        const float a = juce::degreesToRadians(degrees);
        // A radius of 55 in a 250-unit frame, scaled to the 168.96 knob square, is 37.2; at 225
        // degrees this samples (74, 126).
        const float r = 55.0f * 168.96f / 250.0f;
        return image.getPixelAt(juce::roundToInt(100.0f + r * std::sin(a)),
                                juce::roundToInt(100.0f - r * std::cos(a)));
    };
    EXPECT_GT(pointerAt(empty, 225.0f).getBrightness(), 0.8f);
    EXPECT_GT(pointerAt(full, 135.0f).getBrightness(), 0.8f);
    // At zero the pointer is at 225 degrees, so the 135-degree spot stays dark.
    EXPECT_LT(pointerAt(empty, 135.0f).getBrightness(), 0.4f);
}

TEST(SkinKnob, StaysOpaqueWhenDisabled)
{
    // A disabled knob still reaches full alpha: unlike the fader below, it is not drawn faded.
    EXPECT_EQ(maxAlpha(rotaryAt(0.4, "knob-disabled", false)), 255);
}

TEST(SkinFader, DimsADisabledLinearSlider)
{
    const auto fader = [](bool enabled)
    {
        Skinned<ValueSlider> slider({0, 0, 300, 40});
        slider.widget.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.widget.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        slider.widget.setRange(0.0, 1.0);
        slider.widget.setValue(0.5);
        slider.widget.setEnabled(enabled);
        return snapshot(slider.widget, enabled ? "fader" : "fader-disabled");
    };
    const int enabled = maxAlpha(fader(true));
    const int disabled = maxAlpha(fader(false));
    EXPECT_EQ(enabled, 255);
    // The disabled fader peaks near 0.35 x 255 = 89.25, within 3.
    EXPECT_NEAR(disabled, 0.35 * 255, 3);
}

TEST(SkinCombo, PillAndEngineBoxesUseTheBehaviourAccent)
{
    EXPECT_TRUE(colourNear(comboDot("behavior", 4), juce::Colour(0xffbd8063), 3));
    EXPECT_TRUE(colourNear(comboDot("behavior", 0), juce::Colour(0xffe59a52), 3));
    // The engine.algorithm box takes the accent from its selected item too, here item 2.
    EXPECT_TRUE(colourNear(comboDot("engine.algorithm", 2), juce::Colour(0xffc6aa6d), 3));

    Skinned<juce::ComboBox> plain({0, 0, 160, 30});
    const auto image = snapshot(plain.widget, "combo-plain");
    // The left-edge pixel at mid height lies on the plain box's outline.
    EXPECT_TRUE(colourNear(image.getPixelAt(0, 15), juce::Colour(0xff414448), 3));
    // The drop-down arrow's middle point, (w - 15, h / 2 + 2) less half a stroke.
    EXPECT_TRUE(isOrange(image.getPixelAt(145, 16)));
}

TEST(SkinCombo, PlacesTheTextAndOpensDownwards)
{
    Skinned<juce::ComboBox> pill({0, 0, 160, 30});
    pill.widget.setComponentID("behavior");
    // The component ID is set after setBounds, so resized is called again to lay out the label for
    // a pill.
    pill.widget.resized();
    auto* label = dynamic_cast<juce::Label*>(pill.widget.getChildComponent(0));
    ASSERT_NE(label, nullptr);
    // The pill leaves 22 px on the left for the accent dot; both labels end at x 136, leaving 24
    // px for the arrow.
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(22, 1, 114, 28));
    EXPECT_FLOAT_EQ(label->getFont().getHeight(), 13.0f);

    Skinned<juce::ComboBox> plain({0, 0, 160, 30});
    plain.widget.resized();
    auto* plainLabel = dynamic_cast<juce::Label*>(plain.widget.getChildComponent(0));
    ASSERT_NE(plainLabel, nullptr);
    EXPECT_EQ(plainLabel->getBounds(), juce::Rectangle<int>(8, 1, 128, 28));
    EXPECT_FLOAT_EQ(plainLabel->getFont().getHeight(), 15.0f);

    const auto options = plain.skin.getOptionsForComboBoxPopupMenu(plain.widget, *plainLabel);
    // The popup keeps item 0 in view and opens downwards.
    EXPECT_EQ(options.getItemThatMustBeVisible(), 0);
    EXPECT_EQ(options.getPreferredPopupDirection(),
              juce::PopupMenu::Options::PopupDirection::downwards);
    // getComboBoxFont gives 12.5, apart from the 15 used for the plain box's label.
    EXPECT_FLOAT_EQ(plain.skin.getComboBoxFont(plain.widget).getHeight(), 12.5f);
}

TEST(SkinButtons, ActiveButtonsGetAnOrangeOutline)
{
    const auto edge = [](bool toggled, const juce::String& name)
    {
        Skinned<juce::TextButton> button({0, 0, 80, 30});
        button.widget.setButtonText("A/B");
        button.widget.setClickingTogglesState(true);
        button.widget.setToggleState(toggled, juce::dontSendNotification);
        // (1, 15) lies on the left outline at mid height.
        return snapshot(button.widget, name).getPixelAt(1, 15);
    };
    const auto on = edge(true, "button-on");
    const auto off = edge(false, "button-off");
    // The outline is 0.9 wide on the pixel's edge: compare hues, not exact colours.
    EXPECT_GT(on.getRed() - on.getBlue(), 50) << on.toDisplayString(true);
    // When off, red and blue stay within 16 of each other, so the edge is neutral rather than
    // orange.
    EXPECT_LT(std::abs(off.getRed() - off.getBlue()), 16) << off.toDisplayString(true);
}

TEST(SkinButtons, RedoArrowMirrorsUndo)
{
    const auto arrow = [](const char* id)
    {
        Skinned<juce::TextButton> button({0, 0, 40, 30});
        button.widget.setComponentID(id);
        return snapshot(button.widget, juce::String("button-") + id);
    };
    const auto undo = arrow("undo");
    const auto redo = arrow("redo");
    int bright = 0;
    int mismatched = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const auto a = undo.getPixelAt(x, y);
            // Column x of undo is compared with column 39 - x of redo, a mirror about the vertical
            // centre line.
            const auto b = redo.getPixelAt(39 - x, y);
            bright += a.getBrightness() > 0.8f ? 1 : 0;
            mismatched += std::abs(a.getBrightness() - b.getBrightness()) > 0.1f ? 1 : 0;
        }
    EXPECT_GT(bright, 10);
    // At least some bright arrow pixels must exist, and at most two pixels may disagree.
    EXPECT_LE(mismatched, 2);
    // The arrow is not symmetric itself, so the comparison means something.
    int selfMismatched = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            selfMismatched += std::abs(undo.getPixelAt(x, y).getBrightness() -
                                       undo.getPixelAt(39 - x, y).getBrightness()) > 0.1f
                                  ? 1
                                  : 0;
    EXPECT_GT(selfMismatched, 10);
}

TEST(SkinToggle, DrawsTheSwitchLight)
{
    const auto lamp = [](bool on)
    {
        Skinned<juce::ToggleButton> toggle({0, 0, 120, 30});
        toggle.widget.setButtonText("HOLD");
        toggle.widget.setToggleState(on, juce::dontSendNotification);
        // (18, 15) is where the switch lamp is drawn, at mid height.
        return snapshot(toggle.widget, on ? "toggle-on" : "toggle-off").getPixelAt(18, 15);
    };
    EXPECT_TRUE(isOrange(lamp(true)));
    EXPECT_FALSE(isOrange(lamp(false)));
}

TEST(SkinSlider, TextBoxAndEvolveLayout)
{
    Skinned<ValueSlider> evolve({0, 0, 258, 300});
    evolve.widget.setComponentID("evolve");
    evolve.widget.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    evolve.widget.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 110, 24);
    const auto layout = evolve.skin.getSliderLayout(evolve.widget);
    // The knob gets 300 - 30 = 270 rows, and the text box is widened from the requested 110 to 130
    // and centred at (258 - 130) / 2 = 64, starting 3 below the knob at 273.
    EXPECT_EQ(layout.sliderBounds, juce::Rectangle<int>(0, 0, 258, 270));
    EXPECT_EQ(layout.textBoxBounds, juce::Rectangle<int>(64, 273, 130, 24));

    auto* box = dynamic_cast<juce::Label*>(evolve.widget.getChildComponent(0));
    ASSERT_NE(box, nullptr);
    // Evolve's value box uses a 17-point font with zero background and outline colours and centred
    // text.
    EXPECT_FLOAT_EQ(box->getFont().getHeight(), 17.0f);
    EXPECT_EQ(box->findColour(juce::Label::backgroundColourId).getARGB(), 0u);
    EXPECT_EQ(box->findColour(juce::Label::outlineColourId).getARGB(), 0u);
    EXPECT_EQ(box->findColour(juce::Label::textColourId).getARGB(), 0xfff1f2f3u);
    EXPECT_EQ(box->getJustificationType(), juce::Justification(juce::Justification::centred));
}

TEST(SkinFonts, UseTheEditorTypeface)
{
    const auto font = uiFont(15.0f, juce::Font::bold);
    EXPECT_FLOAT_EQ(font.getHeight(), 15.0f);
    EXPECT_TRUE(font.isBold());
    // The typeface depends on which faces are installed, so the named face is expected only when
    // present and the default sans-serif otherwise.
    if (juce::Font::findAllTypefaceNames().contains("Segoe UI"))
        EXPECT_EQ(font.getTypefaceName(), "Segoe UI");
    else
        EXPECT_EQ(font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
}
