#include "E2eSupport.h"
#include "PrivateUserDatabase.h"
#include "XWindowPixels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{

void pumpMessages(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

} // namespace

// A host's round trip through the real bundle: load, open the editor in a window of
// its own, look at it from outside the process, close it and unload, twice over.
TEST(PluginWindow, OpensDrawsClosesAndUnloadsTwice)
{
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        auto plugin = loadMorvik();
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(plugin->hasEditor());

        std::unique_ptr<juce::AudioProcessorEditor> window(plugin->createEditorIfNeeded());
        ASSERT_NE(window, nullptr);
        window->setTopLeftPosition(60, 60);
        window->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        window->setVisible(true);
        pumpMessages(800);

        EXPECT_EQ(window->getWidth(), 1120);
        EXPECT_EQ(window->getHeight(), 630);
        ASSERT_NE(window->getPeer(), nullptr);
        const auto handle = reinterpret_cast<unsigned long>(window->getPeer()->getNativeHandle());
        const auto size = morvik::test::windowSize(handle);
        EXPECT_EQ(size.width, 1120);
        EXPECT_EQ(size.height, 630);

        // The plug-in draws into an X window of its own inside the host's: what the
        // server shows there is the page, not a flat fill.
        const auto pixels = morvik::test::grabWindow(handle);
        ASSERT_FALSE(pixels.empty());
        EXPECT_GT(pixels.distinctColours(), 50u);

        // On screen, the support reminder has met the user: the schedule is kept in the
        // maker's shared folder of the private home this program answers with.
        const auto schedule = juce::File(morvik::test::privateUserHome())
                                  .getChildFile(".config/NOVARILUMEX/Shared/support-v1.txt");
        EXPECT_TRUE(schedule.existsAsFile());

        // As a host closes it: the view is told it is removed, then its window goes.
        window.reset();
        pumpMessages(100);
        EXPECT_EQ(plugin->getActiveEditor(), nullptr);
        plugin->releaseResources();
        plugin.reset();
        pumpMessages(100);
    }
}
