/*
 * Drives the Reminder card inside a real on-desktop editor, with links, clipboard, clock and user
 * lookup replaced by fakes and a temporary home folder. HostWindow puts the editor on the desktop,
 * and pump runs the message loop. This matters because the card claims the store only once its
 * editor is on screen. The tests then check the card's visibility, the stored state and the
 * visible lock file. Card placement and layout, each answer button, keyboard behaviour and
 * background darkening are covered too.
 */
#include "Addresses.h"
#include "Outside.h"
#include "PrivateHomeLookup.h"
#include "Reminder.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace novarilumex::release;
using releasetest::TestProcessor;
using State = ReminderStore::State;

namespace
{

constexpr juce::int64 week = ReminderStore::oneWeekMs;
constexpr juce::int64 day = 86400000;
constexpr juce::int64 t0 = 1'760'000'000'000;

// Runs the message loop briefly so that queued visibility and move notifications reach the card
// before the test checks it.
void pump(int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// An editor that carries the card and hooks it up the way the plug-in's window does.
class ReminderEditor : public juce::AudioProcessorEditor
{
public:
    ReminderEditor(juce::AudioProcessor& processor, int width, int height)
        : juce::AudioProcessorEditor(processor)
    {
        setSize(width, height);
        // Attached after setSize, so the card starts at the bounds for this size: at 700x394 the
        // test sees 268, 276, 418, 104 even before the window is shown.
        reminder.attachTo(*this);
    }

    Reminder reminder;
};

// The host's window around one editor.
class HostWindow : public juce::Component
{
public:
    // The default size of 700x394 matches the first row of the placement table.
    HostWindow(juce::AudioProcessor::WrapperType wrapper, int width = 700, int height = 394)
        : processor(TestProcessor::make(wrapper)),
          editor(std::make_unique<ReminderEditor>(*processor, width, height))
    {
        addAndMakeVisible(*editor);
        setBounds(100, 100, width, height);
    }
    ~HostWindow() override
    {
        // The editor, and with it the card, is destroyed before the window leaves the desktop.
        editor.reset();
        removeFromDesktop();
    }

    void open()
    {
        // The window is added to the desktop only once, so reopening after a hide just makes it
        // visible again.
        if (!isOnDesktop())
            addToDesktop(0);
        setVisible(true);
        pump();
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    Reminder& card() { return editor->reminder; }

    std::unique_ptr<TestProcessor> processor;
    std::unique_ptr<ReminderEditor> editor;
};

class ReminderWindowTest : public ::testing::Test
{
protected:
    // A temporary home path, created in SetUp. The reminder folder is expected under its .config,
    // and SetUp asserts that reminderFolder resolves there.
    juce::File home = juce::File::createTempFile("home");
    juce::File folder =
        home.getChildFile(".config").getChildFile("NOVARILUMEX").getChildFile("Shared");
    juce::File stateFile = folder.getChildFile("support-v1.txt");
    // Eight days after t0, past the nextShow that seedDue writes, so a seeded card is due; tests
    // advance this value to move the fake clock.
    juce::int64 now = t0 + 8 * day;
    juce::StringArray opened;
    // Initialised after now and opened, which the fake callbacks reach through this.
    ScopedOutside scope{fakes()};

    void SetUp() override
    {
        ASSERT_TRUE(home.createDirectory().wasOk());
        // The fake user database is privateHomeLookup; setting this path is what makes
        // reminderFolder resolve under the temporary home.
        morvik::test::privateHome = home.getFullPathName().toStdString();
        ASSERT_EQ(reminderFolder(), folder);
    }
    void TearDown() override { home.deleteRecursively(); }

    Outside fakes()
    {
        Outside fake;
        fake.openLink = [this](const juce::String& address)
        {
            opened.add(address);
            return true;
        };
        fake.copyText = [](const juce::String&) {};
        fake.nowMs = [this] { return now; };
        fake.userDatabase = morvik::test::privateHomeLookup;
        return fake;
    }

    void seedDue() const
    {
        ASSERT_TRUE(folder.createDirectory().wasOk());
        // A due state: nextShow = t0 + week comes before now = t0 + 8 days.
        ASSERT_TRUE(ReminderStore(folder).write({t0, t0 + week, t0 + day, false}));
    }

    State stored() const
    {
        State state;
        EXPECT_TRUE(ReminderStore(folder).read(state));
        return state;
    }

    // Whether another instance could show its card now.
    bool visibleLockIsFree() const
    {
        // The lock is free exactly when a fresh Lock can take it; the temporary Lock releases it
        // again at the end of the statement.
        return ReminderStore::Lock(folder.getChildFile("support-visible.lock")).held();
    }
};

constexpr auto vst3 = juce::AudioProcessor::wrapperType_VST3;

} // namespace

TEST(ReminderPlacementTest, CardSitsInTheBottomRightCorner)
{
    // The card is 418x104, placed 14 pixels from the right and bottom edges: 700 - 418 - 14 = 268
    // and 394 - 104 - 14 = 276. On small editors it shrinks to keep 14 pixels on every side (300 -
    // 28 = 272, 100 - 28 = 72). It never drops below zero size, as the 20x10 row shows.
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> table[] = {
        {{0, 0, 700, 394}, {268, 276, 418, 104}},
        {{0, 0, 1120, 630}, {688, 512, 418, 104}},
        {{0, 0, 2240, 1260}, {1808, 1142, 418, 104}},
        {{0, 0, 300, 100}, {14, 14, 272, 72}},
        {{0, 0, 20, 10}, {14, 14, 0, 0}},
    };
    for (const auto& [editor, card] : table)
        EXPECT_EQ(reminderBounds(editor.getWidth(), editor.getHeight()), card) << editor.toString();
}

TEST_F(ReminderWindowTest, ShowsOnlyOnScreenAfterASuccessfulClaim)
{
    seedDue();
    HostWindow host(vst3);
    EXPECT_FALSE(host.card().isVisible());
    EXPECT_EQ(host.card().getBounds(), juce::Rectangle<int>(268, 276, 418, 104));
    // Not on screen yet: nothing claimed, nothing written.
    EXPECT_EQ(stored().lastSeen, t0 + day);

    host.open();
    EXPECT_TRUE(host.card().isVisible());
    // The card must be the last child so that it draws above everything else in the editor.
    EXPECT_EQ(host.editor->getIndexOfChildComponent(&host.card()),
              host.editor->getNumChildComponents() - 1);
    // The claim ran on opening: lastSeen is now, and nextShow is unchanged.
    EXPECT_EQ(stored(), (State{t0, t0 + week, now, false}));
    EXPECT_FALSE(visibleLockIsFree());

    // The card follows the editor's size.
    host.editor->setSize(1120, 630);
    // The new bounds are 1120 - 418 - 14 = 688 and 630 - 104 - 14 = 512.
    EXPECT_EQ(host.card().getBounds(), juce::Rectangle<int>(688, 512, 418, 104));
}

TEST_F(ReminderWindowTest, FirstSightStartsTheWeekWithoutACard)
{
    HostWindow host(vst3);
    host.open();
    EXPECT_FALSE(host.card().isVisible());
    // With no state file, opening records a first sighting and starts the week from now.
    EXPECT_EQ(stored(), (State{now, now + week, now, false}));
}

TEST_F(ReminderWindowTest, LeavingTheScreenHidesTheCardAndFreesTheLock)
{
    seedDue();
    HostWindow host(vst3);
    host.open();
    ASSERT_TRUE(host.card().isVisible());

    host.setVisible(false);
    pump();
    EXPECT_FALSE(host.card().isVisible());
    // Hiding drops the card's store, which frees the visible lock for other instances.
    EXPECT_EQ(host.card().store, nullptr);
    EXPECT_TRUE(visibleLockIsFree());

    // Back on screen and still due: it claims again.
    now += day;
    host.setVisible(true);
    pump();
    EXPECT_TRUE(host.card().isVisible());
    EXPECT_EQ(stored().lastSeen, now);
}

TEST_F(ReminderWindowTest, AnEditorOffEveryDisplayShowsNoCard)
{
    seedDue();
    HostWindow host(vst3);
    host.setTopLeftPosition(5000, 5000);
    host.open();
    EXPECT_FALSE(host.card().isVisible());
    // Off every display the claim does not run, so lastSeen stays at the seeded t0 + day.
    EXPECT_EQ(stored().lastSeen, t0 + day);

    host.setTopLeftPosition(200, 200);
    pump();
    EXPECT_TRUE(host.card().isVisible());

    host.setTopLeftPosition(-3000, 200);
    pump();
    EXPECT_FALSE(host.card().isVisible());
    EXPECT_TRUE(visibleLockIsFree());
}

TEST_F(ReminderWindowTest, TwoEditorsShowOneCardAtMost)
{
    seedDue();
    HostWindow first(vst3);
    HostWindow second(juce::AudioProcessor::wrapperType_AudioUnit);
    second.setTopLeftPosition(900, 500);
    first.open();
    second.open();
    // Both editors claim when opened, and the visible lock lets exactly one card show.
    EXPECT_EQ(int(first.card().isVisible()) + int(second.card().isVisible()), 1);

    // Closing the shown one lets the other show its card on its next appearance.
    first.editor.reset();
    // The test expects the first window, opened first, to be the one showing: resetting its editor
    // alone frees the lock.
    EXPECT_TRUE(visibleLockIsFree());
    // Hiding and then showing again makes the second card claim anew.
    second.setVisible(false);
    second.setVisible(true);
    pump();
    EXPECT_TRUE(second.card().isVisible());
}

TEST_F(ReminderWindowTest, OfflineRendersAndUnknownFormatsTouchNothing)
{
    {
        HostWindow host(juce::AudioProcessor::wrapperType_Undefined);
        host.open();
        EXPECT_FALSE(host.card().isVisible());
    }
    {
        HostWindow host(vst3);
        // A non-realtime processor, as used for offline rendering, must not set up a store at all.
        host.processor->setNonRealtime(true);
        host.open();
        EXPECT_FALSE(host.card().isVisible());
        EXPECT_EQ(host.card().store, nullptr);
    }
    // Neither case created the reminder folder.
    EXPECT_FALSE(folder.exists());
}

TEST_F(ReminderWindowTest, NotNowAndTheCloseButtonSnoozeForAWeek)
{
    // Member pointers let both buttons run through the same steps; each round gets a fresh window
    // and a fresh due state.
    for (auto button : {&Reminder::notNowButton, &Reminder::dismissButton})
    {
        seedDue();
        HostWindow host(vst3);
        host.open();
        ASSERT_TRUE(host.card().isVisible());
        // The answer lands 3 ms after the claim, so the expected nextShow shows that the snooze is
        // counted from the answer time.
        now += 3;
        (host.card().*button).onClick();
        EXPECT_FALSE(host.card().isVisible());
        EXPECT_EQ(stored(), (State{t0, now + week, now, false}));
        EXPECT_TRUE(visibleLockIsFree());
    }
    // Neither button opens a link.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ReminderWindowTest, SupportSnoozesAndOpensTheSupportPage)
{
    seedDue();
    HostWindow host(vst3);
    host.open();
    host.card().supportButton.onClick();
    EXPECT_FALSE(host.card().isVisible());
    EXPECT_EQ(stored(), (State{t0, now + week, now, false}));
    // The fake records exactly one address: siteAddress followed by /support.
    EXPECT_EQ(opened, juce::StringArray(juce::String(siteAddress) + "/support"));
}

TEST_F(ReminderWindowTest, DontShowAgainSticks)
{
    seedDue();
    {
        HostWindow host(vst3);
        host.open();
        host.card().neverButton.onClick();
        EXPECT_FALSE(host.card().isVisible());
        EXPECT_TRUE(stored().neverShow);
    }
    // A year later the neverShow flag still keeps the card hidden.
    now += 52 * week;
    HostWindow later(vst3);
    later.open();
    EXPECT_FALSE(later.card().isVisible());
}

TEST_F(ReminderWindowTest, AnUnsavableDontShowAgainKeepsTheCard)
{
    seedDue();
    HostWindow host(vst3);
    host.open();
    ASSERT_TRUE(host.card().isVisible());

    // The state file can no longer be read or replaced.
    ASSERT_TRUE(stateFile.deleteFile());
    // A non-empty directory at the state path can be neither parsed nor replaced, so the
    // never-show answer fails.
    ASSERT_TRUE(stateFile.createDirectory().wasOk());
    ASSERT_TRUE(stateFile.getChildFile("blocker").create().wasOk());
    host.card().neverButton.onClick();
    EXPECT_TRUE(host.card().isVisible());
    // The failed save keeps the card on screen and the lock held, and the button says it could not
    // save.
    EXPECT_EQ(host.card().neverButton.getButtonText(), "Could not save");
    EXPECT_FALSE(visibleLockIsFree());

    // Another answer still closes it.
    host.card().notNowButton.onClick();
    EXPECT_FALSE(host.card().isVisible());
    EXPECT_TRUE(visibleLockIsFree());

    // Once the file is sound again, the next appearance offers the choice afresh.
    ASSERT_TRUE(stateFile.deleteRecursively());
    seedDue();
    host.setVisible(false);
    host.setVisible(true);
    pump();
    EXPECT_TRUE(host.card().isVisible());
    // On reappearing, the button offers its normal text again.
    EXPECT_EQ(host.card().neverButton.getButtonText(), "Don't show again");
}

TEST_F(ReminderWindowTest, ButtonsLeaveTheKeyboardToTheHost)
{
    HostWindow host(vst3);
    auto& card = host.card();
    // Neither the card nor its buttons take keyboard focus, even on a click, so key presses stay
    // with the host.
    EXPECT_EQ(card.getTitle(), "Support NOVARILUMEX");
    EXPECT_FALSE(card.getWantsKeyboardFocus());
    const juce::TextButton* order[] = {&card.supportButton, &card.notNowButton, &card.neverButton,
                                       &card.dismissButton};
    const char* texts[] = {"Support NOVARILUMEX", "Not now", "Don't show again", "X"};
    // Exactly four children, in this order.
    ASSERT_EQ(card.getNumChildComponents(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(card.getChildComponent(i), order[i]);
        EXPECT_EQ(order[i]->getButtonText(), texts[i]);
        EXPECT_TRUE(order[i]->isVisible());
        EXPECT_FALSE(order[i]->getWantsKeyboardFocus());
        EXPECT_FALSE(order[i]->getMouseClickGrabsKeyboardFocus());
    }
    EXPECT_EQ(card.dismissButton.getTitle(), "Dismiss support reminder");
    EXPECT_EQ(card.dismissButton.getTooltip(), "Not now");

    // Inner area 398 x 84: close at the top right, the answers along the bottom.
    EXPECT_EQ(card.dismissButton.getBounds(), juce::Rectangle<int>(380, 10, 28, 24));
    // The answer buttons sit on the bottom row: 66 + 28 = 94 = 104 - 10. They are spaced 4 pixels
    // apart: 12 + 167 + 4 = 183 and 183 + 86 + 4 = 273, ending at 406. The close button ends at
    // 380 + 28 = 408 = 418 - 10.
    EXPECT_EQ(card.supportButton.getBounds(), juce::Rectangle<int>(12, 66, 167, 28));
    EXPECT_EQ(card.notNowButton.getBounds(), juce::Rectangle<int>(183, 66, 86, 28));
    EXPECT_EQ(card.neverButton.getBounds(), juce::Rectangle<int>(273, 66, 133, 28));
}

TEST_F(ReminderWindowTest, CardDarkensABrightBackground)
{
    HostWindow host(vst3);
    auto& card = host.card();
    card.setVisible(true);
    // 0xc8 is 200, and 200 / 2.6 is about 76.9; the expected 0x4c is 76, so the result is
    // truncated. Channels of 0x20 are already dark and stay unchanged.
    const std::pair<juce::uint32, juce::uint32> table[] = {
        {0xff202830, 0xff202830}, // dark enough as it is
        {0xffc8c8c8, 0xff4c4c4c}, // each channel times 1 / 2.6
    };
    for (const auto& [background, painted] : table)
    {
        card.setColour(juce::ResizableWindow::backgroundColourId, juce::Colour(background));
        const auto image = card.createComponentSnapshot(card.getLocalBounds(), true, 1.0f);
        EXPECT_EQ(image.getPixelAt(3, 50).getARGB(), painted);
        // Each snapshot is also saved as a PNG in the snapshot folder the build defines; if the
        // file cannot be opened, the test does not fail.
        juce::File(MORVIK_SNAPSHOT_DIR).createDirectory();
        juce::PNGImageFormat png;
        juce::FileOutputStream out(
            juce::File(MORVIK_SNAPSHOT_DIR)
                .getChildFile("reminder-" +
                              juce::String::toHexString(static_cast<int>(background)) + ".png"));
        if (out.openedOk())
        {
            // FileOutputStream appends to an existing file, so it rewinds and truncates first to
            // replace an earlier snapshot.
            out.setPosition(0);
            out.truncate();
            png.writeImageToStream(image, out);
        }
    }
}
