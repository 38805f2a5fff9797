/*
 * Drives the Advanced panel in a real desktop window over a prepared processor: the impulse
 * chooser, refresh while a field has focus, tab keys and Escape. Each test builds its own
 * processor and panel, and the panel reads and writes the fixture's selected step through the two
 * lambdas. Helpers copy the plan and count undo steps under the processor's locks, keys go through
 * the window's peer as a host would deliver them, and the destructor dismisses any modal dialog
 * left open.
 */
#include "WindowTestSupport.h"
#include "editor/advanced/Advanced.h"

#include "ProcessorTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{

void pump(int milliseconds = 100)
{
    pumpMessages(milliseconds);
}

// Focus on an X server reaches JUCE only after the server has moved it: ask again
// until it has arrived.
bool focusOn(juce::Component& component)
{
    // At most 40 tries of 50 ms, about two seconds, before reporting that focus never arrived.
    for (int attempt = 0; attempt < 40 && !component.hasKeyboardFocus(true); ++attempt)
    {
        component.grabKeyboardFocus();
        pump(50);
    }
    return component.hasKeyboardFocus(true);
}

int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

// The advanced panel shown in a window of its own, so focus, keys and dialogs are real.
class AdvancedWindow : public ::testing::Test
{
protected:
    // Members initialise in declaration order, processor then selected then panel, so both exist
    // before the panel's lambdas can be called.
    AdvancedWindow()
        : processor(preparedProcessor()),
          panel(std::make_unique<Advanced>(
              *processor, [this] { return selected; }, [this](int step) { selected = step; }))
    {
        panel->setBounds(0, 0, 1280, 720);
        // Showing the window and bringing it to the front with focus, then pumping, lets the
        // server map it before any test asks for focus.
        panel->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        panel->setVisible(true);
        panel->toFront(true);
        pump(200);
    }

    ~AdvancedWindow() override
    {
        // Close any dialog a failed test left open.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            // Each pass closes the top modal with result 0 and pumps so it is really gone before
            // the loop checks again.
            modal->exitModalState(0);
            pump(50);
        }
    }

    template <typename Type> Type& find(const juce::String& id)
    {
        // A missing child records a failure that names the id it looked for.
        auto* found = dynamic_cast<Type*>(panel->findChildWithID(id));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }

    morvik::Plan plan()
    {
        // The plan is copied while soundLock is held, so the test never reads it half-written.
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        return processor->plan;
    }

    std::size_t steps()
    {
        const std::lock_guard<std::mutex> lock(processor->historyLock);
        // The undo stack's size is the number of undoable edits the panel has made.
        return processor->undoStack.size();
    }

    // A key as the window's peer delivers it: to the focused component, then its parents.
    bool press(const juce::KeyPress& key) { return panel->getPeer()->handleKeyPress(key); }

    std::unique_ptr<MorVikAudioProcessor> processor;
    int selected = 0;
    std::unique_ptr<Advanced> panel;
};

} // namespace

// Impulse Response cannot be chosen before an impulse exists: the selector goes back to
// the current room and the file dialog opens instead.
TEST_F(AdvancedWindow, ImpulseResponseWithoutAnImpulseOpensTheChooser)
{
    // The test expects JUCE's own modal chooser component; with a platform dialog program present
    // it skips.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop file dialog program is installed; this test opens none";
    panel->showTab(3);
    auto& room = find<juce::ComboBox>("room.type");
    const int roomBefore = plan().room;
    const auto revision = processor->planRevision.load();
    // The synchronous notification runs the panel's handler before the checks; ids are the room
    // index plus one, so room 0 shows as id 1.
    room.setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(room.getSelectedId(), roomBefore + 1) << "the selector goes back";
    EXPECT_EQ(plan().room, roomBefore);
    // An unchanged revision shows that no plan was written at all.
    EXPECT_EQ(processor->planRevision.load(), revision);
    EXPECT_NE(panel->fileChooser, nullptr);
    pump(300);
    auto* dialog = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(dialog, nullptr) << "a modal chooser is showing";
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_EQ(dialog->getName(), "Choose a room impulse");

    // A known status set before the dismissal proves that cancelling writes nothing over it.
    panel->impulseStatus = "an earlier failure";
    dialog->exitModalState(0); // dismissed: no file
    pump(200);
    EXPECT_EQ(modalCount(), 0);
    EXPECT_EQ(panel->impulseStatus, "an earlier failure") << "a cancelled dialog keeps the status";
    EXPECT_EQ(plan().room, roomBefore);
    EXPECT_EQ(steps(), 0u);
}

TEST_F(AdvancedWindow, APanelDestroyedWhileTheChooserIsOpenIsNeverTouched)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop file dialog program is installed; this test opens none";
    panel->showTab(3);
    find<juce::Button>("room.load").onClick();
    pump(300);
    ASSERT_EQ(modalCount(), 1);
    // Destroying the panel while its chooser is modal must take the dialog with it.
    panel.reset();
    pump(300);
    EXPECT_EQ(modalCount(), 0) << "the dialog goes with its panel";
}

TEST_F(AdvancedWindow, RefreshLeavesTheSeedAloneWhileItIsBeingTyped)
{
    auto& seed = find<juce::TextEditor>("variation.seed");
    ASSERT_TRUE(focusOn(seed));
    // The text is typed while the field has focus; the plan change below must not overwrite it.
    seed.setText("77");
    auto changed = plan();
    changed.seed = 12;
    processor->setPlan(changed, false);
    panel->refresh();
    EXPECT_EQ(seed.getText(), "77");

    // Moving focus to a tab commits the typed seed: the plan gets 77 and one undo step is
    // recorded.
    ASSERT_TRUE(focusOn(find<juce::Button>("advanced.tab.0"))); // leaving the field commits
    EXPECT_EQ(plan().seed, 77u);
    EXPECT_EQ(steps(), 1u);
    panel->refresh();
    EXPECT_EQ(seed.getText(), "77");
}

TEST_F(AdvancedWindow, RefreshLeavesAFocusedFieldAlone)
{
    panel->showTab(2);
    auto& offset = find<juce::Slider>("stage.field.2");
    ASSERT_TRUE(focusOn(offset));
    // Without a notification the plan keeps its offset, so only refresh could change the slider's
    // value.
    offset.setValue(0.5, juce::dontSendNotification);
    auto changed = plan();
    changed.stages[0].offset = 0.25f;
    processor->setPlan(changed, false);
    panel->refresh();
    EXPECT_EQ(offset.getValue(), 0.5);
}

TEST_F(AdvancedWindow, ArrowsHomeAndEndMoveBetweenFocusedTabs)
{
    auto& last = find<juce::Button>("advanced.tab.3");
    panel->showTab(3);
    ASSERT_TRUE(focusOn(last));

    struct Step
    {
        juce::KeyPress key;
        int tab;
    };
    // Starting on tab 3: Right wraps to 0, Left wraps back to 3, Home and End go to the ends, and
    // Shift or Ctrl with an arrow still moves one tab.
    const Step steps[] = {
        {juce::KeyPress(juce::KeyPress::rightKey), 0}, // wraps to the first
        {juce::KeyPress(juce::KeyPress::leftKey), 3},  // and back to the last
        {juce::KeyPress(juce::KeyPress::homeKey), 0},
        {juce::KeyPress(juce::KeyPress::endKey), 3},
        {juce::KeyPress(juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0), 2},
        {juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0), 3},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.key.getTextDescription());
        EXPECT_TRUE(press(step.key));
        EXPECT_EQ(panel->currentTab, step.tab);
        // Focus must follow the current tab, not only the tab index.
        EXPECT_TRUE(
            find<juce::Button>("advanced.tab." + juce::String(step.tab)).hasKeyboardFocus(false));
    }
}

TEST_F(AdvancedWindow, EscapeOnAFocusedTabClosesButShiftEscapeDoesNot)
{
    int closed = 0;
    panel->onClosed = [&closed] { ++closed; };
    ASSERT_TRUE(focusOn(find<juce::Button>("advanced.tab.1")));
    // Shift+Escape is not consumed: the peer reports the key unhandled and the panel stays up.
    EXPECT_FALSE(
        press(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(panel->isVisible());
    // Plain Escape is consumed, hides the panel and calls onClosed exactly once.
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(closed, 1);
}
