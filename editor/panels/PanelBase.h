#pragma once

#include "editor/canvas/Drawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace
{

// The common base of the overlay panels: it dims the whole page, draws one card with the
// panel's contents and carries CLOSE. Every way of closing (the button, a click outside the
// card, Escape) runs the button's own click action, so the owner is always told alike.
class PanelBase : public juce::Component
{
public:
    PanelBase()
    {
        setWantsKeyboardFocus(true);
        closeButton.setComponentID("panel.close");
        closeButton.onClick = [this] { closePanel(); };
        addAndMakeVisible(closeButton);
    }

    ~PanelBase() override = default;

    void mouseDown(const juce::MouseEvent& event) override
    {
        if (!panelArea.contains(event.getPosition()))
            runClose();
    }

    void paint(juce::Graphics& g) override { paintPanel(g); }

    bool keyPressed(const juce::KeyPress& key) override
    {
        const auto modifiers = key.getModifiers();
        if (key.getKeyCode() != juce::KeyPress::escapeKey || modifiers.isShiftDown() ||
            modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown())
            return false;
        runClose();
        return true;
    }

    void resized() override { placeCloseButton(); }

    juce::Rectangle<int> panelArea{140, 50, 1000, 620};
    juce::TextButton closeButton{"CLOSE"};
    std::function<void()> onClosed;

protected:
    // The overlay and the card; subclasses that paint their own content call this first.
    void paintPanel(juce::Graphics& g)
    {
        g.fillAll(juce::Colour(0xd108090a));
        const auto area = panelArea.toFloat();
        card(g, area);
        g.setColour(juce::Colour(0xb2ff7900));
        g.drawRoundedRectangle(area, 12.0f, 1.0f);
    }

    // 24 px in from the card's right edge and 18 px up from its bottom edge.
    void placeCloseButton()
    {
        closeButton.setBounds(panelArea.getRight() - 116, panelArea.getBottom() - 48, 92, 30);
    }

    // The close action, reached the way a click on CLOSE reaches it.
    void runClose()
    {
        if (closeButton.onClick)
            closeButton.onClick();
    }

private:
    void closePanel()
    {
        setVisible(false);
        if (onClosed)
            onClosed();
    }
};

} // namespace
