/*
 * Renders the pattern graph into an image and checks pixel colours at places taken from the
 * graph's own point positions: the background gradient, the ring that flashes around the playing
 * step, and the slashed circle of an output-muted step. Colours are compared by their largest
 * per-channel difference. Near thin smoothed lines, the best match over a 3 x 3 neighbourhood is
 * used. The last test clicks each tool tab in turn and writes one PNG per tool into the snapshot
 * folder.
 */
#include "GraphTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

// What a paint shows at known points, and pictures of every tool for people to look at.
namespace
{

using GraphPaint = GraphFixture;

// Takes the largest of the three channel differences and ignores alpha. For example, (10, 20, 30)
// against (12, 25, 29) gives 5.
int channelDistance(juce::Colour a, juce::Colour b)
{
    return std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                     std::abs(a.getBlue() - b.getBlue())});
}

juce::Point<int> pixelOf(juce::Point<float> p)
{
    // Rounds to the nearest pixel instead of truncating, so a point at x 10.6 lands on pixel 11.
    return {static_cast<int>(std::nearbyint(p.x)), static_cast<int>(std::nearbyint(p.y))};
}

// How close the 3 x 3 pixels around a place come to a colour: thin lines are smoothed.
int nearestDistance(const juce::Image& image, juce::Point<int> at, juce::Colour colour)
{
    // Starts at 255, the largest possible channel difference, so a neighbourhood with nothing
    // close reports the worst distance.
    int best = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            best = std::min(best, channelDistance(image.getPixelAt(at.x + dx, at.y + dy), colour));
    return best;
}

TEST_F(GraphPaint, ThePlotWellIsAVerticalGradientLeftOfThePlot)
{
    const auto image = render();
    // With a height of 330 this is 330 - 154 + 61 = 237. The gradient runs from its first colour
    // at y 237 up to its second at y 61.
    const float bottom = graphHeight - 154.0f + 61.0f;
    const juce::ColourGradient well(juce::Colour(0xff141c20), 0.0f, bottom,
                                    juce::Colour(0xff080b0e), 0.0f, 61.0f, false);
    for (const int y : {70, 100, 150, 200})
    {
        // Measures each pixel's centre from the bottom as a fraction of the span. For y 100 that
        // is (237 - 100.5) / 176, about 0.78.
        const auto expected = well.getColourAtPosition((bottom - (y + 0.5f)) / (bottom - 61.0f));
        // A tolerance of 2 absorbs rounding between the gradient's own interpolation and the
        // painted pixels.
        EXPECT_LE(channelDistance(image.getPixelAt(24, y), expected), 2) << y;
    }
}

TEST_F(GraphPaint, TheRepeatFlashRingsThePlayingStepUnlessMotionIsReduced)
{
    graph->selected = 0;
    // Step 3 is the engine's current stage, and the writer position sits 500 samples after the
    // last event.
    processor->engineStageIndex.store(3);
    processor->engineWetPeak.store(0.5f);
    processor->engineSamplesWritten.store(1000);
    processor->engineLastEventSample.store(500); // 500 samples ago: inside 100 ms at 8 kHz
    // The graph starts out idle, so this first picture must show no ring.
    const auto still = render();
    const auto p = point(3);
    // The ring's radius worked through: 0.35 cubed is about 0.043, its root is about 0.207, times
    // 7 is about 1.45, plus 3 gives about 4.45. The probe sits that far plus 9 above the point.
    const float r = std::sqrt(std::min(std::pow(0.35f, 3.0f), 1.0f)) * 7.0f + 3.0f;
    const auto ring = pixelOf({p.x, p.y - r - 9.0f});
    const juce::Colour cyan(0xff21d5e9);
    EXPECT_GT(nearestDistance(still, ring, cyan), 100); // audio idle
    // Clearing the idle flag is what lets the flash be drawn.
    graph->audioIdle = false;
    const auto flashing = render();
    EXPECT_LT(nearestDistance(flashing, ring, cyan), 40);
    // Reduced motion alone hides the ring. It is switched back off so the next check isolates the
    // age of the event.
    processor->reducedMotion.store(true);
    EXPECT_GT(nearestDistance(render(), ring, cyan), 100);
    processor->reducedMotion.store(false);
    // 1000 - 100 = 900 samples since the event, past the flash window.
    processor->engineLastEventSample.store(100); // 900 samples ago: over
    EXPECT_GT(nearestDistance(render(), ring, cyan), 100);
}

TEST_F(GraphPaint, AnOutputMutedStepIsASlashedCircleInsteadOfItsBody)
{
    // Selecting step 0 keeps step 5 unselected, so only the mute changes its look.
    graph->selected = 0;
    const auto p = point(5);
    const juce::Colour grey(0xffa2a3a5);
    EXPECT_GT(nearestDistance(render(), pixelOf(p), grey), 60); // the body's colours
    // A default stage with only the output mute set; editStage replaces the whole stage 5 with it.
    morvik::Stage muted;
    muted.outputMuted = true;
    editStage(5, muted);
    EXPECT_LT(nearestDistance(render(), pixelOf(p), grey), 25); // the slash through the centre
}

TEST_F(GraphPaint, EveryToolPaintsAndLeavesAPicture)
{
    const juce::File folder(MORVIK_SNAPSHOT_DIR);
    folder.createDirectory();
    // Non-default settings, plus a plan with ghost, diffuse, output-muted and muted stages and
    // ping routing, put more features into each picture.
    setParameter(*processor, "duck_amount", 0.6f);
    setParameter(*processor, "behavior", 3.0f);
    setParameter(*processor, "evolve", 0.8f);
    auto plan = planOf(*processor);
    plan.stages[1].action = morvik::actionGhost;
    plan.stages[2].outputMuted = true;
    plan.stages[4].action = morvik::actionDiffuse;
    plan.stages[6].mute = true;
    plan.routing = morvik::routingPingL;
    setPlan(plan);
    for (int tool = 0; tool < 8; ++tool)
    {
        // Calling the tab's onClick switches the tool without any mouse events.
        graph->toolTabs[static_cast<std::size_t>(tool)].onClick();
        // The true flag includes child components, so the tabs and controls show in the picture.
        const auto image = graph->createComponentSnapshot(graph->getLocalBounds(), true, 1.0f);
        ASSERT_TRUE(image.isValid());
        juce::PNGImageFormat png;
        auto file = folder.getChildFile(
            "graph-" +
            juce::String(Graph::toolNames[static_cast<std::size_t>(tool)]).toLowerCase() + ".png");
        // JUCE's FileOutputStream appends to an existing file, so the old picture is deleted
        // first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        EXPECT_TRUE(png.writeImageToStream(image, out));
    }
}

} // namespace
