/*
 * Checks two behaviours of the skin's widgets in a real desktop window: the cyan focus ring on a
 * focused button, and a slider giving up its drag when keyboard focus moves away. FocusWindow lays
 * out two buttons and two rotary sliders under the Skin look-and-feel and shows itself on
 * construction. The tests move focus with grabKeyboardFocus and pump messages. They then read
 * pixels from a component snapshot or the slider's own state.
 */
#include "WindowTestSupport.h"
#include "editor/skin/Skin.h"
#include "editor/widgets/ValueSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{

// A window with two buttons and two sliders drawn by the skin.
class FocusWindow : public juce::Component
{
public:
    Skin skin;
    juce::TextButton first{"A/B"};
    juce::TextButton second{"COPY"};
    ValueSlider sliderA;
    ValueSlider sliderB;

    FocusWindow()
    {
        setLookAndFeel(&skin);
        for (auto* button : {&first, &second})
        {
            // Buttons are given keyboard focus explicitly so grabKeyboardFocus can land on them.
            button->setWantsKeyboardFocus(true);
            addAndMakeVisible(button);
        }
        for (auto* slider : {&sliderA, &sliderB})
        {
            slider->setSliderStyle(juce::Slider::RotaryVerticalDrag);
            slider->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
            // A 0..1 range starting at 0.5 lets the drag test read movement as a plain fraction.
            slider->setRange(0.0, 1.0);
            slider->setValue(0.5);
            addAndMakeVisible(slider);
        }
        first.setBounds(10, 10, 80, 30);
        second.setBounds(100, 10, 80, 30);
        sliderA.setBounds(10, 50, 100, 100);
        sliderB.setBounds(120, 50, 100, 100);
        setBounds(100, 100, 240, 160);
        addToDesktop(0);
        setVisible(true);
        pumpMessages(200);
    }

    ~FocusWindow() override
    {
        removeFromDesktop();
        // Detached before the `skin` member is destroyed, since JUCE checks that a look-and-feel
        // is no longer in use when it is deleted.
        setLookAndFeel(nullptr);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff0d0e0f)); }
};

bool isCyan(juce::Colour c)
{
    // Both blue and green must exceed red by more than 40, so greys and the dark background fill
    // fail.
    return c.getBlue() > c.getRed() + 40 && c.getGreen() > c.getRed() + 40;
}

// The ring is 1 wide on x = 4 of the button: pixels 3 and 4 each carry half of it.
bool showsFocusRing(juce::Component& button)
{
    const auto image = button.createComponentSnapshot(button.getLocalBounds(), false, 1.0f);
    // Snapshot at scale 1 so image pixels match component coordinates; y = 15 is the middle of the
    // 30 px high button.
    return isCyan(image.getPixelAt(3, 15)) || isCyan(image.getPixelAt(4, 15));
}

juce::MouseEvent leftEvent(juce::Component& target, juce::Point<float> at,
                           juce::Point<float> pressedAt)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                            &target, &target, juce::Time(), pressedAt, juce::Time(), 1, false);
}

} // namespace

TEST(WidgetFocus, TheFocusedButtonShowsTheCyanRing)
{
    FocusWindow window;
    window.first.grabKeyboardFocus();
    pumpMessages(100);
    ASSERT_TRUE(window.first.hasKeyboardFocus(false));
    EXPECT_TRUE(showsFocusRing(window.first));
    EXPECT_FALSE(showsFocusRing(window.second));

    window.second.grabKeyboardFocus();
    pumpMessages(100);
    EXPECT_FALSE(showsFocusRing(window.first));
    EXPECT_TRUE(showsFocusRing(window.second));
}

TEST(WidgetFocus, MovingTheFocusAwayCancelsADrag)
{
    FocusWindow window;
    window.sliderA.grabKeyboardFocus();
    pumpMessages(100);
    ASSERT_TRUE(window.sliderA.hasKeyboardFocus(false));

    const juce::Point<float> start(50.0f, 50.0f);
    window.sliderA.mouseDown(leftEvent(window.sliderA, start, start));
    window.sliderA.mouseDrag(leftEvent(window.sliderA, {50.0f, 6.0f}, start));
    // Dragging 44 px upwards, from y = 50 to y = 6, raises the value from 0.5 to 0.7.
    EXPECT_NEAR(window.sliderA.getValue(), 0.7, 1e-9);

    window.sliderB.grabKeyboardFocus();
    pumpMessages(100);
    // Losing focus ends the drag and restores the value it started from.
    EXPECT_FALSE(window.sliderA.dragging);
    EXPECT_DOUBLE_EQ(window.sliderA.getValue(), 0.5);
    // A drag event with no fresh mouseDown no longer moves the slider.
    window.sliderA.mouseDrag(leftEvent(window.sliderA, {50.0f, 0.0f}, start));
    EXPECT_DOUBLE_EQ(window.sliderA.getValue(), 0.5);
}
