/*
 * Drives the plug-in editor on screen against a reminder schedule kept in a temporary home folder.
 * The fixture replaces the outside world with fakes: opening links and copying text do nothing,
 * the clock reads the fixture's `now`, and the user lookup goes to that home. Each test builds a
 * processor of a chosen plug-in format and may first seed a due schedule. It then opens the editor
 * on the desktop, pumps messages so the card can appear, and checks the card, the state file under
 * `folder` and the visible lock.
 */
#include "MorVikAudioProcessor.h"
#include "Outside.h"
#include "PrivateHomeLookup.h"
#include "ReminderStore.h"
#include "WindowTestSupport.h"
#include "editor/MorVikAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using novarilumex::release::Outside;
using novarilumex::release::ReminderStore;
using novarilumex::release::ScopedOutside;

namespace
{

constexpr juce::int64 week = ReminderStore::oneWeekMs;
// Milliseconds in a day: 24 × 60 × 60 × 1000.
constexpr juce::int64 day = 86400000;
constexpr juce::int64 firstMet = 1'760'000'000'000;

std::unique_ptr<MorVikAudioProcessor> processorAs(juce::AudioProcessor::WrapperType wrapper)
{
    // The format is read when the processor is constructed, so it is set just before and put back
    // to undefined afterwards, leaving later processors unaffected.
    juce::AudioProcessor::setTypeOfNextNewPlugin(wrapper);
    auto processor = std::make_unique<MorVikAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

class ReminderOnEditor : public ::testing::Test
{
protected:
    juce::File home = juce::File::createTempFile("home");
    juce::File folder =
        home.getChildFile(".config").getChildFile("NOVARILUMEX").getChildFile("Shared");
    juce::File stateFile = folder.getChildFile(ReminderStore::stateFileName);
    juce::int64 now = firstMet + 8 * day;
    ScopedOutside scope{fakes()};

    void SetUp() override
    {
        ASSERT_TRUE(home.createDirectory().wasOk());
        // Points the lookup behind fake.userDatabase at the temporary home, which puts `folder`
        // under it.
        morvik::test::privateHome = home.getFullPathName().toStdString();
    }
    void TearDown() override { home.deleteRecursively(); }

    Outside fakes()
    {
        Outside fake;
        fake.openLink = [](const juce::String&) { return true; };
        fake.copyText = [](const juce::String&) {};
        // Captures `this`, so the clock reads `now` at each call rather than its value when the
        // fakes were built.
        fake.nowMs = [this] { return now; };
        fake.userDatabase = morvik::test::privateHomeLookup;
        return fake;
    }

    // The schedule as it stands a day after the reminder became due.
    void seedDue() const
    {
        ASSERT_TRUE(folder.createDirectory().wasOk());
        // With now at firstMet + 8 days and the second value at firstMet + 7 days, the seeded
        // schedule is one day past due.
        ASSERT_TRUE(
            ReminderStore(folder).write({firstMet, firstMet + week, firstMet + day, false}));
    }

    static std::unique_ptr<MorVikAudioProcessorEditor> openOnScreen(MorVikAudioProcessor& processor)
    {
        // createEditor returns a raw pointer; ownership passes to the unique_ptr here.
        std::unique_ptr<MorVikAudioProcessorEditor> editor(
            dynamic_cast<MorVikAudioProcessorEditor*>(processor.createEditor()));
        editor->setTopLeftPosition(40, 40);
        editor->addToDesktop(0);
        editor->setVisible(true);
        // Gives the window time to appear and the editor's timers time to run before the caller
        // looks at the card.
        pumpMessages(200);
        return editor;
    }
};

} // namespace

// The window carries the card above the page, in its bottom-right corner, and the card
// follows the window's size.
TEST_F(ReminderOnEditor, ADueReminderShowsAboveThePageAndFollowsTheWindowSize)
{
    seedDue();
    auto processor = processorAs(juce::AudioProcessor::wrapperType_VST3);
    auto editor = openOnScreen(*processor);
    auto& card = editor->reminder;

    EXPECT_TRUE(card.isVisible());
    // Above the page: only the always-on-top resize corner may lie higher.
    const auto& children = editor->getChildren();
    // Every child after the card in z-order must be always-on-top, and an index above 0 means the
    // page lies beneath it.
    for (int i = children.indexOf(&card) + 1; i < children.size(); ++i)
        EXPECT_TRUE(children[i]->isAlwaysOnTop());
    EXPECT_GT(children.indexOf(&card), 0);
    EXPECT_EQ(card.getBounds(), juce::Rectangle<int>(688, 512, 418, 104));
    EXPECT_FALSE(card.hasKeyboardFocus(true));

    editor->setSize(1400, 788);
    // 968 + 418 = 1386 and 670 + 104 = 774 leave the card 14 px from the right and bottom edges of
    // the 1400 × 788 window, at the same 418 × 104 size.
    EXPECT_EQ(card.getBounds(), juce::Rectangle<int>(968, 670, 418, 104));

    // Not now hides the card and pushes the next showing one week past the fake clock.
    card.notNowButton.triggerClick();
    pumpMessages(50);
    EXPECT_FALSE(card.isVisible());
    ReminderStore::State state;
    ASSERT_TRUE(ReminderStore(folder).read(state));
    EXPECT_EQ(state.nextShow, now + week);
    editor->removeFromDesktop();
}

// Closing the window lets another instance show its card.
TEST_F(ReminderOnEditor, ClosingTheWindowReleasesTheCardForOtherInstances)
{
    seedDue();
    auto processor = processorAs(juce::AudioProcessor::wrapperType_VST3);
    auto editor = openOnScreen(*processor);
    ASSERT_TRUE(editor->reminder.isVisible());
    // A fresh Lock on the same file cannot hold it while this editor's card is up.
    EXPECT_FALSE(ReminderStore::Lock(folder.getChildFile(ReminderStore::visibleLockName)).held());

    // The editor comes off the desktop before it is destroyed, and the lock is free only once it
    // is gone.
    editor->removeFromDesktop();
    editor.reset();
    EXPECT_TRUE(ReminderStore::Lock(folder.getChildFile(ReminderStore::visibleLockName)).held());
}

// A processor that does not know its format (as in these tests' other windows) never
// touches the schedule.
TEST_F(ReminderOnEditor, AnEditorOfAnUnknownFormatShowsNoCardAndWritesNothing)
{
    auto processor = processorAs(juce::AudioProcessor::wrapperType_Undefined);
    auto editor = openOnScreen(*processor);
    EXPECT_FALSE(editor->reminder.isVisible());
    // The schedule folder is never created, so nothing was written.
    EXPECT_FALSE(folder.exists());
    editor->removeFromDesktop();
}
