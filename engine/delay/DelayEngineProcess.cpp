#include "DelayEngine.h"
#include "DelayEngineMath.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

using engine::sanitisedSample;

void DelayEngine::process(float* outL, float* outR, const float* sidechainL,
                          const float* sidechainR, int numSamples, const Parameters& parameters,
                          const Plan& plan, WetImpulse* impulse)
{
    if (numSamples < 1 || outL == nullptr || historySize < 8)
        return;
    setUpBlock(parameters, plan, impulse);

    SubBlock sb;
    for (int done = 0; done < numSamples; done += sb.size)
    {
        sb.size = subBlockLength(numSamples - done);
        const bool steadyRoom = roomIsSteady();
        float* blockL = outL + done;
        float* blockR = outR == nullptr ? nullptr : outR + done;
        const float* keyL = sidechainL == nullptr ? nullptr : sidechainL + done;
        const float* keyR = sidechainR == nullptr ? nullptr : sidechainR + done;
        smearByBlock = smearRunsWholeSubBlock(sb.size);
        for (int i = 0; i < sb.size; ++i)
            runSample(sb, i, blockL, blockR, keyL, keyR);
        finishWet(sb);
        runRoom(sb, steadyRoom);
        writeOutputBlock(sb, blockL, blockR);
    }
    finishReport(parameters);
}

// One sample of the per-sample pass: heads, loop write and the wet path up to the room.
void DelayEngine::runSample(SubBlock& sb, int i, const float* inL, const float* inR,
                            const float* keyL, const float* keyR)
{
    if (crossfadeRemaining == 0 && std::fabs(block.target - currentDelay) > 1e-7)
        retargetDelay();
    Frame fr;
    fr.now = samplesWritten;
    readInput(sb, i, fr, inL, inR, keyL, keyR);
    advanceBlockRamps();
    hifiAmount = hifiRamp.current;
    updateGlideAndAppliedDelay(fr);
    updateLowMonoCoefficient();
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
    advanceClock();
}

void DelayEngine::readInput(SubBlock& sb, int i, Frame& fr, const float* inL, const float* inR,
                            const float* keyL, const float* keyR)
{
    fr.inL = sanitisedSample(inL[i]);
    fr.inR = inR == nullptr ? fr.inL : sanitisedSample(inR[i]);
    sb.inL[i] = fr.inL;
    sb.inR[i] = fr.inR;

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

// Block ramps only get new targets at block set-up, so once the longest has arrived none
// moves again within the block.
void DelayEngine::advanceBlockRamps()
{
    if (blockRampSamplesLeft == 0)
        return;
    --blockRampSamplesLeft;
    forEachBlockRamp([](LinearRamp& ramp) { ramp.advance(); });
}

void DelayEngine::updateLowMonoCoefficient()
{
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
