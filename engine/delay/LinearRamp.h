#pragma once

#include <cstdint>

namespace morvik
{

// Smooths one value linearly towards its target over a given number of samples.
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    std::int32_t remaining = 0;

    void snap(float value)
    {
        current = target = value;
        remaining = 0;
    }

    // Unprimed ramps snap; a primed ramp restarts only for a new value, so a running ramp
    // towards the same value is left alone. NaN never equals the target and always restarts.
    void setTarget(float value, std::int32_t length, bool primed)
    {
        if (!primed)
        {
            snap(value);
            return;
        }
        if (value == target)
            return;
        target = value;
        remaining = length;
        step = (value - current) / static_cast<float>(length);
    }

    // Called once per sample before the value is used; lands exactly on the target.
    void advance()
    {
        if (remaining <= 0)
            return;
        current += step;
        if (--remaining == 0)
            current = target;
    }

    bool moving() const { return remaining > 0; }
};

} // namespace morvik
