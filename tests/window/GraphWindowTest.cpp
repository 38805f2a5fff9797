/*
 * Tests the pattern Graph inside a plain desktop window: pressing a point, the typed value editor
 * handing focus back, and the step menu opened by a popup press or by the more button. The fixture
 * fits an 828 × 330 graph to its window, records every onSelect call as a (step, open) pair and
 * reads stages from the processor under soundLock. render paints once into an offscreen image so
 * the graph's points have positions; pressAt builds synthetic mouse events, and menus are found as
 * the newest desktop component and driven with keys.
 */
#include "MorVikAudioProcessor.h"
#include "WindowTestSupport.h"
#include "editor/graph/Graph.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

// The pattern graph in a real window: keyboard focus, the typed value's focus hand-over and
// the step menu.
namespace
{

class GraphWindow : public ::testing::Test
{
protected:
    MorVikAudioProcessor processor;
    juce::Component window;
    // Initialised after processor, which is declared first, so the graph never sees an unbuilt
    // processor.
    std::unique_ptr<Graph> graph = std::make_unique<Graph>(processor);
    std::vector<std::pair<int, bool>> selections;

    void SetUp() override
    {
        window.setBounds(60, 60, 828, 330);
        graph->setBounds(window.getLocalBounds());
        graph->onSelect = [this](int step, bool open) { selections.emplace_back(step, open); };
        window.addAndMakeVisible(*graph);
        // A window with no title bar; toFront(true) and the pump give it focus on the server.
        window.addToDesktop(0);
        window.setVisible(true);
        window.toFront(true);
        pumpMessages(300);
    }

    void TearDown() override
    {
        // Closes any menu so none outlives the graph, pumping so it is really gone before the
        // graph is reset.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages(50);
        // The graph is destroyed before its window leaves the desktop.
        graph.reset();
        window.removeFromDesktop();
    }

    // One paint places the points.
    void render()
    {
        // The same size as the graph, so points are placed as in the window.
        juce::Image image(juce::Image::ARGB, 828, 330, true);
        juce::Graphics g(image);
        graph->paint(g);
    }

    morvik::Stage stage(int step)
    {
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        return processor.plan.stages[static_cast<std::size_t>(step)];
    }

    juce::MouseEvent pressAt(juce::Point<float> at, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        // A single click at the point with the given buttons, with the graph as both the event and
        // the originating component.
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                graph.get(), graph.get(), now, at, now, 1, false);
    }

    // The open menu's window: the newest component on the desktop.
    static juce::Component* menuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        // The fixture's own window is the first desktop component; with only it present there is
        // no menu.
        return desktop.getNumComponents() > 1 ? desktop.getComponent(desktop.getNumComponents() - 1)
                                              : nullptr;
    }

    // Picks the menu's nth selectable item by keys, as a user would.
    static void chooseItem(int nth)
    {
        auto* menu = menuWindow();
        ASSERT_NE(menu, nullptr);
        // Each Down moves to the next selectable item and Return picks the highlighted one; the
        // pump lets the menu's result arrive.
        for (int k = 0; k < nth; ++k)
            menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        pumpMessages(100);
    }
};

TEST_F(GraphWindow, APressOnAPointGivesTheGraphTheKeyboardFocus)
{
    render();
    // Focus starts on the value editor so the test shows that the press moves it to the graph.
    graph->valueEditor.grabKeyboardFocus(); // somewhere else first
    graph->mouseDown(pressAt(graph->points[2], juce::ModifierKeys::leftButtonModifier));
    graph->mouseUp(pressAt(graph->points[2], {}));
    EXPECT_EQ(graph->selected, 2);
    EXPECT_TRUE(graph->hasKeyboardFocus(false));
}

TEST_F(GraphWindow, TheTypedValueTakesTheFocusAndGivesItBack)
{
    graph->openValue(2);
    EXPECT_TRUE(graph->valueEditor.hasKeyboardFocus(false));
    // Escape cancels the entry: editStep goes back to -1 and focus returns to the graph once the
    // key has been reported.
    graph->valueEditor.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    pumpMessages(50); // the editor reports its keys asynchronously
    EXPECT_EQ(graph->editStep, -1);
    EXPECT_TRUE(graph->hasKeyboardFocus(false));

    graph->openValue(3);
    // The typed value is in percent: "40" becomes an offset of 0.4.
    graph->valueEditor.setText("40", false);
    graph->valueEditor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    pumpMessages(50);
    EXPECT_FLOAT_EQ(stage(3).offset, 0.4f);
    EXPECT_TRUE(graph->hasKeyboardFocus(false));

    graph->openValue(4);
    graph->valueEditor.setText("40", false);
    // Losing focus cancels instead of committing, so step 4 keeps offset 0.
    graph->grabKeyboardFocus(); // focus moves away: the entry is cancelled
    pumpMessages(50);
    EXPECT_EQ(graph->editStep, -1);
    EXPECT_FALSE(graph->valueEditor.isVisible());
    EXPECT_FLOAT_EQ(stage(4).offset, 0.0f);
}

TEST_F(GraphWindow, APopupPressOpensTheStepMenuAndSetsUpNoDrag)
{
    render();
    // A right-button press selects the step and opens the menu without starting a drag.
    graph->mouseDown(pressAt(graph->points[5], juce::ModifierKeys::rightButtonModifier));
    pumpMessages(100);
    EXPECT_EQ(graph->selected, 5);
    EXPECT_EQ(graph->dragIndex, -1);
    // Returns true only if a menu was open to dismiss.
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F(GraphWindow, AChosenMenuItemActsOnTheStepItWasOpenedFor)
{
    graph->selected = 1;
    graph->moreButton.triggerClick();
    pumpMessages(150);
    // The menu acts on step 1, the selection when it opened: the second item mutes that step's
    // output, and the first reports (1, true) through onSelect.
    chooseItem(2); // "Edit step", then "Mute output"
    EXPECT_TRUE(stage(1).outputMuted);
    graph->moreButton.triggerClick();
    pumpMessages(150);
    chooseItem(1);
    ASSERT_FALSE(selections.empty());
    EXPECT_EQ(selections.back(), std::make_pair(1, true));
}

TEST_F(GraphWindow, AnUndoWhileTheMenuIsOpenMakesTheChosenItemDoNothing)
{
    auto plan = morvik::processorDefaultPlan();
    plan.stages[0].levelDb = -3.0f;
    // Storing a changed plan gives the history a step to go back over while the menu is open.
    processor.setPlan(plan, true);
    graph->selected = 2;
    graph->moreButton.triggerClick();
    pumpMessages(150);
    // Going back in history while the menu is open must make the later choice do nothing, so step
    // 2 stays unmuted.
    processor.navigateHistory(false);
    chooseItem(2); // "Mute output"
    EXPECT_FALSE(stage(2).outputMuted);
}

} // namespace
