#pragma once

#include "MorVikAudioProcessor.h"
#include "ParameterSpecs.h"
#include "Plan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

// What the graph reads from the processor: a plan copy with the revision it belongs to, and
// the live parameter values it draws and drags with.
namespace
{

struct GraphPlanCopy
{
    morvik::Plan plan;
    std::uint64_t revision = 0;
    bool steady = false; // no publish came between the two revision readings
};

// The revision before and after a locked copy: a publish in between makes the copy unsteady.
inline GraphPlanCopy copyGraphPlan(const MorVikAudioProcessor& processor)
{
    GraphPlanCopy copy;
    copy.revision = processor.planRevision.load();
    {
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        copy.plan = processor.plan;
    }
    copy.steady = processor.planRevision.load() == copy.revision;
    return copy;
}

inline int graphPlanCount(const MorVikAudioProcessor& processor)
{
    const std::lock_guard<std::mutex> lock(processor.soundLock);
    return processor.plan.count;
}

// Live values as the graph uses them: clamped, with its own stand-ins for values that are
// not numbers.
struct GraphLiveValues
{
    int behavior = 0;
    float evolve = 0.28f;
    float space = 0.3f;
    float feedback = 0.35f;
    float tone = 0.0f;
    float mix = 0.25f;
    float swing = 0.0f;
    float duck = 0.0f; // 0 when not shown
};

inline float graphLiveValue(const MorVikAudioProcessor& processor, int row)
{
    return processor.parameterValues[static_cast<std::size_t>(row)]->load(
        std::memory_order_relaxed);
}

inline float graphClampedOr(float value, float lo, float hi, float fallback)
{
    return std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
}

// Behaviour by nearest index, halves to even; not a number counts as ECHO.
inline int graphBehaviorIndex(float raw)
{
    if (!std::isfinite(raw))
        return 0;
    return static_cast<int>(std::nearbyint(std::clamp(raw, 0.0f, 3.0f)));
}

inline GraphLiveValues readGraphLiveValues(const MorVikAudioProcessor& processor)
{
    GraphLiveValues v;
    v.behavior = graphBehaviorIndex(graphLiveValue(processor, morvik::paramBehavior));
    v.evolve = graphClampedOr(graphLiveValue(processor, morvik::paramEvolve), 0.0f, 1.0f, 0.28f);
    v.space = graphClampedOr(graphLiveValue(processor, morvik::paramSpace), 0.0f, 1.0f, 0.3f);
    v.feedback =
        graphClampedOr(graphLiveValue(processor, morvik::paramFeedback), 0.0f, 0.95f, 0.35f);
    v.tone = graphClampedOr(graphLiveValue(processor, morvik::paramTone), -1.0f, 1.0f, 0.0f);
    v.mix = graphClampedOr(graphLiveValue(processor, morvik::paramMix), 0.0f, 1.0f, 0.25f);
    v.swing = graphClampedOr(graphLiveValue(processor, morvik::paramSwing), -1.0f, 1.0f, 0.0f);
    const float duck = graphLiveValue(processor, morvik::paramDuckAmount);
    v.duck = std::isfinite(duck) && duck > 0.0f ? std::min(duck, 1.0f) : 0.0f;
    return v;
}

// The GROOVE swing shift of a step, in repeat intervals: odd steps only.
inline float swingShift(const GraphLiveValues& live, int step)
{
    return live.behavior == 1 && step % 2 != 0 ? live.swing * live.evolve * 0.25f : 0.0f;
}

} // namespace
