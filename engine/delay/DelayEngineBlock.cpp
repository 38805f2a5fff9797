/*
 * Prepares each host block before its samples run. setUpBlock records the call's parameters, plan
 * and impulse in `block`, turns the parameters into delay limits and ramp targets, and on the
 * first block after a reset puts the heads and stage ramps straight at their values. Order
 * matters: the room kind and delay target are set before setUpFirstBlock reads them. The other
 * functions derive rate-only filter coefficients, choose each sub-block's length and fill the
 * report from the engine state.
 */
#include "DelayEngine.h"
#include "DelayEngineMath.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

using engine::controlValue;

namespace
{

float levelOfDb(DecibelCache& cache, float db, float lo, float hi)
{
    // The decibel value goes through the cache, so pow runs only when the trim setting changes.
    return cache.gainOf(controlValue(db, lo, hi, 0.0f));
}

float flag(bool on)
{
    return on ? 1.0f : 0.0f;
}

} // namespace

void DelayEngine::setUpBlock(const Parameters& p, const Plan& plan, WetImpulse* impulse)
{
    block.parameters = &p;
    block.plan = &plan;
    block.impulse = impulse;
    block.targetRoom = targetRoomOf(plan, impulse);
    // At 48000 Hz this is 96 samples; the max keeps it at least 1 at very low rates.
    block.shortFadeLength = std::max(1, static_cast<int>(0.002 * sampleRate));
    setDelayTarget(p);
    setBlockRampTargets(p, plan);
    if (!rampsPrimed)
        setUpFirstBlock(plan, impulse);
    applyBehaviourChange(p.behavior);
    applyTriggers(p);
    // Leaving a hard bypass (or spilling) rearms the clear, so the next cut clears the wet sound
    // again.
    if (!p.bypass || p.spill)
        cutCleared = false;
    block.loopLimit = p.safe ? 4.0f : 16.0f;
    prepareStageValues(p, plan);
    eventScanFrom = 0; // the plan may have silenced stages
    // Peaks restart every block, so the report holds this block's peaks only.
    report.inputPeak = report.outputPeak = report.wetPeak = 0.0f;
    exchangeImpulse(impulse);
}

void DelayEngine::setDelayTarget(const Parameters& p)
{
    // Non-finite times fall back to 1 sample. For example, 0.5 s at 48000 Hz requests 24000
    // samples.
    const double requested = std::isfinite(p.delaySeconds) ? p.delaySeconds * sampleRate : 1.0;
    // The head must stay 4 samples inside the ring and never beyond 16 s. A request above this
    // limit is pinned to it and flagged in the report; below 1 sample it becomes 1.
    block.maxDelay = std::min(static_cast<double>(historySize) - 4.0, 16.0 * sampleRate);
    block.target = requested > block.maxDelay ? block.maxDelay : std::max(requested, 1.0);
    report.timeLimited = requested > block.maxDelay;
}

void DelayEngine::setBlockRampTargets(const Parameters& p, const Plan& plan)
{
    const Parameters fallback;
    const int n = rampLength;
    const bool primed = rampsPrimed;
    feedbackRamp.setTarget(controlValue(p.feedback, 0.0f, 0.95f, fallback.feedback), n, primed);
    mixRamp.setTarget(controlValue(p.mix, 0.0f, 1.0f, fallback.mix),
                      std::max(1, static_cast<int>(0.01 * sampleRate)), primed);
    lowMonoHzRamp.setTarget(controlValue(p.lowMonoHz, 60.0f, 300.0f, fallback.lowMonoHz),
                            std::max(1, static_cast<int>(0.05 * sampleRate)), primed);
    fractureRamp.setTarget(controlValue(p.fracture, 0.0f, 1.0f, fallback.fracture), n, primed);
    evolveRamp.setTarget(controlValue(p.evolve, 0.0f, 1.0f, fallback.evolve), n, primed);
    spaceRamp.setTarget(controlValue(p.space, 0.0f, 1.0f, fallback.space), n, primed);
    duckRamp.setTarget(controlValue(p.duck, 0.0f, 1.0f, fallback.duck), n, primed);
    toneRamp.setTarget(controlValue(p.tone, -1.0f, 1.0f, fallback.tone), n, primed);
    inputGainRamp.setTarget(levelOfDb(inputTrim, p.inputTrimDb, -24.0f, 24.0f), n, primed);
    outputGainRamp.setTarget(levelOfDb(outputTrim, p.outputTrimDb, -24.0f, 12.0f), n, primed);
    bypassRamp.setTarget(flag(p.bypass), n, primed);
    holdRamp.setTarget(flag(p.hold), n, primed);
    tailGainRamp.setTarget(flag(!p.bypass || p.spill), n, primed);

    // Out-of-range plan values map to the nearest algorithm or routing rather than to none.
    const int algorithm = std::clamp(plan.algorithm, 0, 3);
    hifiRamp.setTarget(flag(algorithm == algorithmHiFi || algorithm == algorithmGlide), n, primed);
    glideRamp.setTarget(flag(algorithm == algorithmGlide), n, primed);
    diffuseRamp.setTarget(algorithm == algorithmDiffuse ? 0.65f : 0.0f, n, primed);

    const int routing = std::clamp(plan.routing, 0, 3);
    swapRamp.setTarget(flag(routing != routingStereo), n, primed);
    routedWidthRamp.setTarget(flag(routing != routingStereo), n, primed);
    pingLRamp.setTarget(flag(routing == routingPingL), n, primed);
    pingRRamp.setTarget(flag(routing == routingPingR), n, primed);

    // Starts from 0 so the result is the longest remaining glide among all twenty block ramps.
    blockRampSamplesLeft = 0;
    forEachBlockRamp([this](const LinearRamp& ramp)
                     { blockRampSamplesLeft = std::max(blockRampSamplesLeft, ramp.remaining); });
}

// After a reset everything is applied at once: the heads start at the target, the stage
// ramps at their neutral values and the room without a fade.
void DelayEngine::setUpFirstBlock(const Plan& plan, WetImpulse* impulse)
{
    glideDelay = appliedDelay = previousDelay = currentDelay = block.target;
    outputMutedRamp.snap(plan.stages[0].outputMuted ? 0.0f : 1.0f);
    stageGainRamp.snap(1.0f);
    blendRamp.snap(1.0f);
    duckSensitivityRamp.snap(1.0f);
    stagePanRamp.snap(0.0f);
    stageTimingRamp.snap(0.0f);
    stageToneRamp.snap(0.0f);
    smearRamp.snap(0.0f);
    captureGate = plan.throwOnly ? 0.0f : 1.0f;
    takeOverRoom(block.targetRoom, impulse, spaceRamp.current);
    rampsPrimed = true;
}

void DelayEngine::applyTriggers(const Parameters& p)
{
    if (p.throwFired)
    {
        // Limited before the conversion so that no window can overflow the clock.
        const double window =
            std::isfinite(p.throwWindowSeconds) ? p.throwWindowSeconds * sampleRate : 1.0;
        throwEnd = samplesWritten + static_cast<std::uint64_t>(std::clamp(window, 1.0, 1e18));
        captureGate = 1.0f;
    }
    // A panic during a running fade does not restart it.
    if (p.panicFired && panicRemaining == 0)
        panicRemaining = fadeLength;
}

// They depend on the rate only, so they are worked out when the engine is prepared.
void DelayEngine::computeFilterCoefficients()
{
    // The cutoff is 0.42 of the rate capped at 18 kHz: 18000 Hz at 48000 Hz, 13440 Hz at 32000 Hz.
    block.loopLowpassCoefficient =
        engine::onePoleCoefficient(std::min(0.42 * sampleRate, 18000.0), sampleRate);
    block.dcPole = static_cast<float>(std::exp(-75.39822368615503 / sampleRate));
    // An 8 ms attack and 150 ms release: at 48000 Hz the attack is 1 - exp(-1/384), about 0.0026
    // per sample.
    block.duckAttack = static_cast<float>(1.0 - std::exp(-1.0 / (0.008 * sampleRate)));
    block.duckRelease = static_cast<float>(1.0 - std::exp(-1.0 / (0.15 * sampleRate)));
}

// Fades that clear the wet sound at their end run one sample per sub-block, so the clear
// lands exactly on its sample.
int DelayEngine::subBlockLength(int samplesLeft) const
{
    const Parameters& p = *block.parameters;
    if (panicRemaining > 0 || (p.bypass && !p.spill && !cutCleared))
        return 1;
    return std::min(maxSubBlock, samplesLeft);
}

void DelayEngine::finishReport(const Parameters& p)
{
    // The max stops a slightly negative mean square from turning into NaN.
    report.inputRms = std::sqrt(std::max(inputMeanSquare, 0.0f));
    report.outputRms = std::sqrt(std::max(outputMeanSquare, 0.0f));
    report.activeSlices = activePlayers;
    report.samplesReported = samplesWritten;
    // For example, 24000 samples at 48000 Hz reports 500 ms.
    report.delayMs = appliedDelay * 1000.0 / sampleRate;
    report.holding = p.hold;
    report.throwOpen = samplesWritten < throwEnd;
}

} // namespace morvik
