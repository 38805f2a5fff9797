#pragma once

#include <cstdint>

namespace morvik
{

// What the engine tells the processor after every block; the editor shows copies of it.
struct EngineReport
{
    float inputPeak = 0.0f;
    float outputPeak = 0.0f;
    float wetPeak = 0.0f; // after the low-mono stage, before the mix
    float inputRms = 0.0f;
    float outputRms = 0.0f;
    float duckGain = 1.0f;
    std::uint64_t samplesReported = 0;
    std::uint64_t lastEventSample = 0;
    std::int32_t droppedSlices = 0;
    std::int32_t stageIndex = 0;
    std::int32_t activeSlices = 0;
    bool timeLimited = false;
    bool holding = false;
    bool throwOpen = false;
    double delayMs = 0.0;
};

} // namespace morvik
