/*
 * Models one repeat of a plan without holding any state. previewRepeat takes the repeat's own
 * stage for level and position. It takes a pattern stage, found by wrapping the index over the
 * active stage count, for pan, smear and kind. Each helper gets only the values it needs and
 * writes one field of the RepeatPreview. Every result depends only on the arguments, so calling it
 * twice with the same inputs gives the same preview.
 */
#include "RepeatPreview.h"
#include "Parameters.h"

#include <algorithm>
#include <cmath>

namespace morvik
{
namespace
{

// A repeat cannot lie further behind the input than the delay history reaches.
constexpr float historySeconds = 16.0f;

bool isOdd(int index)
{
    // Written as != 0 so that a negative index, whose remainder is -1, also counts as odd.
    return index % 2 != 0;
}

// True as soon as one of the first activeStages stages is not REPLY; this gates the echo smear and
// the FRACTURE rewrite.
bool hasNonReplyAction(const Plan& plan, int activeStages)
{
    for (int k = 0; k < activeStages; ++k)
        if (plan.stages[static_cast<std::size_t>(k)].action != actionReply)
            return true;
    return false;
}

// The loop's decay is approximated by feedback^index; the legacy dip scales the stage level.
float repeatLevel(const Stage& stage, int index, float evolve, float feedback)
{
    if (stage.outputMuted)
        return 0.0f;
    // Example: levelDb -6, evolve 1, intensity 0.5 gives 10^-0.3, about 0.50; feedback 0.5 at
    // index 2 adds 0.25, so the level is about 0.125.
    double level = std::pow(10.0, 0.1 * stage.levelDb * evolve * stage.intensity) *
                   std::pow(static_cast<double>(feedback), index);
    // At evolve 1 a muted stage falls to 0; at evolve 0 its level is left unchanged.
    if (stage.mute)
        level *= 1.0 - evolve;
    return static_cast<float>(level);
}

float repeatPosition(const Stage& stage, int index, float evolve, float delaySeconds)
{
    // Repeat 0 falls one interval after the input, repeat 1 two intervals, and so on.
    const float onTime = static_cast<float>(index + 1);
    const float offset = 2.0f * stage.offset * evolve * stage.intensity;
    if (delaySeconds > 0.0f)
    {
        // Example: with a 4 s delay the cap is 16/4 - 1 = 3, so no repeat lands later than 4
        // intervals, that is 16 s. A delay of 0 or less skips the cap.
        const float cap = std::max(historySeconds / delaySeconds - 1.0f, 0.0f);
        if (cap < offset)
            return onTime + cap;
    }
    return onTime + offset;
}

bool drifts(const Stage& stage, int behavior)
{
    return stage.action != actionReturn &&
           (behavior == behaviorDrift || stage.action == actionMove);
}

// The same seeded motion the engine gives each stage, so the graph and the sound agree.
float driftedPan(const Stage& stage, std::uint32_t seed, int index, int behavior)
{
    if (!drifts(stage, behavior))
        return stage.pan;
    // The sine keeps the drift within plus or minus 1; stagePan clamps the sum.
    const double drift = std::sin((index + 1) * 1.618 + static_cast<double>(seed % 101u) * 0.01);
    return stage.pan + static_cast<float>(drift);
}

float stagePan(const Stage& stage, float drifted, float evolve, float space)
{
    // The base pan is scaled by evolve and the drift by evolve and actionBlend, then both by
    // space. Example: pan 0.4, no drift, evolve 1, space 0.5 gives 0.2.
    const float pan =
        (stage.pan * evolve + (drifted - stage.pan) * evolve * stage.actionBlend) * space;
    return std::clamp(pan, -1.0f, 1.0f);
}

// Ping-pong routings alternate sides repeat by repeat with a depth of SPACE.
float pingPongPan(float pan, int routing, int index, float space)
{
    if (routing != routingPingL && routing != routingPingR)
        return pan;
    // PingL leans even repeats left and odd ones right; PingR does the reverse.
    const bool leansLeft = (routing == routingPingL) != isOdd(index);
    const float side = leansLeft ? -space : space;
    // Example: pan 0 and side -1 give left 2 and right 0, so the result is -1, hard left.
    const float left = (pan > 0.0f ? 1.0f - pan : 1.0f) * (1.0f - side);
    const float right = (pan < 0.0f ? 1.0f + pan : 1.0f) * (1.0f + side);
    // When both gains reach zero the repeat is centred rather than divided by zero.
    return right + left > 1e-8f ? (right - left) / (right + left) : 0.0f;
}

float repeatSmear(const Plan& plan, const Stage& stage, const Stage& patternStage, int behavior,
                  int index, float evolve, bool nonReply)
{
    if (patternStage.action == actionDiffuse)
        return stage.actionBlend * evolve * patternStage.intensity;
    // The echo smear applies only under ECHO and only while every active stage is REPLY.
    if (behavior != behaviorEcho || nonReply)
        return 0.0f;
    // The echo smear grows along the pattern, from 0.65 on the first stage to 1 on the last.
    const float span = plan.count < 3 ? 1.0f : static_cast<float>(plan.count - 1);
    // The non-legacy strength is intensity times 2, so the default intensity 0.5 gives 1.
    const float strength = patternStage.legacyEchoStrength ? 1.0f : patternStage.intensity * 2.0f;
    return (static_cast<float>(index) * 0.35f / span + 0.65f) * stage.actionBlend * evolve * 0.55f *
           strength;
}

std::int32_t repeatKind(const Stage& patternStage, int behavior, int index, float evolve,
                        bool nonReply)
{
    // Written as a negation so that a NaN evolve also yields plain REPLY.
    if (!(evolve > 0.0f))
        return actionReply;
    std::int32_t action = patternStage.action;
    if (behavior == behaviorGroove && action == actionReply && isOdd(index))
        action = actionGhost;
    // FRACTURE turns REPLY repeats into alternating STUTTER and REVERSE, but only when the plan
    // has no other action.
    if (behavior == behaviorFracture && !nonReply && action == actionReply)
        action = isOdd(index) ? actionReverse : actionStutter;
    return action;
}

} // namespace

RepeatPreview previewRepeat(const Plan& plan, int behavior, int index, float evolve, float feedback,
                            float space, float delaySeconds)
{
    if (index < 0 || index >= maxStages)
        return {};
    // The max with 1 keeps a count of zero or less from a modulo by zero; every repeat then takes
    // stage 0's pattern.
    const int activeStages = std::min(plan.count, static_cast<std::int32_t>(maxStages));
    const Stage& stage = plan.stages[static_cast<std::size_t>(index)];
    // Example: count 3, index 5 uses pattern stage 2 for pan, smear and kind, but stage 5's own
    // fields for level and position.
    const Stage& patternStage =
        plan.stages[static_cast<std::size_t>(index % std::max(activeStages, 1))];
    const bool nonReply = hasNonReplyAction(plan, activeStages);

    const float drifted = driftedPan(patternStage, plan.seed, index, behavior);
    const float pan = stagePan(patternStage, drifted, evolve, space);

    RepeatPreview preview;
    preview.position = repeatPosition(stage, index, evolve, delaySeconds);
    preview.pan = pingPongPan(pan, plan.routing, index, space);
    preview.level = repeatLevel(stage, index, evolve, feedback);
    preview.smear = repeatSmear(plan, stage, patternStage, behavior, index, evolve, nonReply);
    preview.kind = repeatKind(patternStage, behavior, index, evolve, nonReply);
    return preview;
}

} // namespace morvik
