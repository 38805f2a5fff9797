#pragma once

#include "Plan.h"

#include <cstdint>

namespace morvik
{

// How one repeat of the plan looks to the pattern graph: when it falls, where it sits in the
// stereo field, how loud and how smeared it is and which action it carries.
struct RepeatPreview
{
    float position = 0.0f; // repeat intervals after the input
    float pan = 0.0f;      // -1 left .. 1 right
    float level = 0.0f;    // linear, relative to the input
    float smear = 0.0f;    // 0..1
    std::int32_t kind = 0; // action after the behaviour rules; 1, 4, 5 are captured slices
};

// A stateless model of repeat `index` (from 0) under the same stage rules the engine plays.
// Safe on any thread. An index outside the stage table gives an all-zero preview.
RepeatPreview previewRepeat(const Plan& plan, int behavior, int index, float evolve, float feedback,
                            float space, float delaySeconds);

} // namespace morvik
