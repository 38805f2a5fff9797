#include "DelayEngine.h"
#include "DelayEngineMath.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

using engine::flushed;
using engine::sanitisedSample;

void DelayEngine::writeOutput(const SubBlock& sb, int i, float* outL, float* outR)
{
    float wL = sb.wetL[i];
    float wR = sb.wetR[i];
    applyLowMono(wL, wR, sb.lowMonoCoefficient[i]);
    const float duck = duckFactor(sb.key[i], sb.duck[i], sb.duckSensitivity[i], sb.evolve[i]);
    const float mix = sb.mix[i];
    float wetGain = mix * sb.tail[i] * duck;

    // PANIC fades the wet out over 5 ms and forgets it on the fade's last sample.
    if (panicRemaining > 0)
    {
        wetGain *= static_cast<float>(panicRemaining) / static_cast<float>(fadeLength);
        if (--panicRemaining == 0)
            clearWetHistory(block.impulse);
    }
    // A CUT bypass forgets the wet sound once its tail has faded to 0.
    const Parameters& p = *block.parameters;
    if (p.bypass && !p.spill && sb.tail[i] == 0.0f && !cutCleared)
    {
        clearWetHistory(block.impulse);
        cutCleared = true;
    }

    const float b = sb.bypass[i];
    const float dryGain = (1.0f - b) * (1.0f - mix) + b;
    const float o = sb.outputGain[i];
    const float left = sanitisedSample((wetGain * wL + dryGain * sb.inL[i]) * o);
    const float right = sanitisedSample((wetGain * wR + dryGain * sb.inR[i]) * o);
    if (outR != nullptr)
    {
        outL[i] = left;
        outR[i] = right;
    }
    else
        outL[i] = (left + right) / 2.0f;
    updateMeters(sb.inL[i], sb.inR[i], wL, wR, left, right, outR == nullptr);
}

// Below the crossover both sides carry the same mono sum.
void DelayEngine::applyLowMono(float& wL, float& wR, float coefficient)
{
    float& lowL = lowMonoLowpass[0];
    float& lowR = lowMonoLowpass[1];
    lowL = flushed(lowL + (wL - lowL) * coefficient);
    lowR = flushed(lowR + (wR - lowR) * coefficient);
    const float mono = (lowL + lowR) / 2.0f;
    wL += mono - lowL;
    wR += mono - lowR;
}

// An 8 ms attack, 150 ms release envelope of the key pushes the wet down; the current
// stage's sensitivity scales it as far as EVOLVE lets it.
float DelayEngine::duckFactor(float key, float depth, float sensitivity, float evolve)
{
    const float rate = key > duckEnvelope ? block.duckAttack : block.duckRelease;
    duckEnvelope = flushed(duckEnvelope + (key - duckEnvelope) * rate);
    if (depth == 0.0f) // the formula gives exactly 1
    {
        report.duckGain = 1.0f;
        return 1.0f;
    }
    const float factor =
        1.0f / (1.0f + 8.0f * depth * duckEnvelope * (1.0f + (sensitivity - 1.0f) * evolve));
    report.duckGain = factor;
    return factor;
}

void DelayEngine::updateMeters(float inL, float inR, float wL, float wR, float outL, float outR,
                               bool mono)
{
    report.wetPeak = std::max({report.wetPeak, std::fabs(wL), std::fabs(wR)});
    float outputSquare;
    if (mono)
    {
        const float stored = (outL + outR) / 2.0f;
        report.outputPeak = std::max(report.outputPeak, std::fabs(stored));
        outputSquare = stored * stored;
    }
    else
    {
        report.outputPeak = std::max({report.outputPeak, std::fabs(outL), std::fabs(outR)});
        outputSquare = (outL * outL + outR * outR) / 2.0f;
    }
    inputMeanSquare = flushed(inputMeanSquare +
                              ((inL * inL + inR * inR) / 2.0f - inputMeanSquare) * rmsCoefficient);
    outputMeanSquare =
        flushed(outputMeanSquare + (outputSquare - outputMeanSquare) * rmsCoefficient);
}

} // namespace morvik
