#pragma once

// Settings and runners shared by the repeat story and captured slice tests.

#include "EngineHarness.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace storytest
{

using namespace enginetest;

// Only the delay and the stage effects are heard: the neutral sound with EVOLVE and FRACTURE
// at 1, no SAFE clamp and the DRIFT behaviour, whose only own effect (the pan) SPACE 0
// removes. The delay is given in samples.
inline morvik::Parameters storyParameters(double delaySamples)
{
    morvik::Parameters p = neutralParameters(delaySamples / rate);
    p.evolve = 1.0f;
    p.fracture = 1.0f;
    p.safe = false;
    p.behavior = morvik::behaviorDrift;
    return p;
}

// `count` active stages, every one of them `stage`.
inline morvik::Plan uniformPlan(int count, const morvik::Stage& stage = {})
{
    morvik::Plan plan = plainPlan();
    plan.count = count;
    plan.stages.fill(stage);
    return plan;
}

inline morvik::Stage stageWith(int action, float intensity = 0.5f)
{
    morvik::Stage stage;
    stage.action = action;
    stage.intensity = intensity;
    return stage;
}

struct Event
{
    std::uint64_t sample;
    int stage;
    bool operator==(const Event&) const = default;
};

inline void PrintTo(const Event& e, std::ostream* os)
{
    *os << "{sample " << e.sample << ", stage " << e.stage << "}";
}

// Processes samples [from, to) of `s` one sample per block and lists the repeat events.
inline std::vector<Event> runCollectingEvents(morvik::DelayEngine& engine, Signal& s,
                                              const morvik::Parameters& p, const morvik::Plan& plan,
                                              std::size_t from, std::size_t to)
{
    std::vector<Event> events;
    for (std::size_t i = from; i < to; ++i)
    {
        runBlock(engine, s, i, 1, p, plan);
        if (i > 0 && engine.report.lastEventSample == i)
            events.push_back({i, engine.report.stageIndex});
    }
    return events;
}

inline Signal steadyFrom(std::size_t n, std::size_t from, float value)
{
    Signal s(n);
    for (std::size_t i = from; i < n; ++i)
        s.left[i] = s.right[i] = value;
    return s;
}

} // namespace storytest
