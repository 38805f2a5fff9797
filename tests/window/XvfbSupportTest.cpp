/*
 * Checks that the test display is a single 1920 × 1080 screen, and that a window put on it has its
 * set size and shows what it painted. The size and pixels are read back through the window's
 * native handle.
 */
#include "WindowTestSupport.h"
#include "XWindowPixels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{

class Filled : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff204060));
        g.setColour(juce::Colour(0xffff7900));
        g.fillRect(0, 0, getWidth() / 2, getHeight());
    }
};

} // namespace

TEST(XvfbSupport, TheScreenIsOneFullHdDisplay)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    ASSERT_EQ(displays.displays.size(), 1);
    EXPECT_EQ(displays.displays[0].totalArea, juce::Rectangle<int>(0, 0, 1920, 1080));
}

TEST(XvfbSupport, AWindowOpensAndShowsWhatItPaints)
{
    Filled window;
    window.setBounds(40, 40, 200, 100);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    pumpMessages(300);
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto handle = reinterpret_cast<unsigned long>(peer->getNativeHandle());

    const auto size = morvik::test::windowSize(handle);
    EXPECT_EQ(size.width, 200);
    EXPECT_EQ(size.height, 100);
    const auto pixels = morvik::test::grabWindow(handle);
    ASSERT_FALSE(pixels.empty());
    // x = 10 falls in the orange left half and x = 190 in the blue right half of the 200 px
    // window; the grabbed pixels carry no alpha byte.
    EXPECT_EQ(pixels.at(10, 50), 0xff7900u);
    EXPECT_EQ(pixels.at(190, 50), 0x204060u);
    window.removeFromDesktop();
}
