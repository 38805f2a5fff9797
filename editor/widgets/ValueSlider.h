#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace
{

// The editor's slider: a relative drag with a fixed travel (220 pixels for the whole
// range, ten times finer with Shift) that Escape or a focus loss cancels back to the
// value it began with. Double-click types a value; Alt-click calls `onAltClick`.
class ValueSlider : public juce::Slider
{
public:
    static constexpr double pixelsPerRange = 220.0;
    static constexpr double finePixelsPerRange = 2200.0;

    std::function<void()> onAltClick;
    bool dragging = false;
    double dragStartValue = 0.0;
    double dragProportion = 0.0;
    juce::Point<float> lastDragPosition;
    std::optional<juce::MouseEvent> pressEvent;

    ValueSlider()
    {
        setSliderSnapsToMousePosition(false);
        setWantsKeyboardFocus(true);
    }

    ~ValueSlider() override = default;

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (!e.mods.isLeftButtonDown())
            return;
        if (e.mods.isAltDown() && onAltClick)
        {
            onAltClick();
            return;
        }
        lastDragPosition = e.position;
        dragStartValue = getValue();
        dragProportion = valueToProportionOfLength(dragStartValue);
        pressEvent.reset();
        pressEvent.emplace(e);
        dragging = true;
        juce::Slider::mouseDown(e);
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (!dragging)
            return;
        const float movement = getSliderStyle() == LinearHorizontal
                                   ? e.position.x - lastDragPosition.x
                                   : lastDragPosition.y - e.position.y;
        lastDragPosition = e.position;
        const double travel = e.mods.isShiftDown() ? finePixelsPerRange : pixelsPerRange;
        dragProportion = std::clamp(dragProportion + movement / travel, 0.0, 1.0);
        setValue(proportionOfLengthToValue(dragProportion), juce::sendNotificationSync);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        dragging = false;
        pressEvent.reset();
        juce::Slider::mouseUp(e);
    }

    void mouseDoubleClick(const juce::MouseEvent&) override
    {
        if (getTextBoxPosition() != NoTextBox && isTextBoxEditable())
            showTextBox();
    }

    bool keyPressed(const juce::KeyPress& key) override
    {
        if (dragging && key.getKeyCode() == juce::KeyPress::escapeKey &&
            !key.getModifiers().isAnyModifierKeyDown())
        {
            cancelDrag();
            return true;
        }
        // The base moves the value on plain arrow keys without telling anyone a
        // change began; announce it so each press is one undoable host gesture.
        if (!dragging && isPlainArrow(key))
        {
            const ScopedDragNotification notification(*this);
            return juce::Slider::keyPressed(key);
        }
        return juce::Slider::keyPressed(key);
    }

    void focusLost(FocusChangeType cause) override
    {
        if (dragging)
            cancelDrag();
        juce::Slider::focusLost(cause);
    }

    // Puts back the value from before the press and ends the drag as a release would.
    void cancelDrag()
    {
        setValue(dragStartValue, juce::sendNotificationSync);
        if (pressEvent)
            juce::Slider::mouseUp(*pressEvent);
        dragging = false;
        pressEvent.reset();
    }

private:
    static bool isPlainArrow(const juce::KeyPress& key)
    {
        if (key.getModifiers().isAnyModifierKeyDown())
            return false;
        const int code = key.getKeyCode();
        return code == juce::KeyPress::upKey || code == juce::KeyPress::downKey ||
               code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;
    }
};

} // namespace
