/*
 * Shows the plug-in editor in a real desktop window, as a host would, and reads its size and
 * pixels back from the X server through XWindowPixels. EditorOnScreen sets the processor's UI
 * scale before creating the editor, then places, shows and fronts it and pumps messages so the
 * server has mapped the window. The tests compare JUCE's component size with the server's window
 * size at several scales and check that the page really drew.
 */
#include "WindowTestSupport.h"
#include "XWindowPixels.h"

#include "MorVikAudioProcessor.h"
#include "editor/MorVikAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The editor in a window of its own on the virtual screen, as a host shows it.
struct EditorOnScreen
{
    explicit EditorOnScreen(float uiScale = 1.0f)
    {
        // The scale is set before the editor exists, so the editor opens at that scale.
        processor.setUiScale(uiScale);
        editor.reset(processor.createEditor());
        editor->setTopLeftPosition(40, 40);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        // Without a window manager nothing gives the window the focus; a host's would.
        editor->toFront(true);
        pumpMessages(300);
    }

    ~EditorOnScreen()
    {
        // The window leaves the desktop before the editor is destroyed.
        editor->removeFromDesktop();
        editor.reset();
    }

    unsigned long nativeWindow() const
    {
        // On X the peer's native handle is the window id that XWindowPixels takes.
        return reinterpret_cast<unsigned long>(editor->getPeer()->getNativeHandle());
    }

    MorVikAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

} // namespace

TEST(EditorOnScreen, OpensAt1120By630OnAFullHdScreenAtScaleOne)
{
    EditorOnScreen shown;
    ASSERT_NE(shown.editor->getPeer(), nullptr);
    EXPECT_EQ(shown.editor->getWidth(), 1120);
    EXPECT_EQ(shown.editor->getHeight(), 630);
    const auto size = morvik::test::windowSize(shown.nativeWindow());
    EXPECT_EQ(size.width, 1120);
    EXPECT_EQ(size.height, 630);
}

TEST(EditorOnScreen, AtScaleTwoTheWindowIsLimitedByTheScreen)
{
    EditorOnScreen shown(2.0f);
    // At scale 2 the page would be 2240 × 1260; the screen limits it to 1749 × 984.
    EXPECT_EQ(shown.editor->getWidth(), 1749);
    EXPECT_EQ(shown.editor->getHeight(), 984);
}

TEST(EditorOnScreen, ShowsThePageAndNotOneFlatColour)
{
    EditorOnScreen shown;
    const auto pixels = morvik::test::grabWindow(shown.nativeWindow());
    ASSERT_FALSE(pixels.empty());
    // A blank or single-colour window would give one or very few colours.
    EXPECT_GT(pixels.distinctColours(), 50u);
    // The accent hairline under the header: orange at 65 page units, 57 pixels at scale 1.
    const auto hairline = pixels.at(560, 57);
    // The red channel is the byte at bits 16..23 of the 0x00RRGGBB word; above 0x80 means the
    // pixel is orange-red rather than page background.
    EXPECT_GT((hairline >> 16) & 0xff, 0x80u) << std::hex << hairline;
}

TEST(EditorOnScreen, TheLargestUiSizeStoresTwoButFitsTheWindowToTheScreen)
{
    EditorOnScreen shown(1.25f);
    EXPECT_EQ(shown.editor->getWidth(), 1400);
    EXPECT_EQ(shown.editor->getHeight(), 788);
    MorVikAudioProcessorEditor::settingsChosen(
        dynamic_cast<MorVikAudioProcessorEditor*>(shown.editor.get()), 34);
    // The chosen size stores scale 2 while the window takes the screen-limited 1749 × 984.
    EXPECT_EQ(shown.processor.uiScale.load(), 2.0f);
    EXPECT_EQ(shown.editor->getWidth(), 1749);
    EXPECT_EQ(shown.editor->getHeight(), 984);
    // The server resizes asynchronously, so messages are pumped before its window size is read.
    pumpMessages(200);
    const auto size = morvik::test::windowSize(shown.nativeWindow());
    EXPECT_EQ(size.width, 1749);
    EXPECT_EQ(size.height, 984);
}
