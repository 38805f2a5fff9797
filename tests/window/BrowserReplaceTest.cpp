// The replace question of SAVE CURRENT, answered through the real JUCE alert window.

#include "WindowTestSupport.h"
#include "tests/editor/BrowserTestSupport.h"

#include "BinaryXml.h"
#include "SoundFingerprint.h"

#include <gtest/gtest.h>

namespace
{

void pump(int milliseconds = 50)
{
    pumpMessages(milliseconds);
}

// The alert window on screen, waiting for an answer; null when there is none.
juce::AlertWindow* openQuestion()
{
    // Polls for up to 40 × 25 ms, about a second, for a modal AlertWindow.
    for (int i = 0; i < 40; ++i)
    {
        if (auto* alert =
                dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent()))
            return alert;
        pump(25);
    }
    return nullptr;
}

void answer(juce::AlertWindow& alert, const juce::String& buttonText)
{
    // Finds the button among the alert's direct children by its text, clicks it, then waits up to
    // about a second for the modal to close.
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            if (button->getButtonText() == buttonText)
            {
                button->triggerClick();
                for (int i = 0; i < 40 && juce::Component::getCurrentlyModalComponent() != nullptr;
                     ++i)
                    pump(25);
                return;
            }
    ADD_FAILURE() << "no button " << buttonText;
}

class BrowserReplaceTest : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // A temporary window, with no title bar, is enough for the alert to have a real owner on
        // screen.
        browser->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        browser->setVisible(true);
        // The first save asks nothing.
        browser->saveName.setText("Dub", false);
        browser->save.onClick();
        // The first save of a new name must write at once, with no question.
        ASSERT_EQ(openQuestion(), nullptr);
        // Keeps the first save's bytes so each test can tell whether the file was rewritten.
        ASSERT_TRUE(file.loadFileAsData(firstBytes));
        // Then the sound changes and the same name, spelled with a trailing dot, is saved.
        setPlain("mix", 0.83f);
        // "Dub." is cleaned to the same file name as "Dub", so the next save would replace that
        // file.
        browser->saveName.setText("Dub.", false);
    }

    void TearDown() override
    {
        // Closes an alert a failed test left open before the browser goes.
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState(0);
        pump();
        BrowserTest::TearDown();
    }

    juce::File file = home.presets.getChildFile("Dub.morvikpreset");
    juce::MemoryBlock firstBytes;
};

} // namespace

TEST_F(BrowserReplaceTest, AsksAboutTheFileItWillWriteAndReplacesItWhenConfirmed)
{
    // The fingerprint of the changed sound is taken before saving, to compare with what the file
    // and the processor record.
    const auto changed = fingerprint();
    browser->save.onClick();
    auto* alert = openQuestion();
    ASSERT_NE(alert, nullptr) << "the cleaned name matches an existing file: ask first";
    EXPECT_EQ(alert->getName(), "Replace user preset?");
    EXPECT_EQ(alert->getDescription(),
              "Replace user preset?. Replace the saved preset 'Dub'? This cannot be undone.");
    EXPECT_EQ(alert->getNumButtons(), 2);
    // Before the answer nothing is written and no second file appears.
    EXPECT_EQ(home.presetNames(), juce::StringArray("Dub.morvikpreset")) << "nothing yet";

    answer(*alert, "Replace");
    EXPECT_EQ(home.presetNames(), juce::StringArray("Dub.morvikpreset"));
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    EXPECT_NE(bytes, firstBytes);
    const auto tree = morvik::treeFromBinary(bytes.getData(), bytes.getSize());
    // The rewritten file carries the changed sound's fingerprint, as text.
    EXPECT_EQ(tree["loadedFingerprint"].toString(), juce::String(morvik::fingerprintText(changed)));
    underSoundLock(
        [&](MorVikAudioProcessor& p)
        {
            // After the replace, the processor names the user preset "USER:Dub" and records the
            // new fingerprint as loaded.
            EXPECT_EQ(p.presetId, "USER:Dub");
            EXPECT_EQ(p.loadedFingerprint, changed);
            return 0;
        });
    EXPECT_EQ(listedUserNames(), juce::StringArray("Dub"));
}

TEST_F(BrowserReplaceTest, CancelKeepsTheFileAndTheSound)
{
    const auto before = sound();
    browser->save.onClick();
    auto* alert = openQuestion();
    ASSERT_NE(alert, nullptr);
    answer(*alert, "Cancel");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    // Cancel leaves the file byte for byte as first saved and the sound unchanged.
    EXPECT_EQ(bytes, firstBytes);
    EXPECT_EQ(sound(), before);
    EXPECT_EQ(home.presetNames(), juce::StringArray("Dub.morvikpreset"));
}

TEST_F(BrowserReplaceTest, ClosingTheBrowserWithTheQuestionOpenWritesNothing)
{
    browser->save.onClick();
    ASSERT_NE(openQuestion(), nullptr);
    // Destroying the browser while the alert is open must close the alert and leave the file as it
    // was.
    browser.reset();
    pump();
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    EXPECT_EQ(bytes, firstBytes);
}
