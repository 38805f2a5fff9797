#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace
{

// A step button: drawn in the step ribbon, or an invisible target centred on a graph point.
// Return without modifiers activates it (opens the step); a double-click types its value.
class RepeatHit : public juce::TextButton
{
public:
    std::function<void()> onActivate;
    std::function<void()> onDoubleClick;
    bool drawn = false;

    void mouseDoubleClick(const juce::MouseEvent& event) override
    {
        if (event.mods.isPopupMenu())
            return;
        if (onDoubleClick)
            onDoubleClick();
    }

    bool keyPressed(const juce::KeyPress& key) override
    {
        if (key.getKeyCode() == juce::KeyPress::returnKey &&
            !key.getModifiers().isAnyModifierKeyDown())
        {
            if (onActivate)
                onActivate();
            return true;
        }
        return juce::TextButton::keyPressed(key);
    }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        if (drawn)
            juce::TextButton::paintButton(g, highlighted, down);
    }
};

} // namespace
