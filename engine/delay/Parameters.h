#pragma once

#include <cstdint>

namespace morvik
{

// How the stages of the plan are read. Any other value gets none of the special rules.
enum Behavior : std::int32_t
{
    behaviorEcho = 0,
    behaviorGroove,
    behaviorDrift,
    behaviorFracture
};

// What the processor hands the engine for one block. The defaults are the sound of a fresh
// instance (1/8 dotted at 120 BPM, THROW window 1/16); the engine also falls back to them for a
// smoothed field that is not finite.
struct Parameters
{
    float fracture = 1.0f;
    float evolve = 0.28f;
    float feedback = 0.35f;
    float tone = 0.0f;
    float space = 0.3f;
    float mix = 0.25f;
    float duck = 0.0f;
    float swing = 0.0f;
    float lowMonoHz = 120.0f;
    float inputTrimDb = 0.0f;
    float outputTrimDb = 0.0f;
    double delaySeconds = 0.375;
    double throwWindowSeconds = 0.125;
    bool hold = false;
    bool safe = true;
    bool bypass = false;
    bool spill = true;
    bool throwFired = false;
    bool panicFired = false;
    std::int32_t behavior = 0; // 0 ECHO, 1 GROOVE, 2 DRIFT, 3 FRACTURE
};

} // namespace morvik
