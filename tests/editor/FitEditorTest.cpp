/*
 * Tests how the editor window is sized and how it behaves. fittedScale and windowSizeForScale turn
 * a stored scale and an optional display area into a window size. displayShowingMost picks the
 * display that shows most of a window. The EditorFixture tests check the page transform, the size
 * limits, the background paint, the undo and redo keys and the refresh timer. The base window is
 * 1120 by 630 (16:9), with a floor of 700 by 394 and a ceiling of 2240 by 1260.
 */
#include "PageTestSupport.h"

#include "editor/window/FitEditor.h"

#include <optional>
#include <vector>

namespace
{

struct FitCase
{
    float scale;
    // No value stands for a host with no known display.
    std::optional<juce::Rectangle<int>> userArea;
    int width;
    int height;
};

const juce::Rectangle<int> fullHd{0, 0, 1920, 1080};
const juce::Rectangle<int> wide{0, 0, 2560, 1440};
const juce::Rectangle<int> small{0, 0, 800, 480};

juce::Displays::Display displayAt(juce::Rectangle<int> total)
{
    juce::Displays::Display display;
    display.totalArea = total;
    // The user area equals the total area, so nothing is reserved on these displays.
    display.userArea = total;
    return display;
}

} // namespace

TEST(FitEditor, SizesTheWindowForTheScaleWithinTheDisplay)
{
    // Scale 1 gives 1120 by 630, and 1.25 and 0.75 scale both sides, with the half pixel of 787.5
    // and 472.5 resolved as pinned here. Full HD cannot hold 1260 rows, so scale 2 shrinks to a
    // height of 984 and a width of 1749. The small display, scale 0.5 and a tiny user area all
    // stop at the 700 by 394 floor.
    const std::vector<FitCase> cases{
        {1.0f, fullHd, 1120, 630},
        {1.25f, fullHd, 1400, 788},
        {1.5f, fullHd, 1680, 945},
        {0.75f, fullHd, 840, 472},
        {2.0f, fullHd, 1749, 984},
        {2.0f, wide, 2240, 1260},
        {1.0f, small, 700, 394},
        {2.0f, small, 700, 394},
        {0.75f, small, 700, 394},
        {1.0f, std::nullopt, 1120, 630},
        {2.0f, std::nullopt, 2240, 1260},
        {0.5f, std::nullopt, 700, 394},
        {1.25f, std::nullopt, 1400, 788},
        // A user area smaller than the margins still gives the floor.
        {1.0f, juce::Rectangle<int>(0, 0, 40, 80), 700, 394},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale
                                        << (c.userArea ? " on a display" : " without a display"));
        // The scale is fitted first and then turned into a size, in that order.
        const auto size = windowSizeForScale(fittedScale(c.scale, c.userArea));
        EXPECT_EQ(size.x, c.width);
        EXPECT_EQ(size.y, c.height);
    }
    // On full HD, 2.0 is reduced to 984 / 630, about 1.562, and 1120 times that is about 1749.
    EXPECT_FLOAT_EQ(fittedScale(2.0f, fullHd), 984.0f / 630.0f);
}

TEST(FitEditor, ThePickedDisplayShowsMostOfTheWindowAndLaterOnesWinTies)
{
    const juce::Array<juce::Displays::Display> displays{displayAt({0, 0, 1920, 1080}),
                                                        displayAt({1920, 0, 1280, 1024}),
                                                        displayAt({3200, 0, 1920, 1080})};
    // A window spanning x = 100 to 1220 lies wholly on the first display.
    EXPECT_EQ(displayShowingMost(displays, {100, 100, 1120, 630}), &displays.getReference(0));
    // Spanning x = 1500 to 2620 puts 420 columns on the first display and 700 on the second.
    EXPECT_EQ(displayShowingMost(displays, {1500, 100, 1120, 630}), &displays.getReference(1));
    // 560 columns on each side: the later display wins.
    EXPECT_EQ(displayShowingMost(displays, {1360, 0, 1120, 630}), &displays.getReference(1));
    // A window on no display overlaps each display by zero, which is a tie, so the last display is
    // picked.
    EXPECT_EQ(displayShowingMost(displays, {-5000, -5000, 100, 100}), &displays.getReference(2));
    // An empty list yields no display.
    EXPECT_EQ(displayShowingMost({}, {0, 0, 100, 100}), nullptr);
}

TEST(FitEditor, WithoutADisplayTheWindowTakesTheStoredScale)
{
    // The expected sizes rely on there being no display to fit to.
    ASSERT_TRUE(juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        << "this program runs without a display";
    struct Case
    {
        float scale;
        int width, height;
    };
    for (const auto c : {Case{1.0f, 1120, 630}, Case{1.25f, 1400, 788}, Case{2.0f, 2240, 1260},
                         Case{0.75f, 840, 472}})
    {
        // Each case uses a fresh processor, so the stored scale is the only state carried into
        // createEditor.
        MorVikAudioProcessor processor;
        processor.setUiScale(c.scale);
        const std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        EXPECT_EQ(editor->getWidth(), c.width) << c.scale;
        EXPECT_EQ(editor->getHeight(), c.height) << c.scale;
    }
}

TEST(EditorWindow, ThePageScalesToTheWindowWidthWhateverItsHeight)
{
    EditorFixture f;
    f.editor->setSize(1400, 500);
    // 1400 / 1280 = 1.09375. The height of 500 does not change the factor.
    EXPECT_FLOAT_EQ(f.page().getTransform().mat00, 1.09375f);
    EXPECT_FLOAT_EQ(f.page().getTransform().mat11, 1.09375f);
    // The page keeps its logical 1280 by 720 bounds; only its transform changes.
    EXPECT_EQ(f.page().getBounds(), juce::Rectangle<int>(0, 0, 1280, 720));
}

TEST(EditorWindow, IsResizableWithinItsLimitsAtAFixedAspectRatio)
{
    EditorFixture f;
    EXPECT_TRUE(f.editor->isResizable());
    auto* constrainer = f.editor->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), 700);
    EXPECT_EQ(constrainer->getMinimumHeight(), 394);
    EXPECT_EQ(constrainer->getMaximumWidth(), 2240);
    EXPECT_EQ(constrainer->getMaximumHeight(), 1260);
    // 16 / 9, the ratio of 1120 by 630 and of both limits.
    EXPECT_DOUBLE_EQ(constrainer->getFixedAspectRatio(), 1.7777777777777777);
    // A 300 by 300 request is raised to the minimum rather than shrinking the window.
    f.editor->setBoundsConstrained({0, 0, 300, 300});
    EXPECT_GE(f.editor->getWidth(), 700);
}

TEST(EditorWindow, PaintsItsBackgroundBehindThePage)
{
    EditorFixture f;
    // The image is the editor's size at scale 1.
    juce::Image image(juce::Image::ARGB, 1120, 630, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        f.editor->paint(g);
    }
    // Pixels near opposite corners show the same opaque background.
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), 0xff08090au);
    EXPECT_EQ(image.getPixelAt(1100, 600).getARGB(), 0xff08090au);
}

struct KeyCase
{
    juce::KeyPress key;
    bool used;
    int undoAfter;
    int redoAfter;
};

TEST(EditorWindow, CommandZUndoesAndShiftOrYRedoesPlainKeysAreNotUsed)
{
    EditorFixture f;
    auto& knob = f.find<juce::Slider>("mix");
    for (double value : {0.4, 0.5})
    {
        // Each change is wrapped in a drag start and end, so each one becomes its own undo step.
        knob.onDragStart();
        knob.setValue(value, juce::sendNotificationSync);
        knob.onDragEnd();
    }
    ASSERT_EQ(f.undoSteps(), 2u);
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    // Starting from two undo steps and no redo steps. Uppercase Z with command alone still undoes,
    // so it is shift, not letter case, that selects redo; command with y also redoes. Plain z,
    // command with x and command with escape are not used. Plain escape is used but moves no step.
    // Undo and redo counts after each case: 2/0, 1/1, 0/2, 1/1, 2/0, 2/0, 2/0, 2/0.
    const std::vector<KeyCase> cases{
        {juce::KeyPress('z'), false, 2, 0},
        {juce::KeyPress('Z', juce::ModifierKeys(command), 0), true, 1, 1},
        {juce::KeyPress('z', juce::ModifierKeys(command), 0), true, 0, 2},
        {juce::KeyPress('Z', juce::ModifierKeys(command | shift), 0), true, 1, 1},
        {juce::KeyPress('y', juce::ModifierKeys(command), 0), true, 2, 0},
        {juce::KeyPress('x', juce::ModifierKeys(command), 0), false, 2, 0},
        {juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys(command), 0), false, 2, 0},
        {juce::KeyPress(juce::KeyPress::escapeKey), true, 2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key.getTextDescription());
        EXPECT_EQ(f.editor->keyPressed(c.key), c.used);
        EXPECT_EQ(f.undoSteps(), static_cast<std::size_t>(c.undoAfter));
        EXPECT_EQ(f.redoSteps(), static_cast<std::size_t>(c.redoAfter));
    }
    // The page shows the step at once.
    EXPECT_TRUE(f.find<juce::Button>("undo").isEnabled());
    // Both changes were undone and then redone, so the knob is back at the last value set.
    EXPECT_NEAR(knob.getValue(), 0.5, 1.0e-6);
}

TEST(EditorWindow, RefreshesThirtyTimesASecond)
{
    EditorFixture f;
    EXPECT_TRUE(f.window().isTimerRunning());
    // An interval of 33 ms gives about 30 ticks a second.
    EXPECT_EQ(f.window().getTimerInterval(), 33);
}
