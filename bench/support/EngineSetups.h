#pragma once

// The engine benchmark's input and settings, shared with the render tool so that a render
// does the same work as the benchmark it profiles.

#include "DelayEngine.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace enginebench
{

constexpr double rate = 48000.0;

// Seeded noise at a quarter of full scale, the same for every build.
inline std::vector<float> noise(std::uint32_t seed, std::size_t length)
{
    std::vector<float> v(length);
    std::uint32_t state = seed;
    for (float& x : v)
    {
        state = state * 1664525u + 1013904223u;
        x = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 0.5f;
    }
    return v;
}

struct EngineSetup
{
    morvik::Parameters parameters;
    morvik::Plan plan = morvik::processorDefaultPlan();
    bool sidechain = false; // a separate key instead of the input itself
    bool movingDelay = false;
};

// A slow sweep of the delay between 200 and 300 ms.
inline double sweptDelay(double frame)
{
    return 0.25 + 0.05 * std::sin(frame / rate);
}

// A fresh instance's sound.
inline EngineSetup defaultSound()
{
    return {};
}

// A heavy setting: long feedback into the concert hall, ducked by a key, evolving, with the
// delay time moving.
inline EngineSetup stress(int algorithm)
{
    EngineSetup s;
    s.parameters.feedback = 0.8f;
    s.parameters.space = 0.8f;
    s.parameters.tone = -0.4f;
    s.parameters.duck = 0.6f;
    s.parameters.evolve = 1.0f;
    s.plan.algorithm = algorithm;
    s.plan.room = morvik::roomConcertHall;
    s.sidechain = true;
    s.movingDelay = true;
    return s;
}

// A one-sample interval launches a STUTTER on every sample; each plays 12 samples, so all
// eight players stay busy and a third of the slices are lost.
inline EngineSetup busySlices()
{
    EngineSetup s;
    s.parameters.behavior = morvik::behaviorFracture;
    s.parameters.evolve = 1.0f;
    s.parameters.fracture = 1.0f;
    s.parameters.delaySeconds = 1.0 / rate;
    for (morvik::Stage& stage : s.plan.stages)
        stage.action = morvik::actionStutter;
    return s;
}

} // namespace enginebench
