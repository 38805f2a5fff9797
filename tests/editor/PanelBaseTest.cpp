/*
 * Tests the overlay panel that every settings-style panel builds on. Each check uses an OpenPanel
 * fixture sized like the main page, which can count onClosed calls and record whether the panel
 * was already hidden when it was told. The tests cover where the CLOSE button sits on the card,
 * each way of closing the panel (the button, a click outside the card, Escape), inputs that must
 * leave it open, and the painted dimming, card gradient and outline.
 */
#include "EditorTestSupport.h"

#include "editor/panels/PanelBase.h"

#include <gtest/gtest.h>

namespace
{

// A panel laid over the page as the main page lays it, counting how often it tells its owner.
struct OpenPanel
{
    // Declared first so the GUI is set up before the panel is constructed, and torn down after it.
    const juce::ScopedJuceInitialiser_GUI juce;
    PanelBase panel;
    int closedCalls = 0;
    // Records visibility at the moment of the callback, which proves the panel hides before it
    // tells its owner.
    bool visibleWhenTold = true;

    explicit OpenPanel(bool withCallback = true)
    {
        panel.setBounds(0, 0, 1280, 720);
        // Without a callback, onClosed stays unset, which tests that closing still works when no
        // owner listens.
        if (withCallback)
            panel.onClosed = [this]
            {
                ++closedCalls;
                visibleWhenTold = panel.isVisible();
            };
        panel.setVisible(true);
    }

    void clickAt(int x, int y)
    {
        MouseScript mouse(panel);
        // Calls mouseDown directly with a built event, so no window or hit testing is involved.
        panel.mouseDown(mouse.press({static_cast<float>(x), static_cast<float>(y)}));
    }
};

} // namespace

TEST(PanelBase, CarriesCloseAtTheCardsBottomRight)
{
    OpenPanel open;
    auto& panel = open.panel;
    EXPECT_EQ(panel.panelArea, juce::Rectangle<int>(140, 50, 1000, 620));
    EXPECT_EQ(panel.closeButton.getComponentID(), "panel.close");
    EXPECT_EQ(panel.closeButton.getButtonText(), "CLOSE");
    EXPECT_EQ(panel.closeButton.getName(), "CLOSE");
    EXPECT_EQ(panel.closeButton.getParentComponent(), &panel);
    EXPECT_TRUE(panel.closeButton.isVisible());
    EXPECT_TRUE(panel.getWantsKeyboardFocus());
    // The card runs to x 1140 and y 670; the button's right edge at 1116 and bottom at 652 leave a
    // 24-pixel and an 18-pixel margin.
    EXPECT_EQ(panel.closeButton.getBounds(), juce::Rectangle<int>(1024, 622, 92, 30));

    panel.panelArea = {100, 40, 600, 400};
    panel.resized();
    // The button follows the card's area: 700 − 24 − 92 = 584 and 440 − 18 − 30 = 392.
    EXPECT_EQ(panel.closeButton.getBounds(), juce::Rectangle<int>(584, 392, 92, 30));
}

TEST(PanelBase, EveryClosingPathHidesFirstThenTellsTheOwnerOnce)
{
    const struct
    {
        const char* what;
        std::function<void(OpenPanel&)> close;
    } paths[] = {
        {"CLOSE", [](OpenPanel& o) { o.panel.closeButton.onClick(); }},
        {"click right of the card", [](OpenPanel& o) { o.clickAt(1140, 300); }},
        {"click above the card", [](OpenPanel& o) { o.clickAt(500, 49); }},
        {"click at the page corner", [](OpenPanel& o) { o.clickAt(0, 0); }},
        {"Escape", [](OpenPanel& o)
         { EXPECT_TRUE(o.panel.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); }},
    };
    for (const auto& path : paths)
    {
        OpenPanel open;
        path.close(open);
        EXPECT_FALSE(open.panel.isVisible()) << path.what;
        EXPECT_EQ(open.closedCalls, 1) << path.what;
        EXPECT_FALSE(open.visibleWhenTold) << path.what;

        OpenPanel untold(false);
        path.close(untold);
        // The panel hides even with no callback set.
        EXPECT_FALSE(untold.panel.isVisible()) << path.what << " without a callback";
    }
}

TEST(PanelBase, ClicksInsideTheCardAndOtherKeysLeaveItOpen)
{
    OpenPanel open;
    // x 1139 and y 669 are the last column and row inside the card, and x 140, y 50 is its
    // top-left pixel.
    for (const auto& [x, y] :
         {std::pair{1139, 300}, std::pair{140, 50}, std::pair{1139, 669}, std::pair{640, 360}})
        open.clickAt(x, y);
    EXPECT_TRUE(open.panel.isVisible());

    using juce::ModifierKeys;
    // Escape with any modifier is not handled, so the panel stays open.
    for (const int modifier : {ModifierKeys::shiftModifier, ModifierKeys::ctrlModifier,
                               ModifierKeys::altModifier, ModifierKeys::commandModifier})
        EXPECT_FALSE(open.panel.keyPressed(
            juce::KeyPress(juce::KeyPress::escapeKey, ModifierKeys(modifier), 0)))
            << modifier;
    EXPECT_FALSE(open.panel.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(open.panel.keyPressed(juce::KeyPress('a')));
    EXPECT_TRUE(open.panel.isVisible());
    EXPECT_EQ(open.closedCalls, 0);

    // Clicking the edge pixel right of the card closes.
    open.clickAt(1140, 669);
    EXPECT_FALSE(open.panel.isVisible());
}

TEST(PanelBase, DimsThePageAndDrawsTheCard)
{
    OpenPanel open;
    const auto image = snapshot(open.panel, "panel_base");
    // Pixels outside the card show the translucent dimming colour.
    EXPECT_TRUE(colourNear(image.getPixelAt(20, 20), juce::Colour(0xd108090a)));
    EXPECT_TRUE(colourNear(image.getPixelAt(1200, 700), juce::Colour(0xd108090a)));
    // The card's gradient: near its top colour just inside the top, near its bottom colour
    // at the bottom.
    EXPECT_TRUE(colourNear(image.getPixelAt(640, 53), juce::Colour(0xff111315)));
    EXPECT_TRUE(colourNear(image.getPixelAt(640, 666), juce::Colour(0xff090a0b)));
    // The orange outline on the card's left edge.
    const auto edge = image.getPixelAt(140, 360);
    // On the outline, red is high and clearly above blue.
    EXPECT_GT(edge.getRed(), 0x60);
    EXPECT_GT(edge.getRed(), edge.getBlue() + 0x40);
}
