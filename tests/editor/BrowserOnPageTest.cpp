/*
 * Checks how the preset browser sits on the editor page: hidden at first, covering the whole
 * 1280×720 page as its direct child, opened by the preset name button and closed by its CLOSE
 * button or by Escape.
 */
#include "BrowserTestSupport.h"
#include "PageTestSupport.h"

#include <gtest/gtest.h>

namespace
{

struct BrowserOnPage : ::testing::Test
{
    // Declared before the fixture, so the language constructs it first and destroys it last.
    PrivateHome home;
    EditorFixture fixture;

    juce::Component& browser() { return fixture.find("browser"); }

    // Searches only direct children for the ID "panel.close" and throws if none is found, so the
    // test fails outright. The reference dynamic_cast throws std::bad_cast if that child is not a
    // Button.
    juce::Button& closeOf(juce::Component& panel)
    {
        for (auto* child : panel.getChildren())
            if (child->getComponentID() == "panel.close")
                return dynamic_cast<juce::Button&>(*child);
        throw std::runtime_error("no CLOSE");
    }
};

} // namespace

// Calls onClick directly rather than simulating a mouse click, so only the button's handler is
// tested, not its hit area.
TEST_F(BrowserOnPage, ThePresetNameOpensTheBrowserOverThePage)
{
    auto& panel = browser();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 1280, 720));
    EXPECT_EQ(panel.getParentComponent(), &fixture.page());

    fixture.find<juce::TextButton>("preset").onClick();
    EXPECT_TRUE(panel.isVisible());
    closeOf(panel).onClick();
    EXPECT_FALSE(panel.isVisible());

    // Closing hands the keyboard focus to the pattern graph.
    EXPECT_TRUE(fixture.find("graph").hasKeyboardFocus(false) ||
                !fixture.find("graph").isShowing());

    fixture.find<juce::TextButton>("preset").onClick();
    // keyPressed returning true means the panel itself handled Escape.
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(panel.isVisible());
}
