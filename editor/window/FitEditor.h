#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace
{

// The window's geometry: the 1280 x 720 design page shown at 1120 x 630 per unit of
// UI scale, never below 0.625 of that (700 x 394) nor above 2 (2240 x 1260).
constexpr int designWidth = 1280;
constexpr int designHeight = 720;
constexpr int baseWidth = 1120;
constexpr int baseHeight = 630;
constexpr float scaleFloor = 0.625f;
constexpr float displayMarginX = 48.0f;
constexpr float displayMarginY = 96.0f;
constexpr double windowAspectRatio = 1.7777777777777777;

// The scale the window takes for a wanted one: limited by the user area of the
// display it is on, when there is one, and never under the floor. Single precision.
inline float fittedScale(float scale, std::optional<juce::Rectangle<int>> userArea)
{
    if (!std::isfinite(scale))
        scale = 1.0f;
    float s = scale;
    if (userArea)
    {
        const float byHeight = (static_cast<float>(userArea->getHeight()) - displayMarginY) /
                               static_cast<float>(baseHeight);
        const float byWidth = (static_cast<float>(userArea->getWidth()) - displayMarginX) /
                              static_cast<float>(baseWidth);
        s = std::max(scaleFloor, std::min({scale, byHeight, byWidth}));
    }
    return std::max(s, scaleFloor);
}

// The window size at a scale, each side rounded half to even (787.5 gives 788).
inline juce::Point<int> windowSizeForScale(float s)
{
    return {static_cast<int>(std::nearbyint(static_cast<float>(baseWidth) * s)),
            static_cast<int>(std::nearbyint(static_cast<float>(baseHeight) * s))};
}

// The display whose whole area overlaps a screen rectangle the most; on equal
// overlaps the later display wins, so with no overlap at all the last one does.
inline const juce::Displays::Display*
displayShowingMost(const juce::Array<juce::Displays::Display>& displays,
                   juce::Rectangle<int> screenArea)
{
    const juce::Displays::Display* chosen = nullptr;
    std::int64_t chosenOverlap = 0;
    for (const auto& display : displays)
    {
        const auto common = display.totalArea.getIntersection(screenArea);
        const auto overlap = static_cast<std::int64_t>(common.getWidth()) * common.getHeight();
        if (chosen == nullptr || overlap >= chosenOverlap)
        {
            chosen = &display;
            chosenOverlap = overlap;
        }
    }
    return chosen;
}

// Sizes the editor for a wanted scale within the display that shows most of it,
// keeping its position.
inline void fitEditor(juce::AudioProcessorEditor& editor, float scale)
{
    const auto onScreen = editor.localAreaToGlobal(editor.getLocalBounds());
    std::optional<juce::Rectangle<int>> userArea;
    if (const auto* display =
            displayShowingMost(juce::Desktop::getInstance().getDisplays().displays, onScreen))
        userArea = display->userArea;
    const auto size = windowSizeForScale(fittedScale(scale, userArea));
    editor.setBounds(editor.getX(), editor.getY(), size.x, size.y);
}

} // namespace
