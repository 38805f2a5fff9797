#pragma once

#include "MorVikAudioProcessor.h"
#include "ParameterSpecs.h"
#include "editor/widgets/DurationOrder.h"
#include "editor/widgets/ValueSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{

// The synced TIME knob's travel for the processor's current meter.
inline DurationOrder durationOrder(const MorVikAudioProcessor& processor)
{
    return durationOrderFor(processor.beatsPerBar.load(std::memory_order_relaxed));
}

// A rotary ValueSlider bound to one parameter. Alt-click returns the parameter to the
// loaded preset's value as one undo step; the synced TIME knob runs through the note
// divisions by their length rather than by their index.
class Knob : public ValueSlider
{
public:
    MorVikAudioProcessor& processor;
    int parameterIndex;

    Knob(MorVikAudioProcessor& owner, int index) : processor(owner), parameterIndex(index)
    {
        setSliderStyle(RotaryVerticalDrag);
        setTextBoxStyle(TextBoxBelow, false, 110, 24);
        setMouseDragSensitivity(static_cast<int>(pixelsPerRange));
        setWantsKeyboardFocus(true);
        onAltClick = [this] { resetToLoadedValue(); };
    }

    ~Knob() override = default;

    double proportionOfLengthToValue(double proportion) override
    {
        if (parameterIndex != morvik::paramTimeDivision)
            return ValueSlider::proportionOfLengthToValue(proportion);
        const auto order = durationOrder(processor);
        return order[static_cast<std::size_t>(roundedDivision(proportion * 19.0))];
    }

    double valueToProportionOfLength(double value) override
    {
        if (parameterIndex != morvik::paramTimeDivision)
            return ValueSlider::valueToProportionOfLength(value);
        const auto order = durationOrder(processor);
        const int division = roundedDivision(value);
        const auto position = std::find(order.begin(), order.end(), division) - order.begin();
        return static_cast<double>(position) / 19.0;
    }

    // Sets the parameter back to the loaded sound's value; one step of the undo history.
    void resetToLoadedValue()
    {
        processor.beginUserEdit();
        const auto index = static_cast<unsigned>(parameterIndex);
        if (index < static_cast<unsigned>(morvik::parameterCount))
        {
            float loaded = 0.0f;
            {
                const std::lock_guard<std::mutex> lock(processor.soundLock);
                loaded = processor.baseline[index];
            }
            const auto& spec = morvik::parameterSpecs[index];
            const auto id =
                juce::String::fromUTF8(spec.id.data(), static_cast<int>(spec.id.size()));
            if (auto* parameter = processor.valueTreeState.getParameter(id))
            {
                const float target = std::isfinite(loaded)
                                         ? std::clamp(loaded, spec.minValue, spec.maxValue)
                                         : spec.defaultValue;
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost(parameter->convertTo0to1(target));
                parameter->endChangeGesture();
            }
        }
        processor.endUserEdit();
    }

private:
    // A division index from a position, rounded half to even and kept in 0..19.
    static int roundedDivision(double position)
    {
        if (!std::isfinite(position))
            return 0;
        return static_cast<int>(std::clamp(std::nearbyint(position), 0.0, 19.0));
    }
};

} // namespace
