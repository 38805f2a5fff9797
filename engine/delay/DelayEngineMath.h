#pragma once

#include <algorithm>
#include <cmath>

// Small value-hygiene helpers shared by the engine's translation units.
namespace morvik::engine
{

constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;

// Decaying states are stored as 0 before they could turn denormal.
inline float flushed(float v)
{
    return std::fabs(v) < 1e-25f ? 0.0f : v;
}

// Samples entering or leaving the engine: non-finite becomes 0, the rest is limited to +-64.
inline float sanitisedSample(float v)
{
    return std::isfinite(v) ? std::clamp(v, -64.0f, 64.0f) : 0.0f;
}

// A smoothed control: clamped into its range, replaced by its default when not finite.
inline float controlValue(float v, float lo, float hi, float fallback)
{
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

inline float onePoleCoefficient(double hz, double sampleRate)
{
    return static_cast<float>(1.0 - std::exp(-twoPi * hz / sampleRate));
}

} // namespace morvik::engine
