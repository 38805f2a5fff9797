/*
 * Drives one host block through the delay. The block is cut into sub-blocks. For each one, the
 * per-sample pass runs first, in steady stretches or single samples, and fills the SubBlock arrays
 * with input, key, wet and ramp values. The wet signal is then finished, sent through the room and
 * written out. Both paths store the same controls and advance writeIndex and samplesWritten by the
 * samples they cover. setUpBlock runs before the loop and finishReport after it.
 */
#include "DelayEngine.h"
#include "DelayEngineMath.h"
#include "Float4.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

using engine::sanitisedSample;

void DelayEngine::process(float* outL, float* outR, const float* sidechainL,
                          const float* sidechainR, int numSamples, const Parameters& parameters,
                          const Plan& plan, WetImpulse* impulse)
{
    // An empty block, a missing left output or a history under 8 samples returns at once, so
    // neither setUpBlock nor finishReport runs and no report is made.
    if (numSamples < 1 || outL == nullptr || historySize < 8)
        return;
    setUpBlock(parameters, plan, impulse);

    SubBlock sb;
    // sb.size is set at the top of each pass, so the increment moves done by the length just
    // processed.
    for (int done = 0; done < numSamples; done += sb.size)
    {
        sb.size = subBlockLength(numSamples - done);
        // Room steadiness is judged before runSamples steps the ramps, so it reflects the state
        // the sub-block started from.
        const bool steadyRoom = roomIsSteady();
        float* blockL = outL + done;
        // A null right output or sidechain stays null for every sub-block, so the mono and no-key
        // cases carry through to each pass.
        float* blockR = outR == nullptr ? nullptr : outR + done;
        const float* keyL = sidechainL == nullptr ? nullptr : sidechainL + done;
        const float* keyR = sidechainR == nullptr ? nullptr : sidechainR + done;
        smearByBlock = smearRunsWholeSubBlock(sb.size);
        // Each later pass reads arrays the earlier ones filled, so this order is needed.
        runSamples(sb, blockL, blockR, keyL, keyR);
        finishWet(sb);
        runRoom(sb, steadyRoom);
        writeOutputBlock(sb, blockL, blockR);
    }
    finishReport(parameters);
}

// The sub-block goes in steady stretches where it can and sample by sample where it must: a
// block's first sample settles what the block left open (the stage values), an event's sample
// fires it. After a few changes of form the rest goes sample by sample.
void DelayEngine::runSamples(SubBlock& sb, const float* inL, const float* inR, const float* keyL,
                             const float* keyR)
{
    const int n = sb.size;
    Stretch st;
    int i = 0;
    // Each try covers one planned stretch or one sample. With n = 64 and planStretch giving 0 four
    // times, samples 0–3 go singly in the tries and samples 4–63 go through the loop below.
    for (int tries = 0; i < n && tries < 4; ++tries)
    {
        if (planStretch(n - i, st) > 0)
        {
            runStretch(sb, i, st, inL, inR, keyL, keyR);
            i += st.length;
        }
        else
            runSample(sb, i++, inL, inR, keyL, keyR);
    }
    for (; i < n; ++i)
        runSample(sb, i, inL, inR, keyL, keyR);
}

// One sample of the per-sample pass: heads, loop write and the wet path up to the room.
void DelayEngine::runSample(SubBlock& sb, int i, const float* inL, const float* inR,
                            const float* keyL, const float* keyR)
{
    // A new delay target is taken up only when no crossfade is running. A target within 1e-7 of
    // the current delay counts as reached.
    if (crossfadeRemaining == 0 && std::fabs(block.target - currentDelay) > 1e-7)
        retargetDelay();
    Frame fr;
    fr.now = samplesWritten;
    readInput(sb, i, fr, inL, inR, keyL, keyR);
    // Ramps step before their values are read, so this sample already sees the stepped values.
    advanceBlockRamps();
    hifiAmount = hifiRamp.current;
    updateGlideAndAppliedDelay(fr);
    updateLowMonoCoefficient();
    // Stored per sample so the output pass can use the coefficient each sample had.
    sb.lowMonoCoefficient[i] = lowMonoCoefficient;
    updateCaptureGate();
    if (!storyRunning)
        startStory(fr);
    if (repeatEventDue())
        fireRepeatEvent();
    updateStageValues(fr);
    runLoop(fr);
    shapeWet(fr);
    sb.wetL[i] = fr.wet[0];
    sb.wetR[i] = fr.wet[1];
    sb.smear[i] = fr.smear;
    sb.stageGain[i] = fr.stageGain;
    sb.stagePan[i] = fr.stagePan;
    storeSampleControls(sb, i);
    // The clock moves last, so every step above saw fr.now equal to this sample's samplesWritten.
    advanceClock();
}

void DelayEngine::readInput(SubBlock& sb, int i, Frame& fr, const float* inL, const float* inR,
                            const float* keyL, const float* keyR)
{
    fr.inL = sanitisedSample(inL[i]);
    // A mono input feeds its left sample to both sides.
    fr.inR = inR == nullptr ? fr.inL : sanitisedSample(inR[i]);
    sb.inL[i] = fr.inL;
    sb.inR[i] = fr.inR;

    // The key is the larger magnitude of the two sidechain channels, or 0 without a left
    // sidechain. A right key without a left one is ignored.
    float key = 0.0f;
    if (keyL != nullptr)
    {
        key = std::fabs(sanitisedSample(keyL[i]));
        if (keyR != nullptr)
            key = std::max(key, std::fabs(sanitisedSample(keyR[i])));
    }
    sb.key[i] = key;

    report.inputPeak = std::max({report.inputPeak, std::fabs(fr.inL), std::fabs(fr.inR)});
}

// What runSample does for each sample of a steady stretch: the per-sample updates that would
// repeat the same value are made once, the clock moves once at the end.
void DelayEngine::runStretch(SubBlock& sb, int from, const Stretch& st, const float* inL,
                             const float* inR, const float* keyL, const float* keyR)
{
    const int count = st.length;
    readInputRun(sb, from, count, inL, inR, keyL, keyR);
    hifiAmount = hifiRamp.current;
    // The delay values planStretch worked out for the stretch are taken as they stand instead of
    // being stepped per sample.
    glideDelay = st.lastGlideDelay;
    appliedDelay = st.appliedDelay;
    nextEventTime = st.nextEventTime;
    updateLowMonoCoefficient();
    captureGate = 1.0f;

    float wetL[maxSubBlock], wetR[maxSubBlock];
    runLoopRun(sb, from, st, wetL, wetR);
    shapeWetRun(sb, from, st, wetL, wetR);
    storeStretchControls(sb, from, count);

    if (crossfadeRemaining > 0)
        crossfadeRemaining -= count;
    // Moves the clock as count calls to advanceClock would, as long as count stays below
    // historySize. For example, historySize 1000, writeIndex 990 and count 16 give 1006, which
    // wraps to 6.
    writeIndex += static_cast<std::uint64_t>(count);
    if (writeIndex >= historySize)
        writeIndex -= historySize;
    samplesWritten += static_cast<std::uint64_t>(count);
}

void DelayEngine::storeStretchControls(SubBlock& sb, int from, int count) const
{
    // Stores four values at a time, then the rest one by one. With from 2 and count 10, the stores
    // land at 2 and 6, and std::fill covers 10 and 11.
    const auto fill = [from, count](float* values, float v)
    {
        const Float4 all = Float4::all(v);
        int i = from;
        for (; i + 4 <= from + count; i += 4)
            all.store(values + i);
        std::fill(values + i, values + from + count, v);
    };
    fill(sb.lowMonoCoefficient, lowMonoCoefficient);
    fill(sb.smear, smearRamp.current);
    fill(sb.stageGain, stageGainRamp.current);
    fill(sb.stagePan, stagePanRamp.current);
    fill(sb.space, spaceRamp.current);
    fill(sb.mix, mixRamp.current);
    fill(sb.tail, tailGainRamp.current);
    fill(sb.bypass, bypassRamp.current);
    fill(sb.outputGain, outputGainRamp.current);
    fill(sb.duck, duckRamp.current);
    fill(sb.duckSensitivity, duckSensitivityRamp.current);
    fill(sb.evolve, evolveRamp.current);
}

// readInput over a stretch, four samples at a time.
void DelayEngine::readInputRun(SubBlock& sb, int from, int count, const float* inL,
                               const float* inR, const float* keyL, const float* keyR)
{
    float* left = sb.inL + from;
    float* right = sb.inR + from;
    float* key = sb.key + from;
    inL += from;
    inR = inR == nullptr ? nullptr : inR + from;
    keyL = keyL == nullptr ? nullptr : keyL + from;
    keyR = keyR == nullptr ? nullptr : keyR + from;
    // The four-lane counterpart of sanitisedSample: finiteClamped keeps each lane finite and
    // within -64 to 64.
    const auto sanitised = [](const float* p)
    { return finiteClamped(Float4::load(p), -64.0f, 64.0f); };
    Float4 peak = Float4::all(0.0f);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const Float4 l = sanitised(inL + i);
        const Float4 r = inR == nullptr ? l : sanitised(inR + i);
        l.store(left + i);
        r.store(right + i);
        peak = larger(peak, larger(magnitude(l), magnitude(r)));
        Float4 k = Float4::all(0.0f);
        if (keyL != nullptr)
        {
            k = magnitude(sanitised(keyL + i));
            if (keyR != nullptr)
                k = larger(k, magnitude(sanitised(keyR + i)));
        }
        k.store(key + i);
    }
    // Lane peaks are folded in before the leftover samples add theirs.
    float lanes[4];
    peak.store(lanes);
    report.inputPeak = std::max({report.inputPeak, lanes[0], lanes[1], lanes[2], lanes[3]});
    // Handles the 0–3 samples the four-lane loop leaves. With count 7, four go through the vectors
    // and three come here.
    for (; i < count; ++i)
    {
        left[i] = sanitisedSample(inL[i]);
        right[i] = inR == nullptr ? left[i] : sanitisedSample(inR[i]);
        report.inputPeak = std::max({report.inputPeak, std::fabs(left[i]), std::fabs(right[i])});
        float k = 0.0f;
        if (keyL != nullptr)
        {
            k = std::fabs(sanitisedSample(keyL[i]));
            if (keyR != nullptr)
                k = std::max(k, std::fabs(sanitisedSample(keyR[i])));
        }
        key[i] = k;
    }
}

// Block ramps only get new targets at block set-up, so once the longest has arrived none
// moves again within the block.
void DelayEngine::advanceBlockRamps()
{
    // Once the count reaches 0, no block ramp is stepped again until the next block's set-up.
    if (blockRampSamplesLeft == 0)
        return;
    --blockRampSamplesLeft;
    forEachBlockRamp([](LinearRamp& ramp) { ramp.advance(); });
}

void DelayEngine::updateLowMonoCoefficient()
{
    // A stopped ramp repeats the same value exactly, so equality is enough to skip the coefficient
    // recomputation.
    if (lowMonoHzRamp.current == lowMonoHzCached)
        return;
    lowMonoHzCached = lowMonoHzRamp.current;
    lowMonoCoefficient = engine::onePoleCoefficient(lowMonoHzCached, sampleRate);
}

// The ramp values the output pass needs, taken where the per-sample pass left them.
void DelayEngine::storeSampleControls(SubBlock& sb, int i) const
{
    sb.space[i] = spaceRamp.current;
    sb.mix[i] = mixRamp.current;
    sb.tail[i] = tailGainRamp.current;
    sb.bypass[i] = bypassRamp.current;
    sb.outputGain[i] = outputGainRamp.current;
    sb.duck[i] = duckRamp.current;
    sb.duckSensitivity[i] = duckSensitivityRamp.current;
    sb.evolve[i] = evolveRamp.current;
}

void DelayEngine::advanceClock()
{
    if (++writeIndex >= historySize)
        writeIndex = 0;
    ++samplesWritten;
}

} // namespace morvik
