#include "DelayEngine.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

// A new delay target starts a cross-fade from the head reached. Called only when no
// cross-fade runs, so a target that arrives during one waits for it to finish.
void DelayEngine::retargetDelay()
{
    const double target = block.target;

    const auto sinceLoud = static_cast<double>(static_cast<std::int64_t>(samplesWritten) -
                                               static_cast<std::int64_t>(lastLoudWrite));
    const bool repeatInFlight = currentDelay > sinceLoud;
    const bool newHeadPassedIt = target < sinceLoud || diffuseRamp.current > 0.0f;
    if (loudWritten && glideRamp.current < 1.0f && currentDelay > target && repeatInFlight &&
        newHeadPassedIt && samplesWritten >= tailGuardEnd)
    {
        tailGuardDelay = currentDelay;
        tailGuardEnd = lastLoudWrite + static_cast<std::uint64_t>(rampLength) +
                       static_cast<std::uint64_t>(std::ceil(currentDelay));
    }

    previousDelay = currentDelay;
    currentDelay = target;
    crossfadeRemaining = rampLength;
}

// The glide head approaches the target with an 80 ms time constant, never faster than a
// quarter sample per sample, so delay changes bend the pitch instead of jumping.
void DelayEngine::updateGlideAndAppliedDelay(Frame& fr)
{
    const float g = glideRamp.current;
    const double target = block.target;
    if (g > 0.0f)
        glideDelay += std::clamp((target - glideDelay) * glideCoefficient, -0.25, 0.25);
    else
        glideDelay = target;

    fr.glide = g;
    fr.crossfading = crossfadeRemaining > 0;
    fr.crossfade = fr.crossfading ? 1.0f - static_cast<float>(crossfadeRemaining) /
                                               static_cast<float>(rampLength)
                                  : 1.0f;

    const double applied = appliedDelayOf(fr.crossfade, g, glideDelay);
    if (applied == appliedDelay)
        return;
    // The time left to the next repeat stretches with the interval.
    const auto now = static_cast<double>(samplesWritten);
    if (storyRunning && nextEventTime > now)
        nextEventTime = now + (nextEventTime - now) * applied / appliedDelay;
    appliedDelay = applied;
}

// The interval the story hears: the heads' blend as the loop reads it.
double DelayEngine::appliedDelayOf(float crossfade, float glide, double glideHead) const
{
    return (previousDelay + (currentDelay - previousDelay) * crossfade) * (1.0 - glide) +
           glideHead * glide;
}

} // namespace morvik
