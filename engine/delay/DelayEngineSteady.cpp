#include "DelayEngine.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

// Sample by sample the pass decides whether a new delay starts a cross-fade, an event fires, a
// ramp moves or a slice plays. Over a stretch where none of that can happen, and where the heads
// stay far enough behind to read only history written before the stretch, the pass runs in
// block form: step after step over the whole stretch, each sample's arithmetic the per-sample
// path's, so the sound does not depend on where stretches begin. Returns the stretch's length,
// 0 when the next sample must go alone.
int DelayEngine::planStretch(int count, Stretch& st) const
{
    st.length = 0;
    if (!heldSteady(count))
        return 0;
    // A new delay waits for the cross-fade to end, so a stretch ends with it.
    const int fading = crossfadeRemaining;
    if (fading > 0)
        count = std::min(count, fading);
    else if (std::fabs(block.target - currentDelay) > 1e-7)
        return 0;

    // updateGlideAndAppliedDelay and the event check, sample by sample, on copies.
    const float g = glideRamp.current;
    const double target = block.target;
    double glide = glideDelay;
    double applied = appliedDelay;
    double next = nextEventTime;
    // Without a cross-fade or a glide the interval settles on the first sample.
    const bool settled = fading == 0 && g == 0.0f;
    int j = 0;
    for (; j < count; ++j)
    {
        const auto now = static_cast<double>(samplesWritten + static_cast<std::uint64_t>(j));
        if (j > 0 && settled)
        {
            if (next <= now + 0.5)
                break;
            continue;
        }
        const double nextGlide =
            g > 0.0f ? glide + std::clamp((target - glide) * glideCoefficient, -0.25, 0.25)
                     : target;
        const float x = fading > 0
                            ? 1.0f - static_cast<float>(fading - j) / static_cast<float>(rampLength)
                            : 1.0f;
        const double a = appliedDelayOf(x, g, nextGlide);
        double nextEvent = next;
        if (a != applied && next > now)
            nextEvent = now + (next - now) * a / applied;
        if (nextEvent <= now + 0.5)
            break;
        glide = nextGlide;
        applied = a;
        next = nextEvent;
        st.crossfade[j] = x;
        st.glideDelay[j] = glide;
    }
    st.length = j;
    st.lastGlideDelay = glide;
    st.appliedDelay = applied;
    st.nextEventTime = next;
    st.glide = g;
    if (j == 0 || !headsFarEnough(st))
        st.length = 0;
    return st.length;
}

// What stays fixed over the stretch: no ramp moves, the story runs without slices, fades or
// a closing capture gate, and the smear either runs block-wise or rests.
bool DelayEngine::heldSteady(int count) const
{
    const std::uint64_t last = samplesWritten + static_cast<std::uint64_t>(count) - 1;
    const float g = glideRamp.current;
    return blockRampSamplesLeft == 0 && (g == 0.0f || g == 1.0f) && storyRunning && !slicesBusy() &&
           panicRemaining == 0 && (!block.plan->throwOnly || last < throwEnd) &&
           (smearByBlock || !(smearRamp.current > 0.0f)) && stageSteady();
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

// Every head the stretch reads (the loop's, the previous one while fading, the glide head and
// the tail guard's; the others lie further back) stays more than the stretch behind the clock.
bool DelayEngine::headsFarEnough(const Stretch& st) const
{
    const double shortest = static_cast<double>(st.length) + 3.0;
    if (st.glide >= 1.0f)
        return *std::min_element(st.glideDelay, st.glideDelay + st.length) >= shortest;
    const bool guarding = samplesWritten < tailGuardEnd;
    return currentDelay >= shortest && (crossfadeRemaining == 0 || previousDelay >= shortest) &&
           (!guarding || tailGuardDelay >= shortest);
}

} // namespace morvik
