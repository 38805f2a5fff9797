#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <optional>

namespace
{

// When and where the hover help shows: after the pointer has rested for three seconds
// on one spot of a control with a tooltip; any move of one page unit starts the wait again.
struct HoverTimer
{
    static constexpr double restMs = 3000.0;

    const void* hoverTarget = nullptr;
    juce::Point<int> hoverPoint;
    double hoverSince = 0.0;

    // One pass: `target` is the control under page point `p`, null when there is none
    // or the help may not show now. Gives the label's page bounds when it shows.
    std::optional<juce::Rectangle<int>> update(const void* target, juce::Point<int> p, double now)
    {
        if (target == nullptr)
        {
            hoverTarget = nullptr;
            hoverSince = now;
            return std::nullopt;
        }
        if (target != hoverTarget || p != hoverPoint)
        {
            hoverTarget = target;
            hoverPoint = p;
            hoverSince = now;
            return std::nullopt;
        }
        if (now - hoverSince >= restMs)
            return labelBounds(p);
        return std::nullopt;
    }

    // Beside the pointer, kept on the page; near the header it drops below it.
    static juce::Rectangle<int> labelBounds(juce::Point<int> p)
    {
        const int x = std::min(p.x, 846) + 14;
        const int y = p.y >= 54 ? std::min(p.y, 636) + 16 : 70;
        return {x, y, 400, 52};
    }
};

} // namespace
