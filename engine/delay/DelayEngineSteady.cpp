#include "DelayEngine.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

// Sample by sample the pass decides whether a new delay starts a cross-fade, an event fires, a
// ramp moves or a slice plays. Over a stretch where none of that can happen, and where the heads
// stay far enough behind to read only history written before the stretch, the pass runs in
// block form: step after step over the whole stretch, each sample's arithmetic the per-sample
// path's, so the sound does not depend on where stretches begin.
bool DelayEngine::runsSteady(int count) const
{
    const std::uint64_t last = samplesWritten + static_cast<std::uint64_t>(count) - 1;
    const bool headsSteady = crossfadeRemaining == 0 &&
                             !(std::fabs(block.target - currentDelay) > 1e-7) &&
                             glideRamp.current == 0.0f && blockRampSamplesLeft == 0 &&
                             appliedDelayOf(1.0f, 0.0f) == appliedDelay &&
                             currentDelay >= static_cast<double>(count) + 3.0;
    const bool storySteady = storyRunning && !slicesBusy() && panicRemaining == 0 &&
                             nextEventTime > static_cast<double>(last) + 0.5 &&
                             (!block.plan->throwOnly || last < throwEnd);
    const bool wetSteady = samplesWritten >= tailGuardEnd &&
                           (smearByBlock || !(smearRamp.current > 0.0f)) && stageSteady();
    return headsSteady && storySteady && wetSteady;
}

// The stage values would set no new target on any sample and none of their ramps moves.
bool DelayEngine::stageSteady() const
{
    const int index = report.stageIndex;
    const int cs = index < block.stageCount ? index : index % block.stageCount;
    const float e = evolveRamp.current;
    const bool cached = stageCache.valid && cs == stageCache.stage && e == stageCache.evolve &&
                        spaceRamp.current == stageCache.space &&
                        blendRamp.current * e == stageCache.blend;
    bool moving = false;
    for (const LinearRamp* ramp : {&blendRamp, &duckSensitivityRamp, &stageGainRamp, &stagePanRamp,
                                   &stageTimingRamp, &stageToneRamp, &smearRamp, &outputMutedRamp})
        moving = moving || ramp->moving();
    return cached && !moving && !block.anyOutputMuted && outputMutedRamp.target == 1.0f;
}

} // namespace morvik
