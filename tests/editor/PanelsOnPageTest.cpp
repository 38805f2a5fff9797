/*
 * Checks how the editor page hosts its three full-page overlays (help, browser and advanced):
 * where they sit, how they stack, which controls open them on which tab, and that Escape closes
 * them. Each test drives a fresh EditorFixture through buttons, key presses or the static settings
 * callback, then reads visibility and tab toggle states back through the fixture's lookup by
 * component ID.
 */
#include "PageTestSupport.h"

#include <gtest/gtest.h>

namespace
{

struct PanelsOnPage : ::testing::Test
{
    EditorFixture fixture;

    bool shown(const char* id) { return fixture.find(id).isVisible(); }

    // Only the wanted overlay of the three is open.
    void expectOnlyOpen(const char* wanted)
    {
        // Passing an ID that none of the three panels has, as "none" does below, expects all three
        // hidden.
        for (const char* id : {"help", "browser", "advanced"})
            EXPECT_EQ(shown(id), juce::String(id) == wanted) << id;
    }

    // Tab buttons are named prefix plus index, so ("help.tab.", 3) looks up "help.tab.3"; a tab
    // counts as shown when its button is toggled on.
    bool tabShown(const juce::String& prefix, int tab)
    {
        return fixture.find<juce::Button>(prefix + juce::String(tab)).getToggleState();
    }
};

} // namespace

TEST_F(PanelsOnPage, EveryPanelLiesHiddenOverTheWholePage)
{
    for (const char* id : {"help", "browser", "advanced"})
    {
        auto& panel = fixture.find(id);
        EXPECT_FALSE(panel.isVisible()) << id;
        // Each panel covers the full 1280 x 720 page and is a direct child of it, so showing one
        // hides the whole page beneath it.
        EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 1280, 720)) << id;
        EXPECT_EQ(panel.getParentComponent(), &fixture.page()) << id;
    }
    // Bottom to top: help, browser, advanced, then the hover help above them.
    auto& page = fixture.page();
    EXPECT_LT(page.getIndexOfChildComponent(&fixture.find("help")),
              page.getIndexOfChildComponent(&fixture.find("browser")));
    EXPECT_LT(page.getIndexOfChildComponent(&fixture.find("browser")),
              page.getIndexOfChildComponent(&fixture.find("advanced")));
    EXPECT_LT(page.getIndexOfChildComponent(&fixture.find("advanced")),
              page.getIndexOfChildComponent(&fixture.find("hover.help")));
}

TEST_F(PanelsOnPage, TheHeaderAndFooterButtonsOpenTheirPanelsOnTheFirstTab)
{
    // Picking tab 3 before opening shows that the open button resets the panel to tab 0 instead of
    // keeping the last tab.
    fixture.find<juce::Button>("advanced.tab.3").onClick();
    fixture.find<juce::TextButton>("advanced.open").onClick();
    expectOnlyOpen("advanced");
    EXPECT_TRUE(tabShown("advanced.tab.", 0));

    fixture.find<juce::TextButton>("help.open").onClick();
    expectOnlyOpen("help");
    EXPECT_TRUE(tabShown("help.tab.", 0));

    // Opening one panel closes any other, so after each open exactly one of the three is visible.
    fixture.find<juce::TextButton>("preset").onClick();
    expectOnlyOpen("browser");
}

TEST_F(PanelsOnPage, TheSettingsMenuOpensHelpAndAbout)
{
    // Settings item 2 opens help on tab 3 and item 1 on tab 0, through the same static callback a
    // menu answer uses.
    MorVikAudioProcessorEditor::settingsChosen(&fixture.window(), 2);
    expectOnlyOpen("help");
    EXPECT_TRUE(tabShown("help.tab.", 3));
    MorVikAudioProcessorEditor::settingsChosen(&fixture.window(), 1);
    EXPECT_TRUE(tabShown("help.tab.", 0));
}

TEST_F(PanelsOnPage, TheGraphsEditRequestOpensTheRepeatEditor)
{
    auto& graph = fixture.find("graph");
    // The graph must report Return as handled, and handling it opens the advanced panel on tab 2.
    EXPECT_TRUE(graph.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    expectOnlyOpen("advanced");
    EXPECT_TRUE(tabShown("advanced.tab.", 2));
}

TEST_F(PanelsOnPage, EscapeClosesEveryPanel)
{
    fixture.find<juce::TextButton>("advanced.open").onClick();
    // The window, not the panel, takes Escape, and it must report the key as handled.
    EXPECT_TRUE(fixture.window().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    expectOnlyOpen("none");
}
