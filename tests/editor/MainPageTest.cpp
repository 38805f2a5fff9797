/*
 * Checks the main editor page against an exact layout table and then through its behaviour:
 * control IDs, parents, bounds, button texts, tooltips, child order, and the scaling from the 1280
 * × 720 design to the 1120 × 630 window. Each test builds a fresh EditorFixture and drives
 * controls by calling their onClick, onChange, drag or mouse handlers directly. Results are read
 * back from the processor's parameter atomics, compare slots, plan and undo stacks. Changes made
 * through setParameter or setRaw reach the page only after tick() runs one refresh pass or
 * pumpMessages() delivers queued updates, so tests call one of these before checking the UI.
 * Undo-step counts separate user edits, which add a step, from host-side changes, which add none.
 */
#include "EditorTestSupport.h"
#include "PageTestSupport.h"

#include "ParameterSpecs.h"

#include <vector>

namespace
{

// One row of the expected layout: the component ID to look up, its exact bounds in page
// coordinates, the expected button text, and whether its tooltip must be non-empty.
struct ControlRow
{
    const char* id;
    juce::Rectangle<int> bounds;
    const char* text; // null: not a button
    bool hasTooltip;
};

// Every control of the page with the default sound (SYNC on, ECHO).
const std::vector<ControlRow> controls{
    {"compare.a", {758, 16, 46, 34}, "A", true},
    {"compare.b", {814, 16, 46, 34}, "B", false},
    {"compare.copy", {870, 16, 66, 34}, "COPY", true},
    {"undo", {956, 16, 46, 34}, "\xe2\x86\xb6", false},
    {"redo", {1012, 16, 46, 34}, "\xe2\x86\xb7", false},
    {"help.open", {1162, 16, 38, 34}, "?", false},
    {"settings", {1210, 16, 50, 34}, "SET", false},
    {"preset", {496, 16, 238, 34}, nullptr, false},
    {"behavior", {90, 98, 132, 26}, nullptr, false},
    {"meter.input", {16, 82, 40, 552}, nullptr, true},
    {"meter.output", {1224, 82, 40, 552}, nullptr, true},
    {"evolve", {950, 145, 218, 214}, nullptr, true},
    {"engine.algorithm", {932, 375, 158, 26}, nullptr, true},
    {"delay.routing", {1096, 375, 90, 26}, nullptr, true},
    {"time_division", {407, 492, 124, 114}, nullptr, true},
    {"time.selector", {420, 608, 98, 24}, nullptr, false},
    {"feedback", {615, 492, 124, 140}, nullptr, true},
    {"tone", {823, 492, 124, 140}, nullptr, true},
    {"space", {1031, 492, 124, 140}, nullptr, true},
    {"mix", {92, 508, 106, 120}, nullptr, true},
    {"duck_amount", {222, 508, 106, 120}, nullptr, true},
    {"sync", {36, 660, 142, 28}, "SYNC", false},
    {"throw_trigger", {194, 660, 142, 28}, "THROW", true},
    {"hold", {352, 660, 142, 28}, "HOLD", true},
    {"safe", {510, 660, 142, 28}, "SAFE", true},
    {"internal_bypass", {668, 660, 142, 28}, "BYPASS", true},
    {"panic_trigger", {826, 660, 142, 28}, "PANIC", true},
    {"advanced.open", {984, 660, 256, 28}, "ADVANCED", false},
};

// Components that are not tooltip clients yield an empty string, so a row with hasTooltip false
// also matches them.
juce::String tooltipOf(juce::Component& c)
{
    auto* client = dynamic_cast<juce::TooltipClient*>(&c);
    return client != nullptr ? client->getTooltip() : juce::String();
}

} // namespace

TEST(MainPage, EveryControlHasItsIdentifierBoundsTextAndTooltip)
{
    EditorFixture f;
    for (const auto& row : controls)
    {
        // Tags every failure in this iteration with the row's ID, so a failing row can be told
        // apart from the other twenty-seven.
        SCOPED_TRACE(row.id);
        auto& control = f.find(row.id);
        // The parent must be the page itself, not some nested container, because the bounds below
        // are compared in page coordinates.
        EXPECT_EQ(control.getParentComponent(), &f.page());
        EXPECT_EQ(control.getBounds(), row.bounds);
        EXPECT_TRUE(control.isVisible());
        if (row.text != nullptr)
        {
            // The reference cast throws std::bad_cast when a row names text for a component that
            // is not a button, so a wrong table entry fails loudly instead of being skipped.
            EXPECT_EQ(dynamic_cast<juce::Button&>(control).getButtonText(),
                      juce::String::fromUTF8(row.text));
        }
        // Streams the tooltip itself so a mismatch shows the text that was actually found.
        EXPECT_EQ(tooltipOf(control).isNotEmpty(), row.hasTooltip) << tooltipOf(control);
    }
}

TEST(MainPage, ThePageIsTheDesignSizeAndFillsTheWindowAtScaleOne)
{
    EditorFixture f;
    // The page keeps the design size, and the window scales it: 1120 / 1280 = 0.875, and 630 / 720
    // gives the same factor, so one uniform scale fills the window exactly.
    EXPECT_EQ(f.page().getBounds(), juce::Rectangle<int>(0, 0, 1280, 720));
    // An empty ID keeps the page itself out of ID lookups and out of the ordering list below.
    EXPECT_EQ(f.page().getComponentID(), juce::String());
    EXPECT_EQ(f.editor->getWidth(), 1120);
    EXPECT_EQ(f.editor->getHeight(), 630);
    EXPECT_FLOAT_EQ(f.page().getTransform().mat00, 1120.0f / 1280.0f);
}

TEST(MainPage, ChildrenLieInTheirOrderBottomToTop)
{
    EditorFixture f;
    // Children are listed in z-order, bottom first. fracture_amount is included although it starts
    // hidden, because its place in the order is fixed even when it is not shown.
    const juce::StringArray expected{"meter.input",
                                     "meter.output",
                                     "preset",
                                     "compare.a",
                                     "compare.b",
                                     "undo",
                                     "redo",
                                     "compare.copy",
                                     "help.open",
                                     "settings",
                                     "throw_trigger",
                                     "panic_trigger",
                                     "advanced.open",
                                     "sync",
                                     "hold",
                                     "safe",
                                     "internal_bypass",
                                     "behavior",
                                     "time.selector",
                                     "engine.algorithm",
                                     "delay.routing",
                                     "evolve",
                                     "time_division",
                                     "feedback",
                                     "tone",
                                     "space",
                                     "mix",
                                     "duck_amount",
                                     "fracture_amount"};
    juce::StringArray actual;
    // Only listed IDs are collected, so unlisted children such as hover.help, or a swapped-in time
    // knob, do not upset the comparison.
    for (auto* child : f.page().getChildren())
        if (expected.contains(child->getComponentID()))
            actual.add(child->getComponentID());
    EXPECT_EQ(actual, expected);
    // The hover help comes last and hides until it has something to say.
    auto& hover = f.find<juce::Label>("hover.help");
    // Being last means being painted on top of every control.
    EXPECT_EQ(f.page().getChildren().getLast(), &hover);
    EXPECT_FALSE(hover.isVisible());
    // Both flags start true so the test proves that the getter actually wrote false into them.
    bool clicks = true;
    bool childClicks = true;
    hover.getInterceptsMouseClicks(clicks, childClicks);
    // The label neither takes clicks nor passes them to children, so clicks fall through to the
    // controls beneath it.
    EXPECT_FALSE(clicks);
    EXPECT_FALSE(childClicks);
}

TEST(MainPage, KnobTooltipsAreTheLongTextsOrTheDisplayNames)
{
    EditorFixture f;
    // Short tooltips are compared whole; the long help texts below are checked only by their
    // opening words.
    EXPECT_EQ(tooltipOf(f.find("time_division")), "TIME / Sync");
    EXPECT_EQ(tooltipOf(f.find("feedback")), "FEEDBACK");
    EXPECT_EQ(tooltipOf(f.find("mix")), "MIX");
    EXPECT_EQ(tooltipOf(f.find("duck_amount")), "DUCK");
    EXPECT_TRUE(tooltipOf(f.find("evolve")).startsWith("EVOLVE transforms"));
    EXPECT_TRUE(tooltipOf(f.find("fracture_amount")).startsWith("FRACTURE scales"));
    EXPECT_TRUE(tooltipOf(f.find("tone")).startsWith("TONE colors"));
    EXPECT_TRUE(tooltipOf(f.find("space")).startsWith("SPACE opens"));
}

TEST(MainPage, BoxesHoldTheirItemsAndTheBoundValues)
{
    EditorFixture f;
    auto& behavior = f.find<juce::ComboBox>("behavior");
    auto& engine = f.find<juce::ComboBox>("engine.algorithm");
    auto& routing = f.find<juce::ComboBox>("delay.routing");
    auto& divisions = f.find<juce::ComboBox>("time.selector");
    // ComboBox item IDs are 1-based: index 19 carries ID 20, and a selected ID is the bound value
    // plus one.
    ASSERT_EQ(behavior.getNumItems(), 4);
    EXPECT_EQ(behavior.getItemText(3), "FRACTURE");
    EXPECT_EQ(engine.getItemText(1), "ENGINE / HI-FI");
    EXPECT_EQ(routing.getItemText(2), "PING R");
    ASSERT_EQ(divisions.getNumItems(), 20);
    EXPECT_EQ(divisions.getItemText(0), "1/64");
    EXPECT_EQ(divisions.getItemText(19), "2BAR");
    EXPECT_EQ(divisions.getItemId(19), 20);
    // ID 1 is behavior value 0.
    EXPECT_EQ(behavior.getSelectedId(), 1);
    EXPECT_EQ(divisions.getSelectedId(), 11); // default 1/8D
    // Each plan box selects plan field + 1; for example, algorithm 0 shows ID 1.
    EXPECT_EQ(engine.getSelectedId(), f.plan().algorithm + 1);
    EXPECT_EQ(routing.getSelectedId(), f.plan().routing + 1);
    EXPECT_EQ(engine.getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE(engine.getTooltip().startsWith("Delay engine. CLEAN"));
    EXPECT_TRUE(routing.getTooltip().startsWith("Delay routing, independent"));

    // Behaviour and engine items carry the behaviours' accents by identifier.
    juce::PopupMenu::MenuItemIterator items(*engine.getRootMenu());
    std::vector<juce::uint32> colours;
    while (items.next())
        colours.push_back(items.getItem().colour.getARGB());
    EXPECT_EQ(colours, (std::vector<juce::uint32>{0xffe59a52, 0xffc6aa6d, 0xff8fa5a8, 0xffbd8063}));
}

TEST(MainPage, TheTimeKnobFollowsSyncWithinOneRefresh)
{
    EditorFixture f;
    EXPECT_TRUE(f.has("time_division"));
    // Turning SYNC off must swap time_division for time_free_ms within a single refresh pass.
    f.setParameter("sync", 0.0f);
    f.tick();
    ASSERT_TRUE(f.has("time_free_ms"));
    EXPECT_FALSE(f.has("time_division"));
    auto& knob = f.find<juce::Slider>("time_free_ms");
    // The free-time knob sits at the same x and y as the division knob but is 26 pixels taller
    // (140 against 114), which makes room for its editable text box below.
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(407, 492, 124, 140));
    EXPECT_EQ(knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE(knob.isTextBoxEditable());
    EXPECT_FALSE(f.find("time.selector").isVisible());
    EXPECT_NEAR(knob.getValue(), 328.47, 0.01);
    // Bound to the free time now: moving the knob moves that parameter.
    knob.setValue(1000.0, juce::sendNotificationSync);
    // Reads the plain value from the processor's atomic, which shows that the knob now drives the
    // free-time parameter and not the division.
    EXPECT_NEAR(f.processor.parameterValues[morvik::paramTimeFreeMs]->load(), 1000.0f, 0.01f);

    f.setParameter("sync", 1.0f);
    f.tick();
    ASSERT_TRUE(f.has("time_division"));
    auto& synced = f.find<juce::Slider>("time_division");
    EXPECT_EQ(synced.getBounds(), juce::Rectangle<int>(407, 492, 124, 114));
    EXPECT_EQ(synced.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE(f.find("time.selector").isVisible());
    // A division value of 10 matches time.selector ID 11, the default.
    EXPECT_DOUBLE_EQ(synced.getValue(), 10.0);
}

TEST(MainPage, ATimeDragCutShortByARebindPutsTheDivisionBackAsOneClosedEdit)
{
    EditorFixture f;
    auto& knob = f.find<juce::Slider>("time_division");
    MouseScript mouse(knob);
    // Pressing at y 60 and dragging to y 10 moves the division away from its starting value of 10.
    knob.mouseDown(mouse.press({60.0f, 60.0f}));
    knob.mouseDrag(mouse.at({60.0f, 10.0f}, MouseScript::left()));
    EXPECT_NE(f.processor.parameterValues[morvik::paramTimeDivision]->load(), 10.0f);

    // The rebind happens in the middle of the drag; the tick must end the gesture and put the
    // division back to 10.
    f.setParameter("sync", 0.0f);
    f.tick();
    EXPECT_EQ(f.processor.parameterValues[morvik::paramTimeDivision]->load(), 10.0f);
    // The drag's edit is closed: only the SYNC change differs from the start.
    EXPECT_LE(f.undoSteps(), 1u);
    // A later drag event on the same slider must not reach the division any more.
    knob.mouseDrag(mouse.at({60.0f, 0.0f}, MouseScript::left()));
    EXPECT_EQ(f.processor.parameterValues[morvik::paramTimeDivision]->load(), 10.0f);
}

TEST(MainPage, FractureLayoutShrinksEvolveAndShowsTheFractureKnob)
{
    EditorFixture f;
    auto& evolve = f.find("evolve");
    auto& fracture = f.find("fracture_amount");
    EXPECT_FALSE(fracture.isVisible());

    // Behavior 3 is FRACTURE, the fourth item in the behavior box.
    f.setParameter("behavior", 3.0f);
    f.tick();
    // In this layout evolve shrinks from 218 × 214 to 176 × 170, which frees the space where the
    // fracture knob appears.
    EXPECT_EQ(evolve.getBounds(), juce::Rectangle<int>(944, 146, 176, 170));
    EXPECT_TRUE(fracture.isVisible());
    EXPECT_EQ(fracture.getBounds(), juce::Rectangle<int>(1094, 256, 98, 110));

    // 2.5 rounds to even: not FRACTURE.
    f.setRaw(morvik::paramBehavior, 2.5f);
    f.tick();
    EXPECT_EQ(evolve.getBounds(), juce::Rectangle<int>(950, 145, 218, 214));
    EXPECT_FALSE(fracture.isVisible());

    // NaN must not count as FRACTURE, so the fracture knob stays hidden.
    f.setRaw(morvik::paramBehavior, std::numeric_limits<float>::quiet_NaN());
    f.tick();
    EXPECT_FALSE(fracture.isVisible());
}

TEST(MainPage, CompareCopyFillsTheOtherSlotWithoutAnUndoStep)
{
    EditorFixture f;
    f.setParameter("mix", 0.8f);
    const auto before = f.undoSteps();
    {
        // compareSlots and compareActive are read under soundLock; each block is scoped so the
        // lock is released before the next button callback.
        const std::lock_guard<std::mutex> lock(f.processor.soundLock);
        ASSERT_TRUE(f.processor.compareSlots[1].isEmpty());
    }
    // With slot A active, COPY writes the current sound into slot B.
    f.find<juce::Button>("compare.copy").onClick();
    // Copying does not change the parameters, so the undo history stays the same size.
    EXPECT_EQ(f.undoSteps(), before);
    const auto current = f.processor.captureSound();
    {
        const std::lock_guard<std::mutex> lock(f.processor.soundLock);
        EXPECT_EQ(f.processor.compareSlots[1], current);
        EXPECT_TRUE(f.processor.compareSlots[0].isEmpty());
    }

    // From slot B, COPY overwrites A.
    f.find<juce::Button>("compare.b").onClick();
    f.setParameter("mix", 0.1f);
    f.find<juce::Button>("compare.copy").onClick();
    const auto changed = f.processor.captureSound();
    // This lock is held until the end of the test, after the last callback has run.
    const std::lock_guard<std::mutex> lock(f.processor.soundLock);
    EXPECT_EQ(f.processor.compareSlots[0], changed);
}

TEST(MainPage, TheCompareButtonsSwitchSlotsAndShowWhichIsActive)
{
    EditorFixture f;
    auto& a = f.find<juce::Button>("compare.a");
    auto& b = f.find<juce::Button>("compare.b");
    EXPECT_TRUE(a.getToggleState());
    EXPECT_FALSE(b.getToggleState());
    // Feedback 0.7 is set while A is active. Leaving a slot keeps its sound, so returning to A
    // brings back 0.7, and going back to B brings back the 0.2 set there.
    f.setParameter("feedback", 0.7f);
    b.onClick();
    EXPECT_FALSE(a.getToggleState());
    EXPECT_TRUE(b.getToggleState());
    {
        const std::lock_guard<std::mutex> lock(f.processor.soundLock);
        EXPECT_EQ(f.processor.compareActive, 1);
    }
    f.setParameter("feedback", 0.2f);
    a.onClick();
    EXPECT_TRUE(a.getToggleState());
    EXPECT_NEAR(f.processor.parameterValues[morvik::paramFeedback]->load(), 0.7f, 1.0e-6f);
    b.onClick();
    EXPECT_NEAR(f.processor.parameterValues[morvik::paramFeedback]->load(), 0.2f, 1.0e-6f);
}

struct PlanBoxCase
{
    const char* id;
    // A pointer to a member of the plan lets one test body check both the algorithm box and the
    // routing box.
    std::int32_t morvik::Plan::*field;
};

class PlanBoxes : public ::testing::TestWithParam<PlanBoxCase>
{
};

TEST_P(PlanBoxes, APickThatChangesThePlanIsOneUndoStepAndTheSameItemIsNone)
{
    EditorFixture f;
    auto& box = f.find<juce::ComboBox>(GetParam().id);
    const auto field = GetParam().field;
    const int current = f.plan().*field;
    const auto revision = f.processor.planRevision.load();

    // dontSendNotification followed by a direct onChange() call runs the handler exactly once.
    box.setSelectedId(current + 1, juce::dontSendNotification);
    box.onChange();
    // Picking the item that is already selected must change nothing: no undo step and no new plan
    // revision.
    EXPECT_EQ(f.undoSteps(), 0u);
    EXPECT_EQ(f.processor.planRevision.load(), revision);

    // Adding 2 modulo 4 always gives a value in 0..3 that differs from current; for example, 0
    // becomes 2 and 3 becomes 1.
    const int other = (current + 2) % 4;
    box.setSelectedId(other + 1, juce::dontSendNotification);
    box.onChange();
    EXPECT_EQ(f.plan().*field, other);
    EXPECT_EQ(f.undoSteps(), 1u);

    // Undo puts the plan back and the next refresh shows it without a new edit.
    f.find<juce::Button>("undo").onClick();
    EXPECT_EQ(f.plan().*field, current);
    // The box already shows the restored value, plan field + 1, right after the undo.
    EXPECT_EQ(box.getSelectedId(), current + 1);
    EXPECT_EQ(f.undoSteps(), 0u);
    EXPECT_EQ(f.redoSteps(), 1u);
}

INSTANTIATE_TEST_SUITE_P(MainPage, PlanBoxes,
                         ::testing::Values(PlanBoxCase{"engine.algorithm",
                                                       &morvik::Plan::algorithm},
                                           PlanBoxCase{"delay.routing", &morvik::Plan::routing}));

TEST(MainPage, APlanChangedElsewhereShowsInTheBoxesWithoutAnEdit)
{
    EditorFixture f;
    auto plan = f.plan();
    plan.algorithm = morvik::algorithmDiffuse;
    plan.routing = morvik::routingCross;
    // The plan is changed on the processor without going through the boxes.
    f.processor.setPlan(plan, false);
    f.tick();
    // ID 4 means that algorithmDiffuse and routingCross both equal 3 under the rule that an ID is
    // the value plus one.
    EXPECT_EQ(f.find<juce::ComboBox>("engine.algorithm").getSelectedId(), 4);
    EXPECT_EQ(f.find<juce::ComboBox>("delay.routing").getSelectedId(), 4);
    EXPECT_EQ(f.undoSteps(), 0u);
}

TEST(MainPage, AKnobGestureIsOneUndoStepAndTheHistoryButtonsFollow)
{
    EditorFixture f;
    auto& undo = f.find<juce::Button>("undo");
    auto& redo = f.find<juce::Button>("redo");
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_FALSE(redo.isEnabled());

    auto& knob = f.find<juce::Slider>("feedback");
    // onDragStart and onDragEnd bracket the gesture, so both setValue calls fold into a single
    // undo step.
    knob.onDragStart();
    knob.setValue(0.5, juce::sendNotificationSync);
    knob.setValue(0.6, juce::sendNotificationSync);
    knob.onDragEnd();
    EXPECT_EQ(f.undoSteps(), 1u);
    // The history buttons are updated here by the refresh pass.
    f.tick();
    EXPECT_TRUE(undo.isEnabled());
    EXPECT_FALSE(redo.isEnabled());

    undo.onClick();
    // Undo restores 0.35, the feedback value from before the gesture; the buttons update at once,
    // without a tick.
    EXPECT_NEAR(f.processor.parameterValues[morvik::paramFeedback]->load(), 0.35f, 1.0e-6f);
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_TRUE(redo.isEnabled());
    redo.onClick();
    EXPECT_NEAR(f.processor.parameterValues[morvik::paramFeedback]->load(), 0.6f, 1.0e-6f);
}

TEST(MainPage, ClickingAMeterThreeTimesReturnsToItsFirstMode)
{
    EditorFixture f;
    auto& in = f.find<juce::Button>("meter.input");
    auto& out = f.find<juce::Button>("meter.output");
    // Each click moves a meter's mode one step through 0 → 1 → 2 → 0. Output starts at 2 and wraps
    // to 0; input goes 0 → 1 → 2 → 0 over three clicks.
    f.processor.outputMeterMode = 2;
    in.onClick();
    EXPECT_EQ(f.processor.inputMeterMode.load(), 1);
    out.onClick();
    EXPECT_EQ(f.processor.outputMeterMode.load(), 0);
    in.onClick();
    in.onClick();
    EXPECT_EQ(f.processor.inputMeterMode.load(), 0);
}

TEST(MainPage, ThrowAndPanicFireTheirTriggers)
{
    EditorFixture f;
    const int throws = f.processor.throwTriggerCount.load();
    const int panics = f.processor.panicTriggerCount.load();
    f.find<juce::Button>("throw_trigger").onClick();
    f.find<juce::Button>("panic_trigger").onClick();
    EXPECT_EQ(f.processor.throwTriggerCount.load(), throws + 1);
    EXPECT_EQ(f.processor.panicTriggerCount.load(), panics + 1);
    // Triggers are counted but are not parameter edits, so no undo step is recorded.
    EXPECT_EQ(f.undoSteps(), 0u);
}

TEST(MainPage, TheToggleButtonsAreBoundToTheirParameters)
{
    EditorFixture f;
    auto& hold = f.find<juce::Button>("hold");
    EXPECT_FALSE(hold.getToggleState());
    f.setParameter("hold", 1.0f);
    // The button follows a parameter change only after queued messages are delivered.
    pumpMessages();
    EXPECT_TRUE(hold.getToggleState());
    f.find<juce::Button>("safe").setToggleState(false, juce::sendNotificationSync);
    // A synchronous toggle change writes the parameter straight away.
    EXPECT_EQ(f.processor.parameterValues[morvik::paramSafe]->load(), 0.0f);
}

TEST(MainPage, ThePresetNameCarriesAMarkWhileTheSoundDiffersFromTheLoadedOne)
{
    EditorFixture f;
    auto& preset = f.find<juce::Button>("preset");
    EXPECT_EQ(preset.getButtonText(), "Crossroads");
    f.setParameter("mix", 0.9f);
    f.tick();
    // The " *" mark appears once mix differs from the loaded preset. Setting mix back to 0.25
    // clears it, so 0.25 is that preset's mix.
    EXPECT_EQ(preset.getButtonText(), "Crossroads *");
    f.setParameter("mix", 0.25f);
    f.tick();
    EXPECT_EQ(preset.getButtonText(), "Crossroads");
}

TEST(MainPage, AToggleClickOrABoxPickIsOneUndoStepAndAutomationRecordsNone)
{
    EditorFixture f;
    auto& hold = f.find<juce::Button>("hold");
    hold.triggerClick();
    pumpMessages();
    EXPECT_EQ(f.processor.parameterValues[morvik::paramHold]->load(), 1.0f);
    // A click on the toggle is a user edit and records one step.
    EXPECT_EQ(f.undoSteps(), 1u);

    f.setParameter("safe", 0.0f);
    pumpMessages();
    EXPECT_FALSE(f.find<juce::Button>("safe").getToggleState());
    // A host-side parameter change updates the button but adds no step.
    EXPECT_EQ(f.undoSteps(), 1u);

    auto& behavior = f.find<juce::ComboBox>("behavior");
    behavior.setSelectedId(3, juce::sendNotificationSync);
    // Selector ID 3 stores behavior value 2.
    EXPECT_EQ(f.processor.parameterValues[morvik::paramBehavior]->load(), 2.0f);
    EXPECT_EQ(f.undoSteps(), 2u);

    f.setParameter("behavior", 1.0f);
    pumpMessages();
    EXPECT_EQ(behavior.getSelectedId(), 2);
    EXPECT_EQ(f.undoSteps(), 2u);

    auto& divisions = f.find<juce::ComboBox>("time.selector");
    divisions.setSelectedId(13, juce::sendNotificationSync);
    // Selector ID 13 stores division value 12.
    EXPECT_EQ(f.processor.parameterValues[morvik::paramTimeDivision]->load(), 12.0f);
    EXPECT_EQ(f.undoSteps(), 3u);

    f.find<juce::Button>("undo").onClick();
    // Undo puts back division 10, which the selector shows as ID 11.
    EXPECT_EQ(f.processor.parameterValues[morvik::paramTimeDivision]->load(), 10.0f);
    EXPECT_EQ(divisions.getSelectedId(), 11);
    EXPECT_EQ(f.undoSteps(), 2u);
}
