#pragma once

// Which action a stage really plays: a plain REPLY takes the behaviour's own pattern
// under GROOVE and FRACTURE. The repeat editor enables the Slice field from it.

#include "ParameterSpecs.h"
#include "Plan.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int behaviourGroove = 1;
constexpr int behaviourFracture = 3;

// The live `behavior` value as the engine reads it: clamped, default when not finite,
// rounded to the nearest integer.
inline int behaviourOf(float liveValue)
{
    return static_cast<int>(
        std::lround(morvik::clampParameterValue(morvik::paramBehavior, liveValue)));
}

inline bool allRepliesWithinCount(const morvik::Plan& plan)
{
    const int count = std::clamp(plan.count, 0, morvik::maxStages);
    return std::all_of(plan.stages.begin(), plan.stages.begin() + count,
                       [](const morvik::Stage& stage)
                       { return stage.action == morvik::actionReply; });
}

inline int effectiveAction(const morvik::Plan& plan, int step, int behaviour)
{
    const int action = plan.stages[static_cast<std::size_t>(step)].action;
    if (action != morvik::actionReply)
        return action;
    const bool odd = (step % 2) != 0;
    if (behaviour == behaviourGroove)
        return odd ? morvik::actionGhost : morvik::actionReply;
    if (behaviour == behaviourFracture && allRepliesWithinCount(plan))
        return odd ? morvik::actionReverse : morvik::actionStutter;
    return action;
}

// Only the actions that play captured or quieter slices read the slice length.
inline bool sliceMatters(int action)
{
    return action == morvik::actionGhost || action == morvik::actionStutter ||
           action == morvik::actionReverse;
}

} // namespace
