#include "DelayEngine.h"
#include "DelayEngineMath.h"
#include "Float4.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

using engine::flushed;
using engine::sanitisedSample;

// Without a PANIC fade or a CUT bypass waiting to clear, nothing in the sub-block can clear the
// wet sound, so the filters and the envelope run first, the mix of the whole sub-block in
// vectors, then the meters; each step does the per-sample arithmetic of writeOutput.
void DelayEngine::writeOutputBlock(const SubBlock& sb, float* outL, float* outR)
{
    const Parameters& p = *block.parameters;
    const int n = sb.size;
    if (panicRemaining > 0 || (p.bypass && !p.spill && !cutCleared))
    {
        for (int i = 0; i < n; ++i)
            writeOutput(sb, i, outL, outR);
        return;
    }
    float wL[maxSubBlock], wR[maxSubBlock], wetGain[maxSubBlock];
    for (int i = 0; i < n; ++i)
    {
        wL[i] = sb.wetL[i];
        wR[i] = sb.wetR[i];
        applyLowMono(wL[i], wR[i], sb.lowMonoCoefficient[i]);
        const float duck = duckFactor(sb.key[i], sb.duck[i], sb.duckSensitivity[i], sb.evolve[i]);
        wetGain[i] = sb.mix[i] * sb.tail[i] * duck;
    }
    float left[maxSubBlock], right[maxSubBlock];
    mixOutput(sb, wL, wR, wetGain, left, right);
    if (outR != nullptr)
    {
        std::copy_n(left, n, outL);
        std::copy_n(right, n, outR);
    }
    else
        for (int i = 0; i < n; ++i)
            outL[i] = (left[i] + right[i]) / 2.0f;
    for (int i = 0; i < n; ++i)
        updateMeters(sb.inL[i], sb.inR[i], wL[i], wR[i], left[i], right[i], outR == nullptr);
}

// Wet and dry by their gains, through the output gain, limited like every sample leaving.
void DelayEngine::mixOutput(const SubBlock& sb, const float* wL, const float* wR,
                            const float* wetGain, float* left, float* right)
{
    const int n = sb.size;
    int i = 0;
    const Float4 one = Float4::all(1.0f);
    for (; i + 4 <= n; i += 4)
    {
        const Float4 b = Float4::load(sb.bypass + i);
        const Float4 dryGain = (one - b) * (one - Float4::load(sb.mix + i)) + b;
        const Float4 wet = Float4::load(wetGain + i);
        const Float4 o = Float4::load(sb.outputGain + i);
        finiteClamped((wet * Float4::load(wL + i) + dryGain * Float4::load(sb.inL + i)) * o, -64.0f,
                      64.0f)
            .store(left + i);
        finiteClamped((wet * Float4::load(wR + i) + dryGain * Float4::load(sb.inR + i)) * o, -64.0f,
                      64.0f)
            .store(right + i);
    }
    for (; i < n; ++i)
    {
        const float b = sb.bypass[i];
        const float dryGain = (1.0f - b) * (1.0f - sb.mix[i]) + b;
        const float o = sb.outputGain[i];
        left[i] = sanitisedSample((wetGain[i] * wL[i] + dryGain * sb.inL[i]) * o);
        right[i] = sanitisedSample((wetGain[i] * wR[i] + dryGain * sb.inR[i]) * o);
    }
}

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
