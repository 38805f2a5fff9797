#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cmath>

// Where things sit on the graph, in its own coordinates: the plot area, the logarithmic
// time axis, the value axis and which step a press picks.
namespace
{

constexpr double graphLongestMs = 160000.0;
constexpr float plotLeft = 27.0f;
constexpr float plotTop = 61.0f;
constexpr float hitRadius = 17.0f;

struct PlotArea
{
    float x = plotLeft;
    float y = plotTop;
    float width = 0.0f;
    float height = 0.0f;
};

inline PlotArea plotArea(float w, float h)
{
    return {plotLeft, plotTop, w - 54.0f, h - 154.0f};
}

// A time in ms after the dry sound to x; negative times count as 0.
inline float timeToX(double ms, float w)
{
    const double t = std::clamp(std::isfinite(ms) ? ms : 0.0, 0.0, graphLongestMs);
    return static_cast<float>(37.0 + (w - 80.0) * std::log1p(t) / std::log1p(graphLongestMs));
}

// The inverse of timeToX; a graph too narrow for an axis maps everything to 0 ms.
inline double xToTime(double x, float w)
{
    const double span = w - 80.0;
    const double u = span > 0.0 ? std::clamp((x - 37.0) / span, 0.0, 1.0) : 0.0;
    return std::expm1(std::log1p(graphLongestMs) * u);
}

// The value axis spans at least one pixel, so a short graph still has one.
inline float valueSpan(float h)
{
    return std::max(1.0f, h - 222.0f);
}

// A normalised value -1..1 to y: 1 at the top (y 83).
inline float valueToY(float n, float h)
{
    return 83.0f + valueSpan(h) * (1.0f - n) / 2.0f;
}

// Presses count inside the plot area grown by 8 px on every side.
inline bool insideHitArea(juce::Point<float> p, float w, float h)
{
    return p.x >= 19.0f && p.x < 19.0f + std::max(0.0f, w - 38.0f) && p.y >= 53.0f &&
           p.y < 53.0f + std::max(0.0f, h - 138.0f);
}

// The step a press picks: the hit target it came from, else the nearest point closer than
// 17 px (the lower step on a tie); -1 for none.
inline int pickStep(const std::array<juce::Point<float>, 8>& points, int count,
                    juce::Point<float> p, int targetStep)
{
    int picked = -1;
    float best = hitRadius;
    for (int i = 0; i < std::min(count, 8); ++i)
    {
        if (i == targetStep)
            return i;
        const float distance = points[static_cast<std::size_t>(i)].getDistanceFrom(p);
        if (distance < best)
        {
            best = distance;
            picked = i;
        }
    }
    return picked;
}

} // namespace
