/*
 * Applies the parameter table: it clamps single plain values to their spec and builds the full
 * array of defaults.
 */
#include "ParameterSpecs.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

float clampParameterValue(int index, float value)
{
    const auto& spec = parameterSpecs[static_cast<std::size_t>(index)];
    if (!std::isfinite(value))
        return spec.defaultValue;
    // For example, feedback 1.2 becomes 0.95, and a NaN feedback becomes its default 0.35.
    return std::clamp(value, spec.minValue, spec.maxValue);
}

ParameterValues defaultParameterValues()
{
    ParameterValues values{};
    for (int i = 0; i < parameterCount; ++i)
        values[static_cast<std::size_t>(i)] =
            parameterSpecs[static_cast<std::size_t>(i)].defaultValue;
    return values;
}

} // namespace morvik
