#include "WindowTestSupport.h"
#include "XWindowPixels.h"

#include "MorVikAudioProcessor.h"
#include "Outside.h"
#include "editor/MorVikAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The editor on screen at scale 1 with a clock the test moves; the timer is stopped
// so that only the test's passes refresh the page.
struct HoverFixture
{
    juce::int64 now = 5'000'000;
    std::unique_ptr<novarilumex::release::ScopedOutside> clock;
    MorVikAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Label* label = nullptr;

    HoverFixture()
    {
        novarilumex::release::Outside outside;
        outside.nowMs = [this] { return now; };
        clock = std::make_unique<novarilumex::release::ScopedOutside>(std::move(outside));
        editor.reset(processor.createEditor());
        dynamic_cast<MorVikAudioProcessorEditor&>(*editor).stopTimer();
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
        pumpMessages(300);
        label = dynamic_cast<juce::Label*>(findById(*editor, "hover.help"));
    }

    ~HoverFixture()
    {
        editor.reset();
        clock.reset();
    }

    // Puts the pointer on a page point (the window shows the page at 1120 / 1280).
    void pointAt(juce::Point<int> page)
    {
        const auto screen = editor->localPointToGlobal(
            juce::Point<float>(page.toFloat() * (1120.0f / 1280.0f)).roundToInt());
        morvik::test::movePointerTo(screen.x, screen.y);
        pumpMessages(150);
    }

    void passAt(double ms)
    {
        now += static_cast<juce::int64>(ms);
        dynamic_cast<MorVikAudioProcessorEditor&>(*editor).timerCallback();
    }
};

} // namespace

TEST(HoverHelp, AppearsAfterThreeSecondsOfRestOnAControlWithATooltip)
{
    HoverFixture h;
    ASSERT_NE(h.label, nullptr);
    h.pointAt({900, 30}); // COPY
    h.passAt(0);
    EXPECT_FALSE(h.label->isVisible());
    h.passAt(2999);
    EXPECT_FALSE(h.label->isVisible());
    h.passAt(1);
    ASSERT_TRUE(h.label->isVisible());
    EXPECT_EQ(h.label->getText(), "Copy the current sound and repeat plan to the other A/B slot.");
    // Near the header the label drops below it.
    EXPECT_EQ(h.label->getY(), 70);
    EXPECT_EQ(h.label->getWidth(), 400);
    EXPECT_EQ(h.label->getHeight(), 52);

    // Any move starts the wait again.
    h.pointAt({640, 500});
    h.passAt(33);
    EXPECT_FALSE(h.label->isVisible());
}

TEST(HoverHelp, AControlWithoutATooltipShowsNothing)
{
    HoverFixture h;
    h.pointAt({1180, 30}); // the ? button has none
    h.passAt(0);
    h.passAt(5000);
    EXPECT_FALSE(h.label->isVisible());
}
