#pragma once

#include "Plan.h"
#include "editor/graph/GraphGeometry.h"
#include "editor/graph/GraphTools.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

// The laws of a point drag, apart from the component: when the drag starts, which axis it
// takes, how movement accumulates and what stage a movement makes.
namespace
{

constexpr float dragDeadZone = 4.0f;
constexpr float axisBias = 1.4f;
constexpr float fineFactor = 0.1f;
constexpr float dragScaleFloor = 0.0001f;

constexpr int axisUndecided = 0;
constexpr int axisHorizontal = 1;
constexpr int axisVertical = 2;

// What the press fixes for the whole drag.
struct DragCapture
{
    float delayMs = 1.0f;     // repeat interval
    float timingScale = 0.0f; // 2 x EVOLVE x the stage's intensity
    float swingOffset = 0.0f; // GROOVE swing of an odd step, in intervals
    float panScale = 0.0f;    // EVOLVE x SPACE
    float startX = 0.0f;      // x of the pressed point
};

inline bool leftDeadZone(juce::Point<float> p, juce::Point<float> origin)
{
    return p.getDistanceFrom(origin) >= dragDeadZone;
}

inline int chooseAxis(juce::Point<float> p, juce::Point<float> origin)
{
    const auto d = p - origin;
    return std::abs(d.x) > axisBias * std::abs(d.y) ? axisHorizontal : axisVertical;
}

// One drag event's movement added to the accumulated one: Shift makes it fine, Alt lets it
// reach both axes whatever the axis decision.
inline juce::Point<float> accumulateDrag(juce::Point<float> total, juce::Point<float> move,
                                         int axis, bool fine, bool bothAxes)
{
    const float f = fine ? fineFactor : 1.0f;
    if (axis == axisHorizontal || bothAxes)
        total.x += move.x * f;
    if (axis == axisVertical || bothAxes)
        total.y += move.y * f;
    return total;
}

// The offset that puts the point under the pointer: the inverse time axis, undoing the
// step's place, the swing and the evolve scaling. Without scaling the offset moves linearly.
inline float draggedOffset(const morvik::Stage& start, int step, float dx,
                           const DragCapture& capture, float w)
{
    double offset = 0.0;
    if (capture.timingScale > dragScaleFloor)
    {
        const double t = xToTime(static_cast<double>(capture.startX) + dx, w);
        offset = (t / capture.delayMs - step - 1.0 - capture.swingOffset) / capture.timingScale;
    }
    else
    {
        offset = start.offset + dx / static_cast<double>(w - 54.0f);
    }
    return std::isfinite(offset) ? static_cast<float>(std::clamp(offset, 0.0, 1.0)) : start.offset;
}

// The stage a drag makes, rebuilt from the stage at the press and the whole movement so far,
// so moving back to the press gives back the press's values.
inline morvik::Stage draggedStage(const morvik::Stage& start, int step, int tool,
                                  juce::Point<float> delta, const DragCapture& capture, float w,
                                  float h)
{
    auto s = start;
    if (delta.x != 0.0f)
        s.offset = draggedOffset(start, step, delta.x, capture, w);
    if (delta.y != 0.0f)
    {
        const int field = pointerTool(tool);
        const float c =
            tool == toolAll && capture.panScale > dragScaleFloor ? capture.panScale : 1.0f;
        const float value =
            toolFieldValue(s, field) - toolRange(field) * delta.y / (c * valueSpan(h));
        storeToolValue(s, field, value);
    }
    return s;
}

} // namespace
