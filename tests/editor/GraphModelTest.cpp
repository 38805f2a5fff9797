/*
 * Tests the graph's pure functions, with no component, at a fixed 828 × 330 size. Covered are the
 * logarithmic time axis and its inverse, the value axis, tool normalisation, the hit area and step
 * picking, the drag laws, clamped storing, typed-value parsing and display, guide labels, tail
 * counts and readout texts. The drag-law cases build a DragCapture for the press and pass it to
 * draggedStage with a pixel movement, tracing how each tool turns pixels into a field value.
 */
#include "editor/graph/GraphDrag.h"
#include "editor/graph/GraphDrawing.h"
#include "editor/graph/GraphGeometry.h"
#include "editor/graph/GraphTools.h"
#include "editor/graph/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

// The graph's pure rules: axes, hit picking, drag laws and typed text.
namespace
{

constexpr float graphW = 828.0f;
constexpr float graphH = 330.0f;
// 330 - 222 = 108 px, the value-axis length used by every vertical-drag case.
const float span = graphH - 222.0f; // the value axis at the main page's size

TEST(GraphAxes, TimeAxisMapsTheLogOfTheTimeAcrossThePlot)
{
    struct Case
    {
        double ms;
        float x;
    };
    // Plot runs from x 37 over graphW - 80 px, so right = 785.
    const float right = 37.0f + (graphW - 80.0f);
    // Times map by log1p(ms) over log1p(160000). Values at or below 0 clamp left and values from
    // 160000 up clamp right. ms = expm1(log1p(160000) / 2), about 399, sits at the midpoint, x
    // 411.
    for (const auto& c :
         {Case{0.0, 37.0f}, Case{-50.0, 37.0f}, Case{160000.0, right}, Case{1e9, right},
          Case{std::expm1(std::log1p(160000.0) / 2.0), 37.0f + (graphW - 80.0f) / 2}})
        EXPECT_NEAR(timeToX(c.ms, graphW), c.x, 1e-3) << c.ms;
}

TEST(GraphAxes, InverseTimeAxisUndoesTheTimeAxisAndClampsOutside)
{
    for (const double ms : {0.0, 1.0, 10.0, 375.0, 4000.0, 99999.0, 160000.0})
        EXPECT_NEAR(xToTime(timeToX(ms, graphW), graphW), ms, ms * 1e-5 + 1e-4) << ms;
    EXPECT_EQ(xToTime(0.0, graphW), 0.0);
    EXPECT_NEAR(xToTime(2000.0, graphW), 160000.0, 1e-6);
    // Width 60 leaves no room for the 80 px margins, so every x maps to 0.
    EXPECT_EQ(xToTime(100.0, 60.0f), 0.0); // too narrow for an axis
}

TEST(GraphAxes, ValueAxisPutsOneAtTheTopAndSpansAtLeastOnePixel)
{
    // Value 1 sits at y 83 and -1 at 83 + span.
    EXPECT_FLOAT_EQ(valueToY(1.0f, graphH), 83.0f);
    EXPECT_FLOAT_EQ(valueToY(-1.0f, graphH), 83.0f + span);
    EXPECT_FLOAT_EQ(valueToY(0.0f, graphH), 83.0f + span / 2);
    // At height 200 the span would be negative, so it is held at 1 px and -1 lands at 84.
    EXPECT_FLOAT_EQ(valueToY(-1.0f, 200.0f), 84.0f);
}

TEST(GraphAxes, ToolValuesNormaliseOverTheToolsLimits)
{
    morvik::Stage stage;
    stage.levelDb = -9.0f;
    stage.duckSensitivity = 2.0f;
    stage.offset = 3.0f; // beyond the limit: clamped first
    // Values normalise to -1..1 over each tool's limits. -9 dB is the feedback midpoint, so 0.
    // Duck sensitivity 2 is its maximum, so 1. The offset of 3 clamps to 1, giving 1. The default
    // intensity 0.5 gives 0.
    EXPECT_FLOAT_EQ(normalisedToolValue(stage, toolFeedback), 0.0f);
    EXPECT_FLOAT_EQ(normalisedToolValue(stage, toolDuck), 1.0f);
    EXPECT_FLOAT_EQ(normalisedToolValue(stage, toolTime), 1.0f);
    EXPECT_FLOAT_EQ(normalisedToolValue(stage, toolEvolve), 0.0f);
}

TEST(GraphHitTest, PressesCountOnlyInsideThePlotGrownByEightPixels)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    // The area runs x from 19 inclusive to graphW - 19 exclusive and y from 53 inclusive to graphH
    // - 85 exclusive.
    for (const auto& c :
         {Case{19.0f, 100.0f, true}, Case{18.0f, 100.0f, false}, Case{18.99f, 100.0f, false},
          Case{graphW - 19.01f, 100.0f, true}, Case{graphW - 19.0f, 100.0f, false},
          Case{100.0f, 53.0f, true}, Case{100.0f, 52.9f, false},
          Case{100.0f, graphH - 85.01f, true}, Case{100.0f, graphH - 85.0f, false}})
        EXPECT_EQ(insideHitArea({c.x, c.y}, graphW, graphH), c.inside) << c.x << ", " << c.y;
    // A 30 px wide graph has no plot, so nothing is inside.
    EXPECT_FALSE(insideHitArea({20.0f, 60.0f}, 30.0f, 100.0f)); // a graph with no plot
}

TEST(GraphHitTest, PicksTheNearestPointWithinSeventeenPixelsAndTheTargetFirst)
{
    std::array<juce::Point<float>, 8> points{};
    points[0] = {100.0f, 100.0f};
    points[1] = {110.0f, 100.0f};
    points[2] = {200.0f, 100.0f};
    points[3] = {105.0f, 100.0f}; // beyond the count in most cases
    struct Case
    {
        juce::Point<float> at;
        int count;
        int target;
        int expected;
    };
    for (const auto& c : {
             // A point counts only when it lies strictly closer than 17 px. A pressed target
             // inside the count wins regardless of distance, and steps at or beyond the count are
             // skipped.
             Case{{105.0f, 100.0f}, 3, -1, 0},  // equal distances keep the lower step
             Case{{109.0f, 100.0f}, 3, -1, 1},  // nearest
             Case{{200.0f, 116.9f}, 3, -1, 2},  // just inside
             Case{{200.0f, 117.0f}, 3, -1, -1}, // 17 px is too far
             Case{{100.0f, 100.0f}, 3, 2, 2},   // the pressed target wins over a nearer point
             Case{{105.0f, 100.0f}, 4, -1, 3},  // an active step at distance 0
             Case{{105.0f, 100.0f}, 3, 5, 0},   // a target beyond the count is not taken
             Case{{200.0f, 100.0f}, 2, -1, -1}, // inactive steps are never consulted
         })
        EXPECT_EQ(pickStep(points, c.count, c.at, c.target), c.expected)
            << c.at.x << ", " << c.at.y << " count " << c.count;
}

TEST(GraphDragLaws, DeadZoneAndAxisDecision)
{
    const juce::Point<float> origin{100.0f, 100.0f};
    // The dead zone is left once the distance reaches 4 px; 3.9 px stays inside it.
    EXPECT_FALSE(leftDeadZone(origin + juce::Point<float>(3.9f, 0.0f), origin));
    EXPECT_TRUE(leftDeadZone(origin + juce::Point<float>(0.0f, 4.0f), origin));
    struct Case
    {
        float dx, dy;
        int axis;
    };
    // A sideways move of 14 px is horizontal up to 9 px of vertical movement and vertical from 10
    // px on, whatever the sign of dx.
    for (const auto& c :
         {Case{14, 9, axisHorizontal}, Case{14, 11, axisVertical}, Case{-14, 9, axisHorizontal},
          Case{0, 5, axisVertical}, Case{14, 10, axisVertical}})
        EXPECT_EQ(chooseAxis(origin + juce::Point<float>(c.dx, c.dy), origin), c.axis)
            << c.dx << ", " << c.dy;
}

TEST(GraphDragLaws, MovementAccumulatesOnTheChosenAxisFineWithShiftBothWithAlt)
{
    struct Case
    {
        int axis;
        bool fine, both;
        juce::Point<float> expected;
    };
    const juce::Point<float> move{10.0f, -20.0f};
    // Fine scales the movement by 0.1. Both keeps both axes, and otherwise only the chosen axis
    // accumulates.
    for (const auto& c : {Case{axisHorizontal, false, false, {10.0f, 0.0f}},
                          Case{axisVertical, false, false, {0.0f, -20.0f}},
                          Case{axisVertical, true, false, {0.0f, -2.0f}},
                          Case{axisHorizontal, false, true, {10.0f, -20.0f}},
                          Case{axisVertical, true, true, {1.0f, -2.0f}}})
    {
        const auto total = accumulateDrag({}, move, c.axis, c.fine, c.both);
        EXPECT_FLOAT_EQ(total.x, c.expected.x);
        EXPECT_FLOAT_EQ(total.y, c.expected.y);
    }
}

TEST(GraphDragLaws, VerticalDragMovesTheToolsFieldByItsRangePerAxisSpan)
{
    struct Case
    {
        int tool;
        float dy;     // pixels, down positive
        float before; // the field at the press
        float after;
    };
    DragCapture capture; // no pan division
    for (const auto& c : {
             // The field moves by range × (-dy) / span. For FEEDBACK, a tenth of the span gives 3
             // dB, and a whole span gives 30 dB, clamped to 6. For SPACE, half a span down moves
             // 0.5 to -0.5 over a range of 2. For ALL, an eighth of the span gives 2 / 8 = 0.25.
             Case{toolFeedback, -span / 10, 0.0f, 3.0f},
             Case{toolFeedback, -span, 0.0f, 6.0f}, // clamped at the top
             Case{toolFeedback, span, -20.0f, -24.0f}, Case{toolTone, -span / 4, 0.0f, 0.5f},
             Case{toolSpace, span / 2, 0.5f, -0.5f}, Case{toolEvolve, -span / 10, 0.5f, 0.6f},
             Case{toolMix, span / 5, 1.0f, 0.8f}, Case{toolDuck, -span / 4, 1.0f, 1.5f},
             Case{toolTime, -span / 4, 0.0f, 0.25f},
             Case{toolAll, -span / 8, 0.0f, 0.25f}, // ALL edits the pan, over SPACE's range
         })
    {
        morvik::Stage start;
        storeToolValue(start, pointerTool(c.tool), c.before);
        const auto s = draggedStage(start, 1, c.tool, {0.0f, c.dy}, capture, graphW, graphH);
        EXPECT_NEAR(toolFieldValue(s, pointerTool(c.tool)), c.after, 1e-5) << "tool " << c.tool;
    }
}

TEST(GraphDragLaws, AllDividesThePanMoveByEvolveTimesSpace)
{
    DragCapture capture;
    capture.panScale = 0.25f;
    morvik::Stage start;
    auto s = draggedStage(start, 0, toolAll, {0.0f, -span / 8}, capture, graphW, graphH);
    // The pan change of 0.25 divided by panScale 0.25 gives 1.
    EXPECT_FLOAT_EQ(s.pan, 1.0f);
    capture.panScale = 0.00005f; // too small to divide by
    s = draggedStage(start, 0, toolAll, {0.0f, -span / 8}, capture, graphW, graphH);
    // A panScale this small is not divided by, so the plain 0.25 applies.
    EXPECT_FLOAT_EQ(s.pan, 0.25f);
    capture.panScale = 0.25f; // a detail tool ignores it
    s = draggedStage(start, 0, toolSpace, {0.0f, -span / 8}, capture, graphW, graphH);
    EXPECT_FLOAT_EQ(s.pan, 0.25f);
}

TEST(GraphDragLaws, EditedStrengthLeavesTheOldEchoRule)
{
    morvik::Stage start;
    start.legacyEchoStrength = true;
    // Editing intensity through EVOLVE clears the legacy rule; a MIX edit keeps it.
    const auto s = draggedStage(start, 0, toolEvolve, {0.0f, -1.0f}, {}, graphW, graphH);
    EXPECT_FALSE(s.legacyEchoStrength);
    EXPECT_TRUE(
        draggedStage(start, 0, toolMix, {0.0f, -1.0f}, {}, graphW, graphH).legacyEchoStrength);
}

TEST(GraphDragLaws, TimingDragPutsThePointUnderThePointer)
{
    // Step 2 of a plan at 375 ms, EVOLVE 1 and intensity 0.5, with and without a swing.
    for (const float swing : {0.0f, 0.07f})
    {
        DragCapture capture;
        capture.delayMs = 375.0f;
        // timingScale here is 2 × EVOLVE 1 × intensity 0.5 = 1.
        capture.timingScale = 2.0f * 1.0f * 0.5f;
        capture.swingOffset = swing;
        morvik::Stage start;
        const int step = 2;
        // startX is where the step's point is painted at the press: (step + 1 + swing) delays
        // along the time axis.
        capture.startX = timeToX((step + 1 + swing) * 375.0, graphW);
        for (const float dx : {5.0f, 10.0f, 15.0f})
        {
            const auto s = draggedStage(start, step, toolAll, {dx, 0.0f}, capture, graphW, graphH);
            ASSERT_GT(s.offset, 0.0f);
            ASSERT_LT(s.offset, 1.0f);
            // draggedStage must solve for the offset that puts this position, in delays, at startX
            // + dx on the time axis.
            const double position = step + 1 + swing + capture.timingScale * s.offset;
            EXPECT_NEAR(timeToX(position * 375.0, graphW), capture.startX + dx, 1e-3) << dx;
        }
        // Back to the press point gives back the press's offset; far right clamps at 1.
        EXPECT_NEAR(
            draggedStage(start, step, toolAll, {1e-4f, 0.0f}, capture, graphW, graphH).offset, 0.0f,
            1e-3);
        EXPECT_FLOAT_EQ(
            draggedStage(start, step, toolAll, {400.0f, 0.0f}, capture, graphW, graphH).offset,
            1.0f);
        EXPECT_FLOAT_EQ(
            draggedStage(start, step, toolAll, {-40.0f, 0.0f}, capture, graphW, graphH).offset,
            0.0f);
    }
}

TEST(GraphDragLaws, TimingIsLinearWithoutEvolveScaling)
{
    DragCapture capture; // timingScale 0: EVOLVE or the intensity at 0
    morvik::Stage start;
    // With timingScale 0, graphW - 54 = 774 px spans the offset range 0..1.
    EXPECT_FLOAT_EQ(
        draggedStage(start, 0, toolAll, {graphW - 54.0f, 0.0f}, capture, graphW, graphH).offset,
        1.0f);
    start.offset = 0.5f;
    // A quarter of the width leftwards takes 0.5 down to 0.25.
    EXPECT_NEAR(
        draggedStage(start, 0, toolAll, {-(graphW - 54.0f) / 4, 0.0f}, capture, graphW, graphH)
            .offset,
        0.25f, 1e-6);
}

TEST(GraphDragLaws, TimeToolAddsBothMovementsToTheOffset)
{
    DragCapture capture;
    morvik::Stage start;
    // The TIME tool adds a tenth of the width, 0.1, and a fifth of the span up, 0.2, giving 0.3.
    const auto s = draggedStage(start, 0, toolTime, {(graphW - 54.0f) / 10, -span / 5}, capture,
                                graphW, graphH);
    EXPECT_NEAR(s.offset, 0.1f + 0.2f, 1e-5);
}

TEST(GraphTools, StoredValuesAreClampedToTheToolsLimits)
{
    struct Case
    {
        int tool;
        float value, stored;
    };
    // Each tool's field is clamped to its limits: time 0..1, feedback -24..6, tone and space
    // -1..1, evolve and mix 0..1, duck 0..2.
    for (const auto& c :
         {Case{toolTime, 1.5f, 1.0f}, Case{toolTime, -0.5f, 0.0f},
          Case{toolFeedback, -30.0f, -24.0f}, Case{toolFeedback, -6.0f, -6.0f},
          Case{toolTone, 2.0f, 1.0f}, Case{toolSpace, -1.5f, -1.0f}, Case{toolEvolve, 0.3f, 0.3f},
          Case{toolMix, 1.1f, 1.0f}, Case{toolDuck, 2.5f, 2.0f}})
    {
        morvik::Stage stage;
        storeToolValue(stage, c.tool, c.value);
        EXPECT_FLOAT_EQ(toolFieldValue(stage, c.tool), c.stored) << "tool " << c.tool;
    }
    morvik::Stage stage;
    // A NaN is not stored; the stage stays at its defaults.
    storeToolValue(stage, toolFeedback, std::nanf(""));
    EXPECT_EQ(stage, morvik::Stage{});
    // The keyboard step is a hundredth of the range: 30 × 0.01 = 0.3 dB, and for duck with fine, 2
    // × 0.01 × 0.1 = 0.002.
    EXPECT_FLOAT_EQ(keyboardStep(toolFeedback, false), 0.3f);
    EXPECT_FLOAT_EQ(keyboardStep(toolDuck, true), 0.002f);
}

TEST(GraphValueText, ParsesStrictlyAndRejectsEverythingElse)
{
    struct Case
    {
        const char* typed;
        std::optional<float> value;
    };
    // Accepted text is one optional leading sign, with "+-" also taken as minus, then digits and
    // at most one '.' or ',' separator. Spaces, exponents, trailing signs, nan, inf, a bare
    // separator and values beyond float range are rejected.
    for (const auto& c : {Case{"5", 5.0f},
                          Case{"+5", 5.0f},
                          Case{"-6", -6.0f},
                          Case{"5,", 5.0f},
                          Case{",5", 0.5f},
                          Case{"150", 150.0f},
                          Case{"+-5", -5.0f},
                          Case{"0.25", 0.25f},
                          Case{"", std::nullopt},
                          Case{"+", std::nullopt},
                          Case{"-", std::nullopt},
                          Case{"++5", std::nullopt},
                          Case{"1e3", std::nullopt},
                          Case{" 5", std::nullopt},
                          Case{"5 ", std::nullopt},
                          Case{"1.2.3", std::nullopt},
                          Case{"5-", std::nullopt},
                          Case{"nan", std::nullopt},
                          Case{"inf", std::nullopt},
                          Case{".", std::nullopt},
                          Case{"99999999999999999999999999999999999999999", std::nullopt}})
        EXPECT_EQ(parseTypedValue(c.typed), c.value) << "\"" << c.typed << "\"";
}

TEST(GraphValueText, ShowsTheFieldScaledWithTwoDecimals)
{
    // Fields 0 and 6 are shown ×100 as percent and field 1 as is in dB, always with two decimals.
    EXPECT_EQ(shownValue(0.25f, 0), "25.00");
    EXPECT_EQ(shownValue(-6.0f, 1), "-6.00");
    EXPECT_EQ(shownValue(2.0f, 6), "200.00");
    EXPECT_STREQ(valueCaption(0).caption, "TIME OFFSET (%)");
    EXPECT_STREQ(valueCaption(6).caption, "DUCK SENSITIVITY (%)");
}

TEST(GraphDrawingText, GuideLabelsReadTopToBottomPerTool)
{
    struct Case
    {
        int tool;
        const char* top;
        const char* middle;
        const char* bottom;
    };
    for (const auto& c :
         {Case{toolTime, "+100%", "+50%", "+0%"},
          Case{toolFeedback, "6.0 dB", "-9.0 dB", "-24.0 dB"},
          Case{toolTone, "100%", "0%", "-100%"}, Case{toolSpace, "R 100%", "Center", "L 100%"},
          Case{toolAll, "R 100%", "Center", "L 100%"}, Case{toolEvolve, "100%", "50%", "0%"},
          Case{toolMix, "100%", "50%", "0%"}, Case{toolDuck, "200%", "100%", "0%"}})
    {
        // at maps a normalised n in -1..1 onto the tool's own range; ALL takes n directly as the
        // pan.
        const auto at = [&](float n)
        {
            const float v =
                c.tool == toolAll ? n : toolMinimum(c.tool) + toolRange(c.tool) * (n + 1) / 2;
            return guideLabel(c.tool, v);
        };
        EXPECT_EQ(at(1.0f), c.top);
        EXPECT_EQ(at(0.0f), c.middle);
        EXPECT_EQ(at(-1.0f), c.bottom);
    }
}

TEST(GraphDrawingText, DecayLastsUntilTheFeedbackFellBySixtyDecibels)
{
    // Repeats last until the feedback powers fall 60 dB. 0.35^k < 0.001 first holds at k = 7, and
    // for 0.95 at k = 135. Zero feedback still gives one.
    EXPECT_EQ(graphTailCount(0.0f), 1);
    EXPECT_EQ(graphTailCount(0.35f), 7);
    EXPECT_EQ(graphTailCount(0.95f), 135);
}

TEST(GraphDrawingText, ReadoutTexts)
{
    // Tone readouts clamp to ±100%, and pan under half a percent reads Center.
    EXPECT_EQ(readoutTone(-1.5f), "-100%");
    EXPECT_EQ(readoutTone(0.26f), "26%");
    EXPECT_EQ(readoutTone(3.0f), "100%");
    EXPECT_EQ(readoutPan(0.004f), "Center");
    EXPECT_EQ(readoutPan(-0.5f), "L 50%");
    EXPECT_EQ(readoutPan(0.125f), "R 12%"); // halves to even
    morvik::Stage stage;
    morvik::RepeatPreview p;
    // A zero preview level reads Silent, and an output mute reads Muted. Level 0.5 gives
    // 20·log10(0.5) ≈ -6.0 dB, and very small levels show the -96 dB floor.
    EXPECT_EQ(readoutLevel(p, stage), "Silent");
    stage.outputMuted = true;
    EXPECT_EQ(readoutLevel(p, stage), "Muted");
    p.level = 0.5f;
    EXPECT_EQ(readoutLevel(p, stage), "-6.0 dB");
    p.level = 1e-9f;
    EXPECT_EQ(readoutLevel(p, stage), "-96.0 dB");
}

} // namespace
