/*
 * Tests the graph editor as a live component wired to a real processor, through a fixture that
 * supplies `graph`, `processor`, a `selections` list of reported (step, open-editor) pairs, and
 * helpers such as press, drag, release, key, render and pump. Build tests check layout,
 * identifiers and how painting reflects the plan. Press, drag and key tests drive gestures and
 * then read the stage fields, the plan revision and the undo step count. Together they check that
 * a drag publishes on every move but records one undo step only when it ends, and that a press or
 * drag gives up when the revision moves under it. Several expectations rely on the fixture
 * starting with step 3 selected and the default plan loaded.
 */
#include "GraphTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

// The graph as a component on a real processor: presses, drags, keys and their undo steps.
namespace
{

// Pixel length of the value axis at the fixture's graph height; every drag expectation below
// divides a pixel move by it to get a normalised change.
constexpr float axisSpan = graphHeight - 222.0f;

using GraphBuild = GraphFixture;
using GraphPress = GraphFixture;
using GraphDrag = GraphFixture;
using GraphKeys = GraphFixture;

TEST_F(GraphBuild, ChildrenCarryTheirIdentifiersTextsAndPlaces)
{
    EXPECT_EQ(graph->getComponentID(), "graph");
    EXPECT_TRUE(graph->getWantsKeyboardFocus());
    EXPECT_EQ(graph->tool, toolAll);
    EXPECT_TRUE(graph->toolTabs[toolAll].getToggleState());
    EXPECT_FALSE(graph->toolTabs[toolTime].getToggleState());
    // Bounds are fixed pixel positions at the fixture's graph size, so a layout change must update
    // these figures.
    EXPECT_EQ(graph->toolTabs[toolAll].getBounds(), juce::Rectangle<int>(160, 16, 44, 26));
    EXPECT_EQ(graph->toolTabs[toolDuck].getBounds(), juce::Rectangle<int>(581, 16, 51, 26));
    EXPECT_EQ(graph->toolTabs[toolFeedback].getButtonText(), "FEEDBACK");
    EXPECT_EQ(graph->toolTabs[toolFeedback].getComponentID(), "ribbon.tool.1");
    // Ribbon buttons sit 43 px apart from x 109, so button 7 starts at 109 + 301 = 410.
    EXPECT_EQ(graph->ribbon[7].getBounds(), juce::Rectangle<int>(109 + 43 * 7, 243, 39, 21));
    EXPECT_EQ(graph->ribbon[0].getComponentID(), "ribbon.step.0");
    EXPECT_EQ(graph->hits[4].getComponentID(), "graph.repeat.4");
    EXPECT_EQ(graph->moreButton.getComponentID(), "repeat.action.more");
    EXPECT_EQ(graph->moreButton.getBounds(), juce::Rectangle<int>(780, 243, 30, 21));
    EXPECT_EQ(graph->editButton.getBounds(), juce::Rectangle<int>(538, 243, 52, 21));
    EXPECT_FALSE(graph->pasteButton.isEnabled());
    EXPECT_FALSE(graph->valueEditor.isVisible());
    EXPECT_FALSE(graph->valueLabel.isVisible());
    EXPECT_EQ(graph->valueEditor.getComponentID(), "repeat.value");
}

// With count 3, painting pulls a selection of 5 back to the last active step, 2. The output mute
// of step 1 shows as " M" and the mute flag of step 2 as " D", per the tooltips.
TEST_F(GraphBuild, PaintClampsTheSelectionAndShowsOnlyActiveSteps)
{
    auto plan = planOf(*processor);
    plan.count = 3;
    plan.stages[1].outputMuted = true;
    plan.stages[2].mute = true;
    processor->setPlan(plan, false);
    graph->selected = 5;
    render();
    EXPECT_EQ(graph->selected, 2);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(graph->ribbon[static_cast<std::size_t>(i)].isVisible(), i < 3) << i;
        EXPECT_EQ(graph->hits[static_cast<std::size_t>(i)].isVisible(), i < 3) << i;
    }
    EXPECT_TRUE(graph->ribbon[2].getToggleState());
    EXPECT_EQ(graph->ribbon[0].getButtonText(), "01");
    EXPECT_EQ(graph->ribbon[1].getButtonText(), "02 M");
    EXPECT_EQ(graph->ribbon[2].getButtonText(), "03 D");
    EXPECT_EQ(graph->ribbon[1].getTooltip(), "Select step 02 (muted)");
    EXPECT_EQ(graph->ribbon[2].getTooltip(), "Select step 03 (legacy dip)");
    EXPECT_TRUE(
        graph->hits[2].getTooltip().endsWith(" / DIP. Double-click to type the local value."));
    // Repeat 1 of the default plan falls at one 375 ms delay, with the REPLY action.
    EXPECT_TRUE(graph->hits[0].getTooltip().startsWith("Repeat 1 / 375.0 ms / REPLY"));
    EXPECT_EQ(graph->muteButton.getButtonText(), "MUTE");
    // The mute button follows the selected step's outputMuted, so it reads MUTED once the muted
    // step 1 is selected.
    graph->selected = 1;
    render();
    EXPECT_EQ(graph->muteButton.getButtonText(), "MUTED");
    EXPECT_TRUE(graph->muteButton.getToggleState());
}

TEST_F(GraphBuild, HitTargetsAreCentredOnThePaintedPoints)
{
    for (int i = 0; i < 8; ++i)
    {
        const auto p = point(i);
        const auto bounds = graph->hits[static_cast<std::size_t>(i)].getBounds();
        // Each target is a 32 px square around the rounded point; for example, a point at (100.4,
        // 150.6) gives a rectangle from (84, 135).
        EXPECT_EQ(bounds, juce::Rectangle<int>(static_cast<int>(std::nearbyint(p.x)) - 16,
                                               static_cast<int>(std::nearbyint(p.y)) - 16, 32, 32));
        // Default plan, ALL: the time of repeat i and a centred pan.
        EXPECT_NEAR(p.x, timeToX((i + 1) * 375.0, graphWidth), 1e-3);
        EXPECT_NEAR(p.y, valueToY(0.0f, graphHeight), 1e-3);
    }
}

TEST_F(GraphBuild, DetailToolsPlaceThePointsAtTheStageValue)
{
    morvik::Stage stage;
    stage.levelDb = -9.0f;
    editStage(0, stage);
    graph->toolTabs[toolFeedback].onClick();
    render();
    // -9 dB is the midpoint of the feedback range -24..6, so it lands on the axis centre, as value
    // 0 does.
    EXPECT_FLOAT_EQ(point(0).y, valueToY(0.0f, graphHeight));
    EXPECT_FLOAT_EQ(point(1).y, valueToY(0.6f, graphHeight)); // 0 dB of -24..6
}

TEST_F(GraphBuild, TheSelectedTargetLiesOnTopWhereTargetsOverlap)
{
    // A 1 ms free delay packs the late repeats within a few pixels of each other.
    setParameter(*processor, "sync", 0.0f);
    setParameter(*processor, "time_free_ms", 1.0f);
    // Hit targets overlap here, so the order in which they stack decides which one takes a press.
    graph->selected = 6;
    render();
    const auto between = (point(6) + point(7)) / 2.0f;
    ASSERT_LT(point(6).getDistanceFrom(point(7)), 16.0f);
    // With step 6 selected, the midpoint between the targets of 6 and 7 resolves to step 6's
    // target.
    EXPECT_EQ(graph->getComponentAt(between), &graph->hits[6]);
    graph->selected = 0;
    render();
    EXPECT_EQ(graph->getComponentAt(between), &graph->hits[7]); // else the highest step
}

TEST_F(GraphPress, APressNearAPointSelectsItAndTakesNoUndoStep)
{
    // 12 px below the point is inside the 17 px pick radius. Releasing without moving reports the
    // selection once with no editor request and leaves no drag behind.
    press(point(5) + juce::Point<float>(0.0f, 12.0f));
    release(point(5));
    EXPECT_EQ(graph->selected, 5);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0], std::make_pair(5, false));
    EXPECT_EQ(undoSteps(*processor), 0u);
    EXPECT_EQ(graph->dragIndex, -1);
}

TEST_F(GraphPress, PressesAwayFromPointsOrOutsideThePlotDoNothing)
{
    // Exactly 17 px away is outside the pick radius, so this press selects nothing.
    press(point(2) + juce::Point<float>(0.0f, 17.0f));
    graph->points[1] = {22.0f, 150.0f}; // seeded: no painted point lies this far left
    press({18.0f, 150.0f});             // 9 px left of the plot
    EXPECT_TRUE(selections.empty());
    // The selection stays at the fixture's starting step 3.
    EXPECT_EQ(graph->selected, 3);
    press({19.0f, 150.0f}); // 8 px left of it
    // x 19 is the first column inside the hit area, and the seeded point 1 lies 3 px away.
    EXPECT_EQ(graph->selected, 1);
}

TEST_F(GraphPress, APressOnATargetTakesItsStepOverANearerPoint)
{
    // Step 0 now lies exactly where step 6 lies, so distance alone cannot separate them.
    graph->points[0] = point(6); // step 0 right under the pointer
    pressTarget(6, point(6) + juce::Point<float>(3.0f, 0.0f));
    EXPECT_EQ(graph->selected, 6);
    // A press on a target also starts a drag of that step.
    EXPECT_EQ(graph->dragIndex, 6);
}

TEST_F(GraphPress, APressWhileAnotherThreadPublishesIsIgnored)
{
    // The press reads the revision, then waits for the lock that a publisher holds; the
    // publish lands meanwhile. The graph is used by one thread at a time throughout.
    std::unique_lock<std::mutex> lock(processor->soundLock);
    // The press runs on its own thread and blocks on soundLock, which this test holds.
    std::thread presser([this] { press(point(4)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Bumping the revision while the press waits makes the revision it read stale, so on waking it
    // must discard the press.
    processor->planRevision.fetch_add(1);
    processor->planRevision.fetch_add(1);
    lock.unlock();
    presser.join();
    // A discarded press changes nothing: the selection stays at 3, nothing is reported and no drag
    // starts.
    EXPECT_EQ(graph->selected, 3);
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(graph->dragIndex, -1);
    press(point(4)); // the next press reads a steady plan
    EXPECT_EQ(graph->selected, 4);
}

// A plan whose stage 2 has every field away from its default.
morvik::Plan editedPlan()
{
    auto plan = morvik::processorDefaultPlan();
    auto& s = plan.stages[2];
    s.levelDb = -12.0f;
    s.pan = -0.5f;
    s.toneOffset = 0.2f;
    s.intensity = 0.8f;
    s.actionBlend = 0.4f;
    s.duckSensitivity = 0.5f;
    s.offset = 0.3f;
    s.legacyEchoStrength = true;
    return plan;
}

// For every tool, with and without Shift, on the default plan and on editedPlan: dragging step 2
// up 20 px must move the tool's field by its range times 20 / axisSpan. Shift makes the move ten
// times finer, ALL also divides by panScale, and the result is clamped to the tool's limits.
TEST_F(GraphDrag, VerticalDragsMoveTheToolsFieldOnDefaultAndEditedPlans)
{
    const float panScale = 0.28f * 0.3f; // EVOLVE x SPACE at their defaults
    for (const bool edited : {false, true})
        for (int tool = 0; tool < 8; ++tool)
            for (const int mods : {0, static_cast<int>(juce::ModifierKeys::shiftModifier)})
            {
                const auto plan = edited ? editedPlan() : morvik::processorDefaultPlan();
                setPlan(plan);
                graph->toolTabs[static_cast<std::size_t>(tool)].onClick();
                render();
                dragStep(2, {0.0f, -20.0f}, mods);
                // pointerTool maps a tab to the field it edits; ALL maps to the pan field.
                const int field = pointerTool(tool);
                const auto& before = plan.stages[2];
                const float f = mods != 0 ? 0.1f : 1.0f;
                const float c = tool == toolAll ? panScale : 1.0f;
                // For FEEDBACK on the default plan, for instance: 0 dB + 30 dB × 20 / axisSpan, or
                // a tenth of that move with Shift.
                const float expected = std::clamp(toolFieldValue(before, field) +
                                                      toolRange(field) * 20.0f * f / (c * axisSpan),
                                                  toolMinimum(field), toolMaximum(field));
                const auto after = stageOf(*processor, 2);
                EXPECT_NEAR(toolFieldValue(after, field), expected, 1e-4)
                    << "tool " << tool << (edited ? " edited" : " default") << " mods " << mods;
                // Only the time field may change the offset; a vertical drag with any other tool
                // leaves it alone.
                if (field != toolTime)
                {
                    EXPECT_FLOAT_EQ(after.offset, before.offset) << "tool " << tool;
                }
                // Editing the EVOLVE field clears legacyEchoStrength; every other field keeps it
                // as it was.
                EXPECT_EQ(after.legacyEchoStrength,
                          before.legacyEchoStrength && field != toolEvolve);
            }
}

TEST_F(GraphDrag, FeedbackDragFigures)
{
    graph->toolTabs[toolFeedback].onClick();
    render();
    dragStep(0, {0.0f, -20.0f});
    // Level spans 30 dB (-24..6), so 20 px up from 0 dB gives 30 × 20 / axisSpan dB.
    EXPECT_NEAR(stageOf(*processor, 0).levelDb, 30.0f * 20.0f / axisSpan, 1e-4);
    // Shift from the start: a 100 px drag acts as 10 px would.
    dragStep(1, {0.0f, 100.0f}, juce::ModifierKeys::shiftModifier);
    // The downward 10 px equivalent gives a negative change of the same law.
    EXPECT_NEAR(stageOf(*processor, 1).levelDb, -30.0f * 10.0f / axisSpan, 1e-4);
}

TEST_F(GraphDrag, HorizontalDragPutsThePointUnderThePointer)
{
    for (const bool groove : {false, true})
    {
        setPlan(editedPlan());
        setParameter(*processor, "behavior", groove ? 1.0f : 0.0f);
        setParameter(*processor, "swing", groove ? 0.6f : 0.0f);
        setParameter(*processor, "evolve", 0.7f);
        for (const int step : {2, 3})
        {
            render();
            const auto from = point(step);
            press(from);
            // The first move, about 5.1 px, leaves the 4 px dead zone and settles the horizontal
            // axis, since dx far exceeds dy.
            drag(from + juce::Point<float>(5.0f, 1.0f));
            drag(from + juce::Point<float>(8.0f, 2.0f));
            release(from + juce::Point<float>(8.0f, 2.0f));
            render();
            // The groove, swing and EVOLVE settings make timing nonlinear, yet the point must
            // still end 8 px right of where it started.
            const float offset = stageOf(*processor, step).offset;
            ASSERT_GT(offset, 0.3f); // moved right, short of the limit
            ASSERT_LT(offset, 1.0f);
            EXPECT_NEAR(point(step).x, from.x + 8.0f, 0.01f) << "step " << step;
            EXPECT_NEAR(point(step).y, from.y, 1e-4); // the pan stays: a horizontal drag
        }
    }
}

TEST_F(GraphDrag, WithoutEvolveTheOffsetMovesLinearlyAcrossThePlot)
{
    setParameter(*processor, "evolve", 0.0f);
    render();
    // With no EVOLVE scaling, graphWidth - 54 px spans the whole offset range 0..1, so this drag
    // from 0 reaches exactly 1.
    dragStep(1, {static_cast<float>(graphWidth - 54), 0.0f});
    EXPECT_FLOAT_EQ(stageOf(*processor, 1).offset, 1.0f);
}

TEST_F(GraphDrag, AltAddsMovementToBothAxes)
{
    graph->toolTabs[toolMix].onClick();
    render();
    setParameter(*processor, "evolve", 0.0f); // linear timing keeps the figures plain
    // Equal dx and dy choose the vertical axis, so only the MIX field moves.
    dragStep(2, {20.0f, 20.0f});
    EXPECT_FLOAT_EQ(stageOf(*processor, 2).offset, 0.0f);
    // actionBlend falls from 1 by 20 / axisSpan, since the MIX range is 1.
    EXPECT_NEAR(stageOf(*processor, 2).actionBlend, 1.0f - 20.0f / axisSpan, 1e-5);
    dragStep(3, {20.0f, 20.0f}, juce::ModifierKeys::altModifier);
    // Alt keeps the horizontal movement too, and it adds 20 / (graphWidth - 54) to the offset.
    EXPECT_NEAR(stageOf(*processor, 3).offset, 20.0f / (graphWidth - 54), 1e-5);
    EXPECT_NEAR(stageOf(*processor, 3).actionBlend, 1.0f - 20.0f / axisSpan, 1e-5);
}

TEST_F(GraphDrag, AMoveInsideTheDeadZoneChangesNothing)
{
    const auto before = planOf(*processor);
    const auto revision = processor->planRevision.load();
    // The move is about 3.9 px, just short of the 4 px dead zone, so it must not publish, bump the
    // revision or record an undo step.
    dragStep(2, {3.0f, 2.5f}); // 3.9 px
    EXPECT_EQ(planOf(*processor), before);
    EXPECT_EQ(processor->planRevision.load(), revision);
    EXPECT_EQ(undoSteps(*processor), 0u);
}

TEST_F(GraphDrag, ACompletedDragIsOneUndoStep)
{
    const auto from = point(2);
    press(from);
    for (int k = 1; k <= 6; ++k)
        drag(from + juce::Point<float>(0.0f, -5.0f * k));
    // While the drag lasts the edit stays open with no undo step recorded; release closes it as
    // one step.
    EXPECT_TRUE(graph->editing);
    EXPECT_EQ(undoSteps(*processor), 0u);
    release(from);
    EXPECT_EQ(undoSteps(*processor), 1u);
    EXPECT_GT(stageOf(*processor, 2).pan, 0.0f);
    // Stepping back in history restores stage 2 to its default, so the whole drag undoes at once.
    processor->navigateHistory(false);
    EXPECT_EQ(stageOf(*processor, 2), morvik::Stage{});
}

TEST_F(GraphDrag, EachMovePublishesAndNotifies)
{
    const auto from = point(2);
    const auto revision = processor->planRevision.load();
    press(from);
    drag(from + juce::Point<float>(0.0f, -10.0f));
    drag(from + juce::Point<float>(0.0f, -20.0f));
    // Each published move advances the revision by two here. dragRevision follows the revision the
    // drag itself produced, which lets it tell its own publishes from foreign ones.
    EXPECT_EQ(processor->planRevision.load(), revision + 4);
    EXPECT_EQ(graph->dragRevision, revision + 4);
    ASSERT_EQ(selections.size(), 3u); // the press, then two moves
    EXPECT_EQ(selections[2], std::make_pair(2, false));
    release(from);
}

TEST_F(GraphDrag, APlanPublishedByAnotherThreadEndsTheDragWithoutWriting)
{
    const auto from = point(2);
    press(from);
    drag(from + juce::Point<float>(0.0f, -10.0f));
    const float dragged = stageOf(*processor, 2).pan;
    auto other = planOf(*processor);
    other.stages[2].pan = -0.75f;
    other.stages[5].levelDb = -3.0f;
    // A foreign publish from another thread makes the next move end the drag instead of writing.
    std::thread([&] { processor->setPlan(other, false); }).join();
    drag(from + juce::Point<float>(0.0f, -30.0f));
    EXPECT_EQ(graph->dragIndex, -1);
    EXPECT_FALSE(graph->editing);
    // The plan stays the foreign one after sanitising. The edit closes with what the drag had
    // published as one undo step.
    EXPECT_EQ(planOf(*processor), morvik::sanitisePlan(other));
    EXPECT_NE(dragged, -0.75f);
    EXPECT_EQ(undoSteps(*processor), 1u); // the edit closed with what it published
    // With the drag ended, later moves write nothing.
    drag(from + juce::Point<float>(0.0f, -40.0f));
    EXPECT_EQ(planOf(*processor), morvik::sanitisePlan(other));
}

TEST_F(GraphDrag, AShorterPlanEndsTheDragOfAStepItNoLongerHas)
{
    const auto from = point(5);
    press(from);
    auto shorter = planOf(*processor);
    shorter.count = 4;
    processor->setPlan(shorter, false);
    graph->dragRevision = processor->planRevision.load(); // even a current revision
    // Step 5 is beyond the new count of 4, so the move ends the drag and leaves the stage at its
    // default.
    drag(from + juce::Point<float>(0.0f, -30.0f));
    EXPECT_EQ(graph->dragIndex, -1);
    EXPECT_EQ(stageOf(*processor, 5), morvik::Stage{});
}

TEST_F(GraphDrag, EscapeRestoresTheStageOfThePress)
{
    setPlan(editedPlan());
    const auto from = point(2);
    press(from);
    drag(from + juce::Point<float>(0.0f, -40.0f));
    EXPECT_NE(stageOf(*processor, 2), editedPlan().stages[2]);
    // Escape during a drag puts back the stage captured at the press, records no undo step and is
    // consumed.
    EXPECT_TRUE(key(juce::KeyPress::escapeKey));
    EXPECT_EQ(stageOf(*processor, 2), editedPlan().stages[2]);
    EXPECT_EQ(graph->dragIndex, -1);
    EXPECT_EQ(undoSteps(*processor), 0u);
    EXPECT_FALSE(key(juce::KeyPress::escapeKey)); // no drag: not the graph's key
}

TEST_F(GraphDrag, TheSecondPressOfADoubleClickSetsUpNoDrag)
{
    // The third argument is the click count; the second press of a double click selects the step
    // but starts no drag.
    press(point(2), 0, 2);
    EXPECT_EQ(graph->selected, 2);
    EXPECT_EQ(graph->dragIndex, -1);
}

TEST_F(GraphDrag, FocusLossAndToolTabsEndTheDrag)
{
    const auto from = point(2);
    press(from);
    drag(from + juce::Point<float>(0.0f, -10.0f));
    // Losing focus mid-drag ends it and commits what it published as one undo step.
    graph->focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(graph->dragIndex, -1);
    EXPECT_EQ(undoSteps(*processor), 1u);
    render();
    press(point(2));
    drag(point(2) + juce::Point<float>(0.0f, 20.0f));
    // Switching tool mid-drag also ends and commits the drag, then selects the new tab.
    graph->toolTabs[toolTone].onClick();
    EXPECT_EQ(graph->dragIndex, -1);
    EXPECT_EQ(graph->tool, toolTone);
    EXPECT_TRUE(graph->toolTabs[toolTone].getToggleState());
    EXPECT_FALSE(graph->toolTabs[toolAll].getToggleState());
    EXPECT_EQ(undoSteps(*processor), 2u);
}

TEST_F(GraphDrag, DestroyingTheGraphMidDragClosesTheEditAsOneStep)
{
    const auto from = point(2);
    press(from);
    drag(from + juce::Point<float>(0.0f, -10.0f));
    // Destroying the graph mid-drag closes the processor's pending edit as one undo step.
    graph.reset();
    EXPECT_EQ(undoSteps(*processor), 1u);
    EXPECT_FALSE(processor->editPending);
}

TEST_F(GraphDrag, ToolTabsWorkThroughTheirAsynchronousClick)
{
    // triggerClick delivers the click asynchronously; pump lets it run before the tool is checked.
    graph->toolTabs[toolDuck].triggerClick();
    pump();
    EXPECT_EQ(graph->tool, toolDuck);
}

TEST_F(GraphKeys, ReturnOpensTheEditorWithoutModifiersOnly)
{
    // Plain Return reports the selected step 3 with a request to open the editor.
    EXPECT_TRUE(key(juce::KeyPress::returnKey));
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0], std::make_pair(3, true));
    // Return with Shift, or any other key such as 'x', is not consumed and reports nothing.
    EXPECT_FALSE(key(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE(key('x', 0, 'x'));
    EXPECT_EQ(selections.size(), 1u);
}

TEST_F(GraphKeys, ArrowsStepThroughTheActiveSteps)
{
    auto plan = planOf(*processor);
    plan.count = 5;
    setPlan(plan);
    graph->selected = 0;
    // Left at step 0 stays at 0, yet it is consumed and still reports the selection.
    EXPECT_TRUE(key(juce::KeyPress::leftKey));
    EXPECT_EQ(graph->selected, 0);
    EXPECT_EQ(selections.back(), std::make_pair(0, false));
    // Seven presses from 0 stop at 4, the last active step of a 5-step plan.
    for (int k = 0; k < 7; ++k)
        EXPECT_TRUE(key(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(graph->selected, 4);
    EXPECT_EQ(undoSteps(*processor), 0u);
}

TEST_F(GraphKeys, UpAndDownNudgeTheFieldOneUndoStepPerKey)
{
    graph->toolTabs[toolFeedback].onClick();
    // The keyboard step is a hundredth of the tool's range and a tenth of that with Shift: +0.3
    // dB, then -0.03 dB, giving 0.27 dB.
    EXPECT_TRUE(key(juce::KeyPress::upKey));
    EXPECT_NEAR(stageOf(*processor, 3).levelDb, 0.3f, 1e-6);
    EXPECT_TRUE(key(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR(stageOf(*processor, 3).levelDb, 0.27f, 1e-6);
    EXPECT_EQ(undoSteps(*processor), 2u);
    // At the maximum the key is still used and the value stays.
    morvik::Stage top;
    top.levelDb = 6.0f;
    editStage(3, top);
    // At the 6 dB maximum the key is consumed, but the value does not change and no undo step is
    // recorded.
    EXPECT_TRUE(key(juce::KeyPress::upKey));
    EXPECT_FLOAT_EQ(stageOf(*processor, 3).levelDb, 6.0f);
    EXPECT_EQ(undoSteps(*processor), 2u); // nothing changed, nothing recorded
    // ALL nudges the pan; EVOLVE drops the old echo rule.
    graph->toolTabs[toolAll].onClick();
    EXPECT_TRUE(key(juce::KeyPress::downKey));
    // The pan range is 2, so one key moves it by 0.02.
    EXPECT_NEAR(stageOf(*processor, 3).pan, -0.02f, 1e-6);
    morvik::Stage legacy;
    legacy.legacyEchoStrength = true;
    editStage(3, legacy);
    graph->toolTabs[toolEvolve].onClick();
    EXPECT_TRUE(key(juce::KeyPress::upKey));
    // Intensity moves from its default 0.5 by 0.01, and editing it clears legacyEchoStrength.
    EXPECT_NEAR(stageOf(*processor, 3).intensity, 0.51f, 1e-6);
    EXPECT_FALSE(stageOf(*processor, 3).legacyEchoStrength);
}

TEST_F(GraphKeys, MTogglesTheOutputMuteAndTwiceGivesItBack)
{
    // Both 'M' and 'm' toggle outputMuted, one undo step each; with Ctrl the key is not consumed.
    EXPECT_TRUE(key('M', 0, 'm'));
    EXPECT_TRUE(stageOf(*processor, 3).outputMuted);
    EXPECT_TRUE(key('m', 0, 'm'));
    EXPECT_FALSE(stageOf(*processor, 3).outputMuted);
    EXPECT_EQ(undoSteps(*processor), 2u);
    EXPECT_FALSE(key('M', juce::ModifierKeys::ctrlModifier, 'm'));
}

TEST_F(GraphKeys, StepButtonsActivateOnPlainReturnAndClickWithShiftReturn)
{
    auto& button = graph->ribbon[5];
    // Return on a ribbon button reports at once with a request to open the editor.
    EXPECT_TRUE(button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(selections.back(), std::make_pair(5, true));
    // Shift+Return clicks the button asynchronously, which selects without opening once pumped.
    EXPECT_TRUE(button.keyPressed(
        juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    pump();
    EXPECT_EQ(selections.back(), std::make_pair(5, false));
    // Activating a hit target both selects its step and asks for the editor.
    graph->hits[1].onActivate();
    EXPECT_EQ(selections.back(), std::make_pair(1, true));
    EXPECT_EQ(graph->selected, 1);
    RepeatHit bare;
    // A RepeatHit with no callbacks still consumes Return.
    EXPECT_TRUE(bare.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
}
} // namespace
