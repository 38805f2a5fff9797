/*
 * Tests Knob against a real processor and its parameters. Vertical drags are relative and cover
 * the whole range in 220 pixels, and shift makes them finer. Escape or focus loss cancels a drag,
 * the right button does nothing, arrow keys step the value, alt-click resets to the loaded
 * baseline, and double-click opens the text box. It also checks how the time-division knob maps
 * its travel through divisions sorted by length for the current meter. BoundKnob wires one knob as
 * the page does, so each test can count host gestures and undo steps.
 */
#include "editor/widgets/Knob.h"
#include "EditorTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A knob bound to one parameter as the main page binds it: an attachment, and the
// drag callbacks that make each change one undo step.
struct BoundKnob
{
    // Members are initialised in declaration order, so the processor exists before the knob,
    // parameter and attachment that refer to it.
    explicit BoundKnob(const char* id)
        : processor(std::make_unique<MorVikAudioProcessor>()),
          knob(*processor, morvik::parameterIndex(id)), parameter(parameterOf(*processor, id)),
          attachment(parameter, knob), gestures(parameter), mouse(knob)
    {
        knob.setComponentID(id);
        knob.setBounds(0, 0, 150, 180);
        // These bracket each drag with a user edit. The first drag test expects exactly one undo
        // step per drag.
        knob.onDragStart = [this] { processor->beginUserEdit(); };
        knob.onDragEnd = [this] { processor->endUserEdit(); };
    }

    void press(juce::ModifierKeys mods = MouseScript::left())
    {
        knob.mouseDown(mouse.press(start, mods));
    }
    void dragBy(float dy, juce::ModifierKeys mods = MouseScript::left())
    {
        // `at` carries over between calls, so each drag moves relative to the last event, not to
        // the press.
        at.y += dy;
        knob.mouseDrag(mouse.at(at, mods));
    }
    void release() { knob.mouseUp(mouse.at(at, MouseScript::left())); }

    // Reads the parameter back in its own units rather than as a 0..1 value.
    float plain() const { return parameter.convertFrom0to1(parameter.getValue()); }

    std::unique_ptr<MorVikAudioProcessor> processor;
    Knob knob;
    juce::RangedAudioParameter& parameter;
    juce::SliderParameterAttachment attachment;
    GestureCounter gestures;
    MouseScript mouse;
    juce::Point<float> start{75.0f, 75.0f};
    juce::Point<float> at = start;
};

void setPlainValue(juce::RangedAudioParameter& parameter, float value)
{
    parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
}

} // namespace

TEST(KnobDrag, TakesTwoHundredTwentyPixelsForTheWholeRange)
{
    BoundKnob k("mix");
    setPlainValue(k.parameter, 0.5f);
    const auto stepsBefore = undoSteps(*k.processor);

    k.press();
    EXPECT_TRUE(k.knob.dragging);
    EXPECT_EQ(k.gestures.begun, 1);
    // 110 pixels up is half of 220, so 0.5 reaches 1.0.
    k.dragBy(-110.0f);
    EXPECT_NEAR(k.plain(), 1.0f, 1e-6);
    k.dragBy(-110.0f);
    EXPECT_NEAR(k.plain(), 1.0f, 1e-6);
    // Relative, saturating: coming back moves the value at once.
    k.dragBy(110.0f);
    // Only the movement counts. Overshoot past the top is not stored, so 110 down lands straight
    // back on 0.5.
    EXPECT_NEAR(k.plain(), 0.5f, 1e-6);
    k.dragBy(55.0f);
    // 55 pixels is a quarter of 220, so the value drops by 0.25.
    EXPECT_NEAR(k.plain(), 0.25f, 1e-6);
    k.release();

    EXPECT_FALSE(k.knob.dragging);
    EXPECT_EQ(k.gestures.begun, 1);
    EXPECT_EQ(k.gestures.ended, 1);
    // One press-drag-release, however many events, is one undo step.
    EXPECT_EQ(undoSteps(*k.processor), stepsBefore + 1);
}

TEST(KnobDrag, ShiftMakesItTenTimesFinerFromTheNextEvent)
{
    BoundKnob k("mix");
    setPlainValue(k.parameter, 0.5f);
    k.press();
    // With shift, 110 pixels moves only 0.05, which means 2200 pixels per range.
    k.dragBy(-110.0f, MouseScript::leftWith(juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR(k.plain(), 0.55f, 1e-6);
    // Without shift again, 22 pixels is 0.1 of the range, so 0.55 becomes 0.65.
    k.dragBy(-22.0f);
    EXPECT_NEAR(k.plain(), 0.65f, 1e-6);
    k.release();
}

TEST(KnobDrag, HorizontalSlidersFollowTheXAxis)
{
    ValueSlider slider;
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setRange(0.0, 1.0);
    slider.setBounds(0, 0, 300, 40);
    slider.setValue(0.5);
    MouseScript mouse(slider);
    slider.mouseDown(mouse.press({150.0f, 20.0f}));
    slider.mouseDrag(mouse.at({172.0f, 5.0f}, MouseScript::left()));
    // 22 pixels to the right moves 0.1, the same 220 pixels per range. The 15-pixel vertical move
    // is ignored.
    EXPECT_NEAR(slider.getValue(), 0.6, 1e-9);
    slider.mouseUp(mouse.at({172.0f, 5.0f}, MouseScript::left()));
}

TEST(KnobDrag, EscapeCancelsAndEndsTheGesture)
{
    BoundKnob k("feedback");
    setPlainValue(k.parameter, 0.2f);
    const auto stepsBefore = undoSteps(*k.processor);
    k.press();
    k.dragBy(-60.0f);
    EXPECT_GT(k.plain(), 0.2f);

    EXPECT_TRUE(k.knob.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    // Escape restores the value from before the press, not just the last step.
    EXPECT_NEAR(k.plain(), 0.2f, 1e-6);
    EXPECT_FALSE(k.knob.dragging);
    EXPECT_FALSE(k.knob.pressEvent.has_value());
    EXPECT_EQ(k.gestures.ended, 1);

    // The button is still down: further movement and the release change nothing.
    k.dragBy(-60.0f);
    EXPECT_NEAR(k.plain(), 0.2f, 1e-6);
    k.release();
    EXPECT_EQ(k.gestures.begun, 1);
    EXPECT_EQ(k.gestures.ended, 1);
    // A cancelled drag leaves no undo step.
    EXPECT_EQ(undoSteps(*k.processor), stepsBefore);
    // Escape without a drag is the base's (unused) key.
    EXPECT_FALSE(k.knob.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
}

TEST(KnobDrag, EscapeWithAModifierDoesNotCancel)
{
    BoundKnob k("feedback");
    setPlainValue(k.parameter, 0.2f);
    k.press();
    k.dragBy(-60.0f);
    const auto dragged = k.plain();
    // Shift-Escape is not treated as a cancel, so the drag and its value go on.
    k.knob.keyPressed(
        juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE(k.knob.dragging);
    EXPECT_FLOAT_EQ(k.plain(), dragged);
    k.release();
}

TEST(KnobDrag, FocusLossCancels)
{
    BoundKnob k("tone");
    // Tone's range reaches below zero, so the restore is checked with a negative value.
    setPlainValue(k.parameter, -0.4f);
    k.press();
    k.dragBy(-30.0f);
    k.knob.focusLost(juce::Component::focusChangedByMouseClick);
    EXPECT_NEAR(k.plain(), -0.4f, 1e-6);
    EXPECT_FALSE(k.knob.dragging);
    EXPECT_EQ(k.gestures.ended, 1);
    // Losing the focus with no drag leaves the value alone.
    k.knob.focusLost(juce::Component::focusChangedByMouseClick);
    EXPECT_NEAR(k.plain(), -0.4f, 1e-6);
}

TEST(KnobDrag, RightButtonDoesNothing)
{
    BoundKnob k("mix");
    setPlainValue(k.parameter, 0.3f);
    k.knob.mouseDown(
        k.mouse.press(k.start, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    EXPECT_FALSE(k.knob.dragging);
    // With the right button there is no drag, so no gesture is begun and the value stays put.
    k.dragBy(-50.0f, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    k.knob.mouseUp(k.mouse.at(k.at, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    EXPECT_NEAR(k.plain(), 0.3f, 1e-6);
    EXPECT_EQ(k.gestures.begun, 0);
}

TEST(KnobArrowKeys, EachPlainArrowIsOneUndoStepAndOneGesture)
{
    BoundKnob k("feedback");
    // A step of 0.01 makes each arrow move exactly one hundredth.
    k.knob.setRange(0.0, 0.95, 0.01);
    setPlainValue(k.parameter, 0.5f);
    const auto stepsBefore = undoSteps(*k.processor);

    EXPECT_TRUE(k.knob.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_NEAR(k.plain(), 0.51f, 1e-5);
    EXPECT_TRUE(k.knob.keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    // Left lowers the value like down, so two presses go 0.51 to 0.49.
    EXPECT_TRUE(k.knob.keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_NEAR(k.plain(), 0.49f, 1e-5);
    EXPECT_EQ(k.gestures.begun, 3);
    EXPECT_EQ(k.gestures.ended, 3);
    // Each arrow key opens and closes its own gesture and adds its own undo step.
    EXPECT_EQ(undoSteps(*k.processor), stepsBefore + 3);

    // Modified arrows are not the slider's: nothing moves, nothing is recorded.
    EXPECT_FALSE(k.knob.keyPressed(
        juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(undoSteps(*k.processor), stepsBefore + 3);
    EXPECT_EQ(k.gestures.begun, 3);
}

TEST(KnobAltClick, ResetsToTheLoadedValueInOneUndoStep)
{
    BoundKnob k("feedback");
    {
        // The baseline is written under the same lock the processor's sound state uses.
        const std::lock_guard<std::mutex> lock(k.processor->soundLock);
        k.processor->baseline[morvik::paramFeedback] = 0.6f;
    }
    setPlainValue(k.parameter, 0.1f);
    const auto stepsBefore = undoSteps(*k.processor);

    // Alt-click sets the loaded value as one gesture without starting a drag.
    k.press(MouseScript::leftWith(juce::ModifierKeys::altModifier));
    EXPECT_FALSE(k.knob.dragging);
    EXPECT_NEAR(k.plain(), 0.6f, 1e-6);
    EXPECT_EQ(k.gestures.begun, 1);
    EXPECT_EQ(k.gestures.ended, 1);
    EXPECT_EQ(undoSteps(*k.processor), stepsBefore + 1);

    // The value already equals the baseline, so a second alt-click adds no undo step.
    k.press(MouseScript::leftWith(juce::ModifierKeys::altModifier));
    EXPECT_EQ(undoSteps(*k.processor), stepsBefore + 1);
}

TEST(KnobAltClick, ClampsTheLoadedValueAndReplacesANonFiniteOne)
{
    BoundKnob k("feedback");
    const auto altClickWithBaseline = [&k](float loaded)
    {
        {
            const std::lock_guard<std::mutex> lock(k.processor->soundLock);
            k.processor->baseline[morvik::paramFeedback] = loaded;
        }
        k.knob.mouseDown(
            k.mouse.press(k.start, MouseScript::leftWith(juce::ModifierKeys::altModifier)));
        return k.plain();
    };
    // A baseline above the range clamps to 0.95, below it to 0, and NaN is replaced by 0.35.
    EXPECT_NEAR(altClickWithBaseline(3.0f), 0.95f, 1e-6);
    EXPECT_NEAR(altClickWithBaseline(std::nanf("")), 0.35f, 1e-6);
    EXPECT_NEAR(altClickWithBaseline(-1.0f), 0.0f, 1e-6);
}

TEST(KnobAltClick, OutOfTableIndexOnlyOpensAndClosesAnEdit)
{
    auto processor = std::make_unique<MorVikAudioProcessor>();
    // One below the first index and one past the last both lie outside the parameter table.
    for (int index : {-1, morvik::parameterCount})
    {
        Knob knob(*processor, index);
        const auto before = undoSteps(*processor);
        knob.onAltClick();
        EXPECT_EQ(undoSteps(*processor), before);
    }
}

TEST(DurationOrder, SortsTheDivisionsByLengthForTheMeter)
{
    struct Case
    {
        double beatsPerBar;
        DurationOrder order;
    };
    // Each order lists division indices from shortest to longest. Across these meters only index
    // 18 changes place, and equal lengths keep the lower index first. NaN gives the same order as
    // four beats per bar.
    const Case cases[] = {
        {4.0, {1, 0, 3, 2, 6, 4, 5, 9, 7, 8, 13, 10, 11, 12, 16, 14, 15, 17, 18, 19}},
        // 1/2D and 1BAR are both three beats: the lower index first.
        {3.0, {1, 0, 3, 2, 6, 4, 5, 9, 7, 8, 13, 10, 11, 12, 16, 14, 15, 17, 18, 19}},
        // 1BAR (2 beats) ties with 1/2 and sorts after it, before 1/2D.
        {2.0, {1, 0, 3, 2, 6, 4, 5, 9, 7, 8, 13, 10, 11, 12, 16, 14, 15, 18, 17, 19}},
        // 1BAR ties with 1/4D, 2BAR with 1/2D.
        {1.5, {1, 0, 3, 2, 6, 4, 5, 9, 7, 8, 13, 10, 11, 12, 16, 14, 18, 15, 17, 19}},
        {std::nan(""), {1, 0, 3, 2, 6, 4, 5, 9, 7, 8, 13, 10, 11, 12, 16, 14, 15, 17, 18, 19}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(durationOrderFor(c.beatsPerBar), c.order) << c.beatsPerBar << " beats per bar";
}

TEST(TimeKnob, MapsItsTravelThroughTheDurationOrder)
{
    auto processor = std::make_unique<MorVikAudioProcessor>();
    Knob knob(*processor, morvik::paramTimeDivision);
    knob.setRange(0.0, 19.0, 1.0);
    processor->beatsPerBar.store(4.0);
    // The ends of the travel map to the ends of the order: 0 gives index 1 and 1 gives index 19.
    EXPECT_EQ(knob.proportionOfLengthToValue(0.0), 1.0);        // 1/64T
    EXPECT_EQ(knob.proportionOfLengthToValue(1.0), 19.0);       // 2BAR
    EXPECT_EQ(knob.proportionOfLengthToValue(0.5), 13.0);       // 9.5 rounds to 10: 1/4T
    EXPECT_EQ(knob.proportionOfLengthToValue(8.5 / 19.0), 7.0); // 8.5 rounds to 8: 1/16D
    // NaN falls back to the shortest division, and 3.0, past the end, clamps to the last.
    EXPECT_EQ(knob.proportionOfLengthToValue(std::nan("")), 1.0);
    EXPECT_EQ(knob.proportionOfLengthToValue(3.0), 19.0);
    // Index 13 is at position 10 of the order, so it sits at 10 / 19 of the travel.
    EXPECT_DOUBLE_EQ(knob.valueToProportionOfLength(13.0), 10.0 / 19.0);
    EXPECT_DOUBLE_EQ(knob.valueToProportionOfLength(1.0), 0.0);
    EXPECT_DOUBLE_EQ(knob.valueToProportionOfLength(40.0), 1.0);

    // The meter is read on every call: 1BAR moves when the host's meter does.
    processor->beatsPerBar.store(2.0);
    // At two beats per bar, index 18 moves to position 17; at three it is back at 18.
    EXPECT_DOUBLE_EQ(knob.valueToProportionOfLength(18.0), 17.0 / 19.0);
    processor->beatsPerBar.store(3.0);
    EXPECT_DOUBLE_EQ(knob.valueToProportionOfLength(18.0), 18.0 / 19.0);

    // Other parameters keep JUCE's linear mapping.
    Knob mix(*processor, morvik::paramMix);
    mix.setRange(0.0, 1.0);
    EXPECT_DOUBLE_EQ(mix.proportionOfLengthToValue(0.25), 0.25);
}

TEST(TimeKnob, DragsThroughTheDivisionsInLengthOrder)
{
    BoundKnob k("time_division");
    k.knob.setRange(0.0, 19.0, 1.0);
    setPlainValue(k.parameter, 1.0f); // 1/64T, the shortest
    k.press();
    // 220 * 10 / 19 pixels up covers 10 of the 19 positions, from position 0 to position 10, which
    // is index 13.
    k.dragBy(-220.0f * 10.0f / 19.0f);
    EXPECT_EQ(k.plain(), 13.0f);
    k.release();
}

TEST(KnobDoubleClick, OpensTheTextBoxOnlyWhenThereIsOne)
{
    BoundKnob k("mix");
    k.knob.mouseDoubleClick(k.mouse.at(k.start, MouseScript::left(), 2));
    // The text box is the knob's first child while it is being edited.
    auto* box = dynamic_cast<juce::Label*>(k.knob.getChildComponent(0));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isBeingEdited());

    BoundKnob time("time_division");
    // With no text box there is nothing to open, and the double-click does not change the value
    // either.
    time.knob.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    const auto value = time.plain();
    time.knob.mouseDoubleClick(time.mouse.at(time.start, MouseScript::left(), 2));
    EXPECT_EQ(time.knob.getNumChildComponents(), 0);
    EXPECT_EQ(time.plain(), value);
}

TEST(KnobSetup, IsARotaryKnobWithAnEditableTextBox)
{
    auto processor = std::make_unique<MorVikAudioProcessor>();
    Knob knob(*processor, morvik::paramSpace);
    EXPECT_EQ(knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ(knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE(knob.isTextBoxEditable());
    EXPECT_EQ(knob.getTextBoxWidth(), 110);
    EXPECT_EQ(knob.getTextBoxHeight(), 24);
    // 220 is the same distance the drag tests use for the whole range.
    EXPECT_EQ(knob.getMouseDragSensitivity(), 220);
    EXPECT_TRUE(knob.getWantsKeyboardFocus());
    EXPECT_FALSE(knob.getSliderSnapsToMousePosition());
    EXPECT_TRUE(static_cast<bool>(knob.onAltClick));
}
