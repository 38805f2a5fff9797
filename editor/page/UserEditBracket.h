#pragma once

#include "MorVikAudioProcessor.h"
#include "ParameterSpecs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace
{

// Makes the user's click on a parameter-bound toggle, or pick in a parameter-bound
// box, one undo step. The parameter attachment writes the parameter from its own
// listener after the control has changed; JUCE calls the latest listener first, so
// this one, added after the attachment, runs before it and opens the edit when the
// control differs from its parameter. The control's onClick or onChange runs after
// every listener and closes it. A change that came from the parameter (automation,
// undo, a loaded song) finds the two equal and opens nothing. The parameter's own
// value is compared: the value-tree state's copy may not have caught up yet.
class UserEditBracket : private juce::Button::Listener, private juce::ComboBox::Listener
{
public:
    explicit UserEditBracket(MorVikAudioProcessor& owner) : processor(owner) {}

    ~UserEditBracket() override
    {
        for (auto* button : buttons)
            button->removeListener(this);
        for (auto* box : boxes)
            box->removeListener(this);
    }

    // Call after the control's attachment exists.
    void watch(juce::Button& button, int row)
    {
        button.getProperties().set(rowKey, row);
        button.addListener(this);
        button.onClick = [this] { close(); };
        buttons.push_back(&button);
    }

    void watch(juce::ComboBox& box, int row)
    {
        box.getProperties().set(rowKey, row);
        box.addListener(this);
        box.onChange = [this] { close(); };
        boxes.push_back(&box);
    }

private:
    static constexpr const char* rowKey = "parameterRow";

    float plainValue(const juce::Component& control) const
    {
        const int row = control.getProperties()[rowKey];
        const auto& spec = morvik::parameterSpecs[static_cast<std::size_t>(row)];
        auto* parameter = processor.valueTreeState.getParameter(
            juce::String::fromUTF8(spec.id.data(), static_cast<int>(spec.id.size())));
        return parameter != nullptr ? parameter->convertFrom0to1(parameter->getValue()) : 0.0f;
    }

    void buttonClicked(juce::Button* button) override
    {
        if (button->getToggleState() != (plainValue(*button) >= 0.5f))
            open();
    }

    void comboBoxChanged(juce::ComboBox* box) override
    {
        const int index = box->getSelectedItemIndex();
        if (index >= 0 && static_cast<float>(index) != plainValue(*box))
            open();
    }

    void open()
    {
        processor.beginUserEdit();
        pending = true;
    }

    void close()
    {
        if (!pending)
            return;
        pending = false;
        processor.endUserEdit();
    }

    MorVikAudioProcessor& processor;
    std::vector<juce::Button*> buttons;
    std::vector<juce::ComboBox*> boxes;
    bool pending = false;
};

} // namespace
