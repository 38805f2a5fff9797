#pragma once

#include "Plan.h"

#include <cstdint>

namespace morvik
{

// A captured slice waiting for its start time.
struct SliceEvent
{
    bool active = false;
    std::uint64_t startSample = 0;
    std::int32_t action = actionGhost; // GHOST, STUTTER or REVERSE
    float gain = 0.0f;
    float lengthMs = 45.0f;
    double sourceTime = 0.0; // absolute time of the audio the repeat played at its event
    std::int32_t stage = 0;
};

// A captured slice being played on top of the wet signal.
struct SlicePlayer
{
    bool active = false;
    std::int32_t action = actionGhost;
    std::int32_t position = 0;
    std::int32_t total = 0;
    std::int32_t sliceLength = 0;
    double sourceStart = 0.0;
    // sourceStart split into whole samples and fraction; wholeSteps says every time the player
    // reads (sourceStart + a whole offset within the slice) keeps that fraction exactly.
    std::int64_t sourceWhole = 0;
    float sourceFraction = 0.0f;
    bool wholeSteps = false;
    std::int32_t fade = 1; // samples of each edge window
    float gain = 0.0f;
    std::int32_t stage = 0;
    float level = 1.0f;
};

} // namespace morvik
