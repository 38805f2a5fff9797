/*
 * Drives the Advanced panel through direct calls on a prepared processor and checks its layout,
 * its combo contents, and how each control reaches the processor's parameters or its plan.
 * Parameter controls are checked in both directions. Plan edits are counted through undoSteps:
 * each finished edit is one step and a repeated value is none. A drag stays one open bracket until
 * it is released, cancelled, or cut off by a plan published elsewhere. The fixture keeps the
 * graph's selected step in a plain int that the panel reads and writes through two callbacks, so
 * tests can set it the way the graph would. AdvancedFieldDrag adds a scripted mouse on the first
 * stage field.
 */
#include "editor/advanced/Advanced.h"

#include "EditorTestSupport.h"
#include "SoundStateSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{

// A panel on a prepared processor, with the graph's selection kept here.
class AdvancedPanel : public ::testing::Test
{
protected:
    // Members are built in declaration order, so processor and selected exist before panel takes
    // them; the two lambdas read and write selected. Every bounds check below assumes the 1280 ×
    // 720 size.
    AdvancedPanel()
        : processor(preparedProcessor()),
          panel(
              *processor, [this] { return selected; }, [this](int step) { selected = step; })
    {
        panel.setBounds(0, 0, 1280, 720);
    }

    // Finds a child by component ID and casts it. A missing child, or one of another type, records
    // a failure named by the ID.
    template <typename Type> Type& find(const juce::String& id)
    {
        auto* found = dynamic_cast<Type*>(panel.findChildWithID(id));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }

    // Copies the plan while holding soundLock, so the comparison never sees a plan in the middle
    // of being written.
    morvik::Plan plan()
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        return processor->plan;
    }

    // As the copy test shows, a plan set this way adds no undo step, so later counts only see the
    // panel's own edits.
    void publish(const morvik::Plan& changed) { processor->setPlan(changed, false); }

    std::size_t steps() { return undoSteps(*processor); }

    // The parameter's value in its own units, such as dB or ms, converted from the normalised
    // value the host sees.
    float plain(const char* id)
    {
        auto& parameter = parameterOf(*processor, id);
        return parameter.convertFrom0to1(parameter.getValue());
    }

    // Picks a combo item the way a user does: with a change message.
    static void choose(juce::ComboBox& combo, int id)
    {
        // sendNotificationSync runs the combo's change handler before this returns, so checks
        // right after it already see the edit.
        combo.setSelectedId(id, juce::sendNotificationSync);
    }

    std::unique_ptr<MorVikAudioProcessor> processor;
    int selected = 0;
    Advanced panel;
};

} // namespace

TEST_F(AdvancedPanel, EveryControlHasItsIdentifierBoundsAndTab)
{
    struct Control
    {
        const char* id;
        int tab;
        juce::Rectangle<int> bounds;
    };
    // Each control's bounds and the tab (0 to 3) it belongs to. A control is visible only while
    // its tab is shown, and its bounds stay the same when hidden.
    const Control controls[] = {
        {"room.type", 3, {195, 228, 390, 40}},      {"room.load", 3, {670, 228, 380, 40}},
        {"time_free_ms", 0, {188, 212, 390, 74}},   {"swing", 0, {664, 212, 390, 74}},
        {"throw_window", 0, {188, 424, 390, 34}},   {"bypass_tail", 0, {664, 424, 390, 34}},
        {"throwOnly", 0, {188, 478, 390, 34}},      {"variation.seed", 0, {664, 307, 150, 30}},
        {"variation.new", 0, {830, 307, 224, 30}},  {"stereo_low_mono_hz", 1, {188, 212, 390, 74}},
        {"input_trim_db", 1, {664, 212, 390, 74}},  {"duck_source", 1, {188, 424, 390, 34}},
        {"output_trim_db", 1, {664, 424, 390, 74}}, {"stage.select", 2, {188, 198, 230, 34}},
        {"stage.count", 2, {664, 198, 230, 34}},    {"stage.action", 2, {188, 252, 390, 34}},
        {"stage.mute", 2, {664, 252, 390, 34}},     {"stage.field.0", 2, {188, 332, 275, 62}},
        {"stage.field.2", 2, {788, 332, 275, 62}},  {"stage.field.4", 2, {488, 425, 275, 62}},
        {"stage.field.7", 2, {488, 518, 275, 62}},  {"stage.copy", 2, {788, 530, 90, 32}},
        {"stage.paste", 2, {886, 530, 90, 32}},     {"stage.reset", 2, {788, 570, 188, 30}},
    };
    EXPECT_EQ(panel.getComponentID(), "advanced");
    EXPECT_EQ(panel.closeButton.getBounds(), juce::Rectangle<int>(1024, 622, 92, 30));
    for (int t = 0; t < 4; ++t)
    {
        auto& tab = find<juce::TextButton>("advanced.tab." + juce::String(t));
        // Four tabs sit side by side, each 237 wide, starting at x = 164, so tab 3 runs from 875
        // to 1112.
        EXPECT_EQ(tab.getBounds(), juce::Rectangle<int>(164 + 237 * t, 108, 237, 32));
    }
    for (int shown = 0; shown < 4; ++shown)
    {
        panel.showTab(shown);
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(find<juce::Button>("advanced.tab." + juce::String(t)).getToggleState(),
                      t == shown);
        for (const auto& c : controls)
        {
            auto& component = find<juce::Component>(c.id);
            EXPECT_EQ(component.getBounds(), c.bounds) << c.id;
            EXPECT_EQ(component.isVisible(), c.tab == shown) << c.id << " on tab " << shown;
        }
    }
    EXPECT_EQ(panel.labels.size(), 10) << "two captions and eight field captions";
    // Paste starts disabled because nothing has been copied yet.
    EXPECT_EQ(find<juce::Button>("stage.paste").isEnabled(), false);
}

// Item IDs are one above their index, as stage.count's eighth item, at index 7, with ID 8 shows.
TEST_F(AdvancedPanel, TheComboItemsReadAsTheirTables)
{
    auto& room = find<juce::ComboBox>("room.type");
    EXPECT_EQ(room.getItemText(0), "Off / width only");
    EXPECT_EQ(room.getItemText(3), "Impulse Response");
    auto& count = find<juce::ComboBox>("stage.count");
    EXPECT_EQ(count.getNumItems(), 8);
    EXPECT_EQ(count.getItemText(0), "1 repeats");
    EXPECT_EQ(count.getItemId(7), 8);
    auto& action = find<juce::ComboBox>("stage.action");
    EXPECT_EQ(action.getItemText(4), "STUTTER  /  captured slices");
    EXPECT_EQ(find<juce::ComboBox>("throw_window").getItemText(3), "1/4");
    EXPECT_EQ(find<juce::ComboBox>("duck_source").getItemText(1), "SIDECHAIN");
    EXPECT_EQ(find<juce::ComboBox>("bypass_tail").getItemText(0), "SPILL");
    EXPECT_EQ(find<juce::ComboBox>("stage.select").getNumItems(), 8);
}

// Each parameter control moves its parameter, and a parameter changed elsewhere moves
// the control.
TEST_F(AdvancedPanel, ParameterControlsReachTheirParametersBothWays)
{
    struct SliderCase
    {
        const char* id;
        double set;
        float hostValue;
    };
    // Each slider is set to one value from the panel and the parameter to a different one from
    // outside, so both directions are told apart by their numbers.
    const SliderCase sliders[] = {{"time_free_ms", 1200.0, 250.0f},
                                  {"swing", -0.5, 0.25f},
                                  {"stereo_low_mono_hz", 200.0, 90.0f},
                                  {"input_trim_db", -6.0, 3.0f},
                                  {"output_trim_db", 6.0, -12.0f}};
    for (const auto& c : sliders)
    {
        SCOPED_TRACE(c.id);
        auto& slider = find<juce::Slider>(c.id);
        EXPECT_EQ(slider.getSliderStyle(), juce::Slider::LinearHorizontal);
        slider.setValue(c.set, juce::sendNotificationSync);
        EXPECT_NEAR(plain(c.id), c.set, 1e-3);
        setPlain(*processor, c.id, c.hostValue);
        EXPECT_NEAR(slider.getValue(), c.hostValue, 1e-3);
    }
    struct ComboCase
    {
        const char* id;
        int item;
    };
    // Combo IDs start at 1 and plain values at 0. Choosing item 4 of throw_window gives 3, and a
    // plain value of 0 selects ID 1.
    for (const auto& c :
         {ComboCase{"throw_window", 4}, ComboCase{"bypass_tail", 2}, ComboCase{"duck_source", 2}})
    {
        SCOPED_TRACE(c.id);
        auto& combo = find<juce::ComboBox>(c.id);
        choose(combo, c.item);
        EXPECT_EQ(plain(c.id), static_cast<float>(c.item - 1));
        setPlain(*processor, c.id, 0.0f);
        EXPECT_EQ(combo.getSelectedId(), 1);
    }
}

TEST_F(AdvancedPanel, AKnobDragIsOneUndoStepAndCancellingItPutsTheValueBack)
{
    // Press at x = 100 and drag 55 pixels right; the inline note gives this as a quarter of the
    // travel.
    auto& trim = find<Knob>("input_trim_db");
    MouseScript mouse(trim);
    GestureCounter gestures(parameterOf(*processor, "input_trim_db"));
    trim.mouseDown(mouse.press({100.0f, 30.0f}));
    trim.mouseDrag(mouse.at({155.0f, 30.0f}, MouseScript::left())); // a quarter: 12 dB
    EXPECT_NEAR(plain("input_trim_db"), 12.0f, 1e-3);
    trim.mouseUp(mouse.at({155.0f, 30.0f}, MouseScript::left()));
    // Press, drag and release made exactly one undo step.
    EXPECT_EQ(steps(), 1u);

    // A second drag goes left, below 12 dB, and is cancelled before any release. The value must
    // return to 12, the knob must stop dragging, the host must see both gestures begun and ended,
    // and no second step may be added.
    trim.mouseDown(mouse.press({100.0f, 30.0f}));
    trim.mouseDrag(mouse.at({50.0f, 30.0f}, MouseScript::left()));
    EXPECT_LT(plain("input_trim_db"), 12.0f);
    panel.cancelEdits();
    EXPECT_NEAR(plain("input_trim_db"), 12.0f, 1e-3);
    EXPECT_FALSE(trim.dragging);
    EXPECT_EQ(gestures.begun, 2);
    EXPECT_EQ(gestures.ended, 2) << "the host gesture is closed";
    EXPECT_FALSE(processor->editPending) << "the undo bracket is closed";
    EXPECT_EQ(steps(), 1u) << "a cancelled drag leaves no step";
}

// The free time knob is off while sync is on. Swing is on only under behaviour 1, which the
// messages name GROOVE, and only with EVOLVE above 0.
TEST_F(AdvancedPanel, TheTimingKnobsFollowSyncBehaviourAndEvolve)
{
    auto& freeTime = find<juce::Slider>("time_free_ms");
    auto& swing = find<juce::Slider>("swing");
    setPlain(*processor, "sync", 1.0f);
    setPlain(*processor, "behavior", 1.0f);
    setPlain(*processor, "evolve", 0.5f);
    // refresh re-reads the parameters, so enabled states are checked only after each call.
    panel.refresh();
    EXPECT_FALSE(freeTime.isEnabled());
    EXPECT_TRUE(swing.isEnabled());
    setPlain(*processor, "sync", 0.0f);
    setPlain(*processor, "evolve", 0.0f);
    panel.refresh();
    EXPECT_TRUE(freeTime.isEnabled());
    EXPECT_FALSE(swing.isEnabled()) << "GROOVE with EVOLVE 0";
    setPlain(*processor, "evolve", 0.5f);
    setPlain(*processor, "behavior", 2.0f);
    panel.refresh();
    EXPECT_FALSE(swing.isEnabled()) << "not GROOVE";
}

TEST_F(AdvancedPanel, ThrowOnlyAndTheSeedEditThePlanOneStepEach)
{
    auto& throwOnly = find<juce::ToggleButton>("throwOnly");
    // The state is set without a notification and onClick is called by hand, matching a click,
    // which sets the toggle and then runs the handler.
    throwOnly.setToggleState(true, juce::dontSendNotification);
    throwOnly.onClick();
    EXPECT_TRUE(plan().throwOnly);
    EXPECT_EQ(steps(), 1u);

    auto& seed = find<juce::TextEditor>("variation.seed");
    EXPECT_EQ(seed.getText(), juce::String(plan().seed));
    // Entering the seed the plan already holds adds no step.
    seed.setText(juce::String(plan().seed));
    seed.onReturnKey();
    EXPECT_EQ(steps(), 1u) << "the same seed again is no edit";
    seed.setText("5");
    seed.onReturnKey();
    EXPECT_EQ(plan().seed, 5u);
    EXPECT_EQ(steps(), 2u);
    // Ten digits go past 32 bits, and losing focus commits the field as Return does: 9999999999 -
    // 2 × 4294967296 = 1410065407, the low 32 bits.
    seed.setText("9999999999");
    EXPECT_EQ(seed.getText(), "9999999999");
    seed.onFocusLost();
    EXPECT_EQ(plan().seed, 1410065407u) << "read as 64 bits, narrowed to 32";
    EXPECT_EQ(steps(), 3u);
    // An empty field commits seed 0.
    seed.setText("");
    seed.onReturnKey();
    EXPECT_EQ(plan().seed, 0u);

    // A plan published from outside reaches the field and the toggle at the next refresh.
    // variation.new then adds one to the shown seed, 5 to 6, as one step.
    auto changed = plan();
    changed.seed = 5;
    changed.throwOnly = false;
    publish(changed);
    panel.refresh();
    EXPECT_EQ(seed.getText(), "5");
    EXPECT_FALSE(throwOnly.getToggleState());
    const auto before = steps();
    find<juce::Button>("variation.new").onClick();
    EXPECT_EQ(plan().seed, 6u);
    EXPECT_EQ(seed.getText(), "6");
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(AdvancedPanel, TheSeedFieldTakesAtMostTenDigits)
{
    auto& seed = find<juce::TextEditor>("variation.seed");
    seed.setText("");
    // Non-digits are dropped and the rest is cut at ten, so 12a34567890123 keeps 1234567890.
    seed.insertTextAtCaret("12a34567890123");
    EXPECT_EQ(seed.getText(), "1234567890");
}

TEST_F(AdvancedPanel, ChoosingARoomIsOneStepAndTheSameRoomNone)
{
    auto& room = find<juce::ComboBox>("room.type");
    // ID 3 sets the concert hall, and choosing it again is no edit, so the count stays at 1. A
    // studio room published from outside selects ID 2 after refresh.
    choose(room, 3);
    EXPECT_EQ(plan().room, morvik::roomConcertHall);
    EXPECT_EQ(steps(), 1u);
    choose(room, 3);
    EXPECT_EQ(steps(), 1u);
    auto changed = plan();
    changed.room = morvik::roomStudio;
    publish(changed);
    panel.refresh();
    EXPECT_EQ(room.getSelectedId(), 2);
}

TEST_F(AdvancedPanel, TheRepeatEditorShowsTheSelectedStage)
{
    // Stage 3 of a five-repeat plan, selected as the graph would, fills the repeat tab.
    auto changed = plan();
    changed.count = 5;
    changed.stages[3].action = morvik::actionDarken;
    changed.stages[3].mute = true;
    changed.stages[3].pan = -0.35f;
    changed.stages[3].lengthMs = 120.0f;
    publish(changed);
    selected = 3;
    panel.showTab(2);
    // stage.select lists only count items, here 5. Step 3 is ID 4, and item texts count from 1.
    EXPECT_EQ(find<juce::ComboBox>("stage.select").getNumItems(), 5);
    EXPECT_EQ(find<juce::ComboBox>("stage.select").getSelectedId(), 4);
    EXPECT_EQ(find<juce::ComboBox>("stage.select").getItemText(4), "Repeat 5");
    EXPECT_EQ(find<juce::ComboBox>("stage.count").getSelectedId(), 5);
    // Action IDs are the action plus one, as the paste test checks with actionMove.
    EXPECT_EQ(find<juce::ComboBox>("stage.action").getSelectedId(), 3);
    EXPECT_TRUE(find<juce::Button>("stage.mute").getToggleState());
    auto& pan = find<juce::Slider>("stage.field.1");
    EXPECT_FLOAT_EQ(static_cast<float>(pan.getValue()), -0.35f);
    // Pan shows the side and a percentage, so -0.35 reads L 35 %.
    EXPECT_EQ(pan.getTextFromValue(pan.getValue()), "L 35 %");
    EXPECT_EQ(find<juce::Slider>("stage.field.4").getValue(), 120.0);
    auto& level = find<juce::Slider>("stage.field.0");
    // The default stage's level reads 0.0 dB.
    EXPECT_EQ(level.getTextFromValue(level.getValue()), "0.0 dB");
}

TEST_F(AdvancedPanel, TheSelectionIsKeptInsideTheCount)
{
    // With count 4, steps run from 0 to 3: refresh pulls 6 down to 3, and the reset button clamps
    // again before it acts.
    auto changed = plan();
    changed.count = 4;
    publish(changed);
    selected = 6;
    panel.refresh();
    EXPECT_EQ(selected, 3);
    selected = 6; // the graph may set any step; every operation clamps again
    find<juce::Button>("stage.reset").onClick();
    EXPECT_EQ(selected, 3);

    changed = plan();
    changed.count = 8;
    publish(changed);
    selected = 5;
    // Lowering the count from 8 to 2 pulls the selection from 5 to 1, the last remaining step, and
    // shrinks stage.select to two items.
    choose(find<juce::ComboBox>("stage.count"), 2);
    EXPECT_EQ(plan().count, 2);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(find<juce::ComboBox>("stage.select").getNumItems(), 2);

    // stage.select's ID 1 is step 0.
    choose(find<juce::ComboBox>("stage.select"), 1);
    EXPECT_EQ(selected, 0);
}

TEST_F(AdvancedPanel, ActionMuteAndCountAreOneStepEachAndRepeatsNone)
{
    // Step 2 is selected so the edits below land on stages[2].
    selected = 2;
    panel.refresh();
    auto& action = find<juce::ComboBox>("stage.action");
    choose(action, 5);
    EXPECT_EQ(plan().stages[2].action, morvik::actionStutter);
    EXPECT_EQ(steps(), 1u);
    // The first ID 1 changes the action away from stutter and counts as a step; the second repeats
    // it and does not.
    choose(action, 1);
    choose(action, 1);
    EXPECT_EQ(steps(), 2u) << "choosing the action already set is no edit";
    auto& mute = find<juce::ToggleButton>("stage.mute");
    mute.setToggleState(true, juce::dontSendNotification);
    mute.onClick();
    EXPECT_TRUE(plan().stages[2].mute);
    EXPECT_FALSE(plan().stages[2].outputMuted) << "this is the legacy mute, not the output mute";
    EXPECT_EQ(steps(), 3u);
    choose(find<juce::ComboBox>("stage.count"), 8);
    EXPECT_EQ(steps(), 3u) << "the count already set is no edit";
}

// Typed values, text box or keyboard: every single change is its own undo step.
TEST_F(AdvancedPanel, EachFieldWritesItsStageFieldAsOneStep)
{
    // Step 1 is selected and the repeat tab shown. Each typed text goes through the slider's own
    // text parser, so units, signs and side letters are read as the field shows them.
    selected = 1;
    panel.showTab(2);
    struct Case
    {
        int field;
        const char* typed;
        float morvik::Stage::*member;
        float expected;
    };
    // L25 reads as left 25 %, -0.25, and r 40 as right 40 %, 0.4, so both spellings of a side
    // letter are accepted.
    const Case cases[] = {
        {0, "-6.5 dB", &morvik::Stage::levelDb, -6.5f},
        {1, "L25", &morvik::Stage::pan, -0.25f},
        {2, "35 %", &morvik::Stage::offset, 0.35f},
        {3, "80", &morvik::Stage::intensity, 0.8f},
        {4, "120 ms", &morvik::Stage::lengthMs, 120.0f},
        {5, "-40", &morvik::Stage::toneOffset, -0.4f},
        {6, "50", &morvik::Stage::actionBlend, 0.5f},
        {7, "150 %", &morvik::Stage::duckSensitivity, 1.5f},
        {0, "99", &morvik::Stage::levelDb, 6.0f}, // clamped by the slider
        {1, "r 40", &morvik::Stage::pan, 0.4f},
    };
    // Each case, including a field typed into twice, must add exactly one step and leave no edit
    // pending.
    std::size_t expectedSteps = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        auto& slider = find<juce::Slider>("stage.field." + juce::String(c.field));
        slider.setValue(slider.getValueFromText(c.typed), juce::sendNotificationSync);
        EXPECT_NEAR(plan().stages[1].*c.member, c.expected, 1e-6);
        EXPECT_EQ(steps(), ++expectedSteps);
        EXPECT_FALSE(processor->editPending);
    }
    EXPECT_EQ(plan().stages[0], morvik::Stage{}) << "only the selected stage changes";
}

// With the selection at its default, step 0, the strength field writes intensity and clears
// legacyEchoStrength in the same edit.
TEST_F(AdvancedPanel, ActionStrengthClearsTheLegacyFlag)
{
    auto changed = plan();
    changed.stages[0].legacyEchoStrength = true;
    publish(changed);
    panel.refresh();
    auto& strength = find<juce::Slider>("stage.field.3");
    strength.setValue(0.7, juce::sendNotificationSync);
    EXPECT_FALSE(plan().stages[0].legacyEchoStrength);
    EXPECT_FLOAT_EQ(plan().stages[0].intensity, 0.7f);
}

TEST_F(AdvancedPanel, TheSliceFieldFollowsTheEffectiveAction)
{
    auto& slice = find<juce::Slider>("stage.field.4");
    // Publishes the plan with the given action at the given step, selects that step and refreshes,
    // so the slice field reflects the change.
    const auto withAction = [this](int step, int action)
    {
        auto changed = plan();
        changed.stages[static_cast<std::size_t>(step)].action = action;
        publish(changed);
        selected = step;
        panel.refresh();
    };
    // Under behaviour 0, darken leaves the slice field off, reverse turns it on, and reply at step
    // 3 turns it off. Behaviour 1 turns it back on for that same step, and moving to step 4 turns
    // it off.
    setPlain(*processor, "behavior", 0.0f);
    withAction(2, morvik::actionDarken);
    EXPECT_FALSE(slice.isEnabled());
    withAction(2, morvik::actionReverse);
    EXPECT_TRUE(slice.isEnabled());
    withAction(3, morvik::actionReply);
    EXPECT_FALSE(slice.isEnabled());
    setPlain(*processor, "behavior", 1.0f);
    panel.refresh();
    EXPECT_TRUE(slice.isEnabled()) << "REPLY at an odd step under GROOVE plays a GHOST";
    selected = 4;
    panel.refresh();
    EXPECT_FALSE(slice.isEnabled());
}

// Stage 1 is moved off its defaults, including both mute flags and the legacy flag, so a
// whole-stage copy can be told apart from a partial one.
TEST_F(AdvancedPanel, CopyPasteAndResetMoveWholeStagesWithBothMuteFlags)
{
    EXPECT_FALSE(find<juce::Button>("stage.paste").isEnabled());
    auto changed = plan();
    auto& source = changed.stages[1];
    source.action = morvik::actionMove;
    source.levelDb = -3.0f;
    source.mute = true;
    source.outputMuted = true;
    source.legacyEchoStrength = true;
    source.duckSensitivity = 0.4f;
    publish(changed);
    const auto copied = source;

    // Copying reads stage 1 and edits nothing, but it enables paste.
    selected = 1;
    find<juce::Button>("stage.copy").onClick();
    EXPECT_TRUE(find<juce::Button>("stage.paste").isEnabled());
    EXPECT_EQ(steps(), 0u) << "COPY changes nothing";

    // Pasting onto step 5 writes the whole stage as one step and updates the action combo. Reset
    // then puts step 5 back to a default Stage as a second step.
    selected = 5;
    find<juce::Button>("stage.paste").onClick();
    EXPECT_EQ(plan().stages[5], copied) << "both mute flags come along";
    EXPECT_EQ(steps(), 1u);
    EXPECT_EQ(find<juce::ComboBox>("stage.action").getSelectedId(), morvik::actionMove + 1);

    find<juce::Button>("stage.reset").onClick();
    EXPECT_EQ(plan().stages[5], morvik::Stage{});
    EXPECT_FALSE(plan().stages[5].mute);
    EXPECT_FALSE(plan().stages[5].outputMuted);
    EXPECT_EQ(steps(), 2u);
}

class AdvancedFieldDrag : public AdvancedPanel
{
protected:
    // level is bound before mouse is built from it, following the members' declaration order; the
    // repeat tab is shown once both exist.
    AdvancedFieldDrag() : level(find<ValueSlider>("stage.field.0")), mouse(level)
    {
        panel.showTab(2);
    }

    void press() { level.mouseDown(mouse.press(at)); }
    // Moves the pointer dx pixels from its last point and sends a drag with the left button held,
    // so positions add up across calls.
    void moveBy(float dx)
    {
        at.x += dx;
        level.mouseDrag(mouse.at(at, MouseScript::left()));
    }
    void release() { level.mouseUp(mouse.at(at, MouseScript::left())); }

    ValueSlider& level;
    MouseScript mouse;
    // The pointer's position, kept across the press, the moves and the release.
    juce::Point<float> at{100.0f, 31.0f};
};

// A tenth of the travel is 3 dB, so the 220-pixel travel spans 30 dB. Every move reaches the plan
// at once, while the undo step waits for the release.
TEST_F(AdvancedFieldDrag, ADragPublishesEveryMoveAndIsOneUndoStep)
{
    press();
    EXPECT_TRUE(panel.dragging[0]);
    // The plan's revision before the moves: it rises while the step count stays at 0.
    const auto revision = processor->planRevision.load();
    moveBy(22.0f); // a tenth of the travel: 3 dB
    EXPECT_NEAR(plan().stages[0].levelDb, 3.0f, 1e-4);
    moveBy(-44.0f);
    EXPECT_NEAR(plan().stages[0].levelDb, -3.0f, 1e-4);
    EXPECT_EQ(processor->planRevision.load(), revision + 4) << "published at once";
    EXPECT_EQ(steps(), 0u) << "the bracket stays open while dragging";
    release();
    EXPECT_FALSE(panel.dragging[0]);
    EXPECT_EQ(steps(), 1u);
}

TEST_F(AdvancedFieldDrag, APlanPublishedElsewhereEndsTheDragBracket)
{
    // Level starts at proportion 0.8 (0 dB); each 11 pixels add 1.5 dB.
    press();
    moveBy(11.0f);
    ASSERT_NEAR(plan().stages[0].levelDb, 1.5f, 1e-4);

    auto other = plan();
    other.algorithm = morvik::algorithmGlide;
    // Another thread publishes a plan with a different algorithm. Joining it before the next move
    // makes the order certain.
    std::thread elsewhere([&] { processor->setPlan(other, false); });
    elsewhere.join();

    // This move was begun against the old plan, so it publishes nothing and closes the bracket,
    // leaving the first move as one step.
    moveBy(11.0f);
    EXPECT_EQ(plan(), other) << "the stale move publishes nothing";
    EXPECT_FALSE(panel.dragging[0]);
    EXPECT_FALSE(processor->editPending);
    EXPECT_EQ(steps(), 1u) << "the bracket closed with the moves before";

    // The pointer is now 33 pixels from the press, and 33 / 11 × 1.5 = 4.5 dB, applied to the new
    // plan as its own step. Going back to 22 pixels gives 3.0 dB as another step.
    moveBy(11.0f); // the rest of the gesture: single edits
    EXPECT_EQ(plan().algorithm, morvik::algorithmGlide);
    EXPECT_NEAR(plan().stages[0].levelDb, 4.5f, 1e-4);
    EXPECT_EQ(steps(), 2u);
    moveBy(-11.0f);
    EXPECT_NEAR(plan().stages[0].levelDb, 3.0f, 1e-4);
    EXPECT_EQ(steps(), 3u);
    // The release has no bracket left to close, so the count stays at 3.
    release();
    EXPECT_EQ(steps(), 3u);
}

// A 44-pixel drag reaches 6 dB. Cancelling returns the level to 0 dB, ends both drag flags and
// adds no step.
TEST_F(AdvancedFieldDrag, CancelEditsPutsTheFieldBackWithoutAStep)
{
    press();
    moveBy(44.0f);
    panel.cancelEdits();
    EXPECT_EQ(plan().stages[0].levelDb, 0.0f);
    EXPECT_FALSE(level.dragging);
    EXPECT_FALSE(panel.dragging[0]);
    EXPECT_EQ(steps(), 0u);
}

TEST_F(AdvancedPanel, RefreshLeavesADraggedFieldAlone)
{
    // Marks field 2 as dragged by hand. Refresh must keep its shown 0.5 although the plan says
    // 0.25, while field 5 still follows the plan.
    panel.dragging[2] = true;
    auto& offset = find<juce::Slider>("stage.field.2");
    offset.setValue(0.5, juce::dontSendNotification);
    auto changed = plan();
    changed.stages[0].offset = 0.25f;
    changed.stages[0].toneOffset = 0.75f;
    publish(changed);
    panel.refresh();
    EXPECT_EQ(offset.getValue(), 0.5);
    EXPECT_EQ(find<juce::Slider>("stage.field.5").getValue(), 0.75);
    // Cleared so the panel is not left with a drag flag set.
    panel.dragging[2] = false;
}

TEST_F(AdvancedPanel, EscapeClosesAndShiftEscapeDoesNot)
{
    int closed = 0;
    panel.onClosed = [&closed] { ++closed; };
    panel.setVisible(true);
    // Shift+Escape is not consumed and leaves the panel open.
    EXPECT_FALSE(panel.keyPressed(
        juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(panel.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)))
        << "arrows without a focused tab are not used";
    // Plain Escape is consumed, hides the panel and calls onClosed once.
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(closed, 1);
}

TEST_F(AdvancedPanel, TheTabsDrawTheDimAndTheirCards)
{
    // Left of every card, away from any text or control, at the height of each tab's
    // first card: the card's vertical gradient at that point.
    struct Card
    {
        int tab;
        float top;
        float height;
    };
    // A point left of every card at y = 345; the + 0.5 below samples the pixel's centre. For tab
    // 0, f = (345.5 - 157) / 194 ≈ 0.97, close to the second colour. For tab 2, f = (345.5 - 301)
    // / 295 ≈ 0.15.
    const juce::Point<int> at{172, 345};
    for (const auto& c : {Card{0, 157.0f, 194.0f}, Card{1, 157.0f, 194.0f}, Card{2, 301.0f, 295.0f},
                          Card{3, 158.0f, 262.0f}})
    {
        panel.showTab(c.tab);
        const auto image = snapshot(panel, "advanced-tab-" + juce::String(c.tab));
        // The top-left corner must show the dim drawn over the whole panel, within a tolerance of
        // 2.
        EXPECT_TRUE(colourNear(image.getPixelAt(40, 40), juce::Colour(0xd108090a), 2)) << c.tab;
        const float f = (static_cast<float>(at.y) + 0.5f - c.top) / c.height;
        const auto expected =
            juce::Colour(0xff111315).interpolatedWith(juce::Colour(0xff090a0b), f);
        EXPECT_TRUE(colourNear(image.getPixelAt(at.x, at.y), expected, 3)) << c.tab;
    }
}

TEST_F(AdvancedPanel, TheImportAnswerSetsTheStatusAndACancelKeepsIt)
{
    // A fresh folder holding a valid recording and a text file named .wav.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("morvik-advanced", "");
    ASSERT_TRUE(folder.createDirectory());
    const auto good = folder.getChildFile("Plate.wav");
    const auto wav = impulseWav();
    ASSERT_TRUE(good.replaceWithData(wav.getData(), wav.getSize()));
    const auto bad = folder.getChildFile("notes.wav");
    ASSERT_TRUE(bad.replaceWithText("not a recording"));
    panel.showTab(3);
    const int roomBefore = plan().room;

    // A file that is not a usable recording sets the status text and leaves the plan and the undo
    // count as they were.
    panel.impulseFileChosen(bad);
    EXPECT_EQ(panel.impulseStatus, "Unsupported WAV: check length, size and channels.");
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(plan().room, roomBefore);
    // An empty File, as a cancelled dialog gives, and a folder both keep the last status.
    panel.impulseFileChosen(juce::File());
    EXPECT_EQ(panel.impulseStatus, unsupportedWavText) << "a cancelled dialog keeps the status";
    panel.impulseFileChosen(folder);
    EXPECT_EQ(panel.impulseStatus, unsupportedWavText) << "so does a folder";

    // A usable file clears the status, switches the room to the impulse at ID 4, and is one step.
    panel.impulseFileChosen(good);
    EXPECT_TRUE(panel.impulseStatus.isEmpty());
    EXPECT_EQ(plan().room, morvik::roomImpulse);
    EXPECT_EQ(find<juce::ComboBox>("room.type").getSelectedId(), 4);
    EXPECT_EQ(steps(), 1u);
    EXPECT_EQ(impulseLine(panel.impulseStatus, "Plate.wav").colour, liveColours::white);

    // With an impulse in the sound, the selector chooses its room directly.
    choose(find<juce::ComboBox>("room.type"), 2);
    EXPECT_EQ(plan().room, morvik::roomStudio);
    choose(find<juce::ComboBox>("room.type"), 4);
    EXPECT_EQ(plan().room, morvik::roomImpulse);
    // With an impulse already in the sound, choosing ID 4 opens no file dialog; the two room
    // choices bring the count to 3.
    EXPECT_EQ(panel.fileChooser, nullptr) << "no dialog was needed";
    EXPECT_EQ(steps(), 3u);
    snapshot(panel, "advanced-impulse");
    folder.deleteRecursively();
}
