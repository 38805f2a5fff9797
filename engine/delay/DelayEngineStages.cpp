#include "DelayEngine.h"
#include "DelayEngineMath.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

// What the stages need from the plan and the behaviour, worked out once per block.
void DelayEngine::prepareStageValues(const Parameters& p, const Plan& plan)
{
    block.behavior = p.behavior;
    block.swing = engine::controlValue(p.swing, -1.0f, 1.0f, 0.0f);
    block.stageCount = std::clamp(plan.count, 1, maxStages);
    block.anyOutputMuted = false;
    block.hasNonReplyAction = false;
    // The drift depends only on the seed and the stage number, so a plan drifts the same way
    // every time it plays.
    const double seedPhase = static_cast<double>(plan.seed % 101u) * 0.01;
    for (int k = 0; k < block.stageCount; ++k)
    {
        const Stage& st = plan.stages[static_cast<std::size_t>(k)];
        block.anyOutputMuted = block.anyOutputMuted || st.outputMuted;
        block.hasNonReplyAction = block.hasNonReplyAction || st.action != actionReply;
        const bool drifts =
            st.action != actionReturn && (p.behavior == behaviorDrift || st.action == actionMove);
        block.driftPan[k] =
            drifts ? st.pan + static_cast<float>(std::sin(seedPhase + (k + 1) * 1.618)) : st.pan;
    }
    for (int k = 0; k < maxStages; ++k)
        block.silenced[k] =
            k >= block.stageCount || plan.stages[static_cast<std::size_t>(k)].outputMuted;
    stageCache.valid = false;
}

// The stage of the latest event shapes the wet path until the next one. Targets are set only
// when the stage or what scales it changed; the ramps move over 20 ms from the event on.
void DelayEngine::updateStageValues(Frame& fr)
{
    // The stage number stays below the count unless the plan got shorter since its event.
    const int index = report.stageIndex;
    const int cs = index < block.stageCount ? index : index % block.stageCount;
    const Stage& st = block.plan->stages[static_cast<std::size_t>(cs)];
    if (block.anyOutputMuted)
        updateOutputMuteTarget(st);
    else // nothing to mute, nothing to look ahead for
        outputMutedRamp.setTarget(1.0f, block.shortFadeLength, rampsPrimed);

    const bool stageChanged = !stageCache.valid || cs != stageCache.stage;
    if (stageChanged)
    {
        blendRamp.setTarget(st.actionBlend, rampLength, rampsPrimed);
        duckSensitivityRamp.setTarget(st.duckSensitivity, rampLength, rampsPrimed);
    }
    blendRamp.advance();
    duckSensitivityRamp.advance();

    const float e = evolveRamp.current;
    const float sp = spaceRamp.current;
    const float blend = blendRamp.current * e;
    if (stageChanged || e != stageCache.evolve || sp != stageCache.space ||
        blend != stageCache.blend)
        setStageTargets(st, cs, e, sp, blend);
    stageTimingRamp.advance();
    fr.stageBlend = blend;
}

// With an output-muted stage in the plan: such a stage fades out within 2 ms and a fifth of the
// interval; when the next event brings a change, the fade starts early enough to be complete
// at that event.
void DelayEngine::updateOutputMuteTarget(const Stage& st)
{
    bool muted = st.outputMuted;
    int n = block.shortFadeLength;
    if (storyRunning)
    {
        const int fifth = static_cast<int>(0.2 * appliedDelay);
        n = fifth <= 0 ? 1 : std::min(block.shortFadeLength, fifth);
        if (static_cast<double>(n) >= nextEventTime - static_cast<double>(samplesWritten))
        {
            const auto next = eventCounter % static_cast<std::uint32_t>(block.stageCount);
            muted = block.plan->stages[next].outputMuted;
        }
    }
    outputMutedRamp.setTarget(muted ? 0.0f : 1.0f, n, rampsPrimed);
}

void DelayEngine::setStageTargets(const Stage& st, int stage, float e, float sp, float blend)
{
    const float db = e * std::clamp(st.levelDb, -24.0f, 6.0f) * st.intensity * 2.0f;
    const int n = rampLength;
    const bool primed = rampsPrimed;
    // The legacy dip replaces the stage level rather than scaling it.
    stageGainRamp.setTarget(st.mute ? 1.0f - e : stageGain.gainOf(db), n, primed);
    stageTimingRamp.setTarget(e * st.offset * st.intensity * 2.0f, n, primed);
    const float drift = block.driftPan[stage] - st.pan;
    stagePanRamp.setTarget(std::clamp((drift * blend + e * st.pan) * sp, -1.0f, 1.0f), n, primed);
    const float darken = st.action == actionDarken ? blend * st.intensity * 0.6f : 0.0f;
    stageToneRamp.setTarget(blend * st.toneOffset - darken, n, primed);
    smearRamp.setTarget(smearTarget(st, stage, blend), n, primed);
    stageCache = {true, stage, e, sp, blend};
}

// DIFFUSE smears its own stage; under ECHO a plain plan gets a smear that grows along the
// pattern, from 0.65 on the first stage to 1 on the last.
float DelayEngine::smearTarget(const Stage& st, int stage, float blend) const
{
    if (st.action == actionDiffuse)
        return blend * st.intensity;
    if (block.behavior != behaviorEcho || block.hasNonReplyAction)
        return 0.0f;
    const auto span = static_cast<float>(std::max(block.stageCount - 1, 1));
    const float growth = static_cast<float>(stage) * 0.35f / span + 0.65f;
    const float strength = st.legacyEchoStrength ? 1.0f : st.intensity * 2.0f;
    return growth * blend * 0.55f * strength;
}

} // namespace morvik
