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
// wet sound. Each step does the per-sample arithmetic of writeOutput: the recursive filters
// (low band, duck envelope, meters' mean squares) sample by sample, everything around them
// four samples at a time.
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
    float lowL[maxSubBlock], lowR[maxSubBlock], envelope[maxSubBlock];
    runOutputFilters(sb, lowL, lowR, envelope);
    float wL[maxSubBlock], wR[maxSubBlock], wetGain[maxSubBlock];
    lowMonoRun(sb, lowL, lowR, wL, wR);
    wetGainRun(sb, envelope, wetGain);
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
    meterRun(sb, wL, wR, left, right, outR == nullptr);
}

// The low band of each channel and the duck envelope, sample by sample: each value depends on
// the one before, so the three run side by side in one pass rather than one after the other.
void DelayEngine::runOutputFilters(const SubBlock& sb, float* lowL, float* lowR, float* envelope)
{
    float l = lowMonoLowpass[0], r = lowMonoLowpass[1], e = duckEnvelope;
    for (int i = 0; i < sb.size; ++i)
    {
        const float c = sb.lowMonoCoefficient[i];
        l = flushed(l + (sb.wetL[i] - l) * c);
        r = flushed(r + (sb.wetR[i] - r) * c);
        lowL[i] = l;
        lowR[i] = r;
        const float key = sb.key[i];
        const float rate = key > e ? block.duckAttack : block.duckRelease;
        e = flushed(e + (key - e) * rate);
        envelope[i] = e;
    }
    lowMonoLowpass[0] = l;
    lowMonoLowpass[1] = r;
    duckEnvelope = e;
}

// applyLowMono's last step over the sub-block: the mono low band in place of each channel's
// own. Halving by 0.5 gives the quotient by 2 exactly.
void DelayEngine::lowMonoRun(const SubBlock& sb, const float* lowL, const float* lowR, float* wL,
                             float* wR)
{
    const int n = sb.size;
    const Float4 half = Float4::all(0.5f);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Float4 bandL = Float4::load(lowL + i), bandR = Float4::load(lowR + i);
        const Float4 mono = (bandL + bandR) * half;
        (Float4::load(sb.wetL + i) + (mono - bandL)).store(wL + i);
        (Float4::load(sb.wetR + i) + (mono - bandR)).store(wR + i);
    }
    for (; i < n; ++i)
    {
        const float mono = (lowL[i] + lowR[i]) / 2.0f;
        wL[i] = sb.wetL[i] + (mono - lowL[i]);
        wR[i] = sb.wetR[i] + (mono - lowR[i]);
    }
}

// duckFactor over the sub-block, from its envelope, times MIX and the tail gain. The vectors
// skip duckGain's shortcut: where the depth is 0 the formula gives exactly 1 all the same
// (every input is finite).
void DelayEngine::wetGainRun(const SubBlock& sb, const float* envelope, float* wetGain)
{
    const int n = sb.size;
    const Float4 one = Float4::all(1.0f), eight = Float4::all(8.0f);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Float4 depth = Float4::load(sb.duck + i);
        const Float4 scale =
            one + (Float4::load(sb.duckSensitivity + i) - one) * Float4::load(sb.evolve + i);
        const Float4 duck = one / (one + eight * depth * Float4::load(envelope + i) * scale);
        (Float4::load(sb.mix + i) * Float4::load(sb.tail + i) * duck).store(wetGain + i);
    }
    for (; i < n; ++i)
        wetGain[i] = sb.mix[i] * sb.tail[i] *
                     duckGain(sb.duck[i], envelope[i], sb.duckSensitivity[i], sb.evolve[i]);
    const int last = n - 1;
    report.duckGain =
        duckGain(sb.duck[last], envelope[last], sb.duckSensitivity[last], sb.evolve[last]);
}

// updateMeters over the sub-block: the peaks four samples at a time (the largest of a set does
// not depend on the order it is taken in), the mean squares one sample after the other; the
// samples after the last whole four go through updateMeters itself.
void DelayEngine::meterRun(const SubBlock& sb, const float* wL, const float* wR, const float* left,
                           const float* right, bool mono)
{
    const int n = sb.size;
    float inputSquare[maxSubBlock], outputSquare[maxSubBlock];
    const Float4 half = Float4::all(0.5f);
    Float4 wetPeak = Float4::all(0.0f), outputPeak = Float4::all(0.0f);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        wetPeak = larger(wetPeak,
                         larger(magnitude(Float4::load(wL + i)), magnitude(Float4::load(wR + i))));
        const Float4 inL = Float4::load(sb.inL + i), inR = Float4::load(sb.inR + i);
        ((inL * inL + inR * inR) * half).store(inputSquare + i);
        const Float4 l = Float4::load(left + i), r = Float4::load(right + i);
        if (mono)
        {
            const Float4 stored = (l + r) * half;
            outputPeak = larger(outputPeak, magnitude(stored));
            (stored * stored).store(outputSquare + i);
        }
        else
        {
            outputPeak = larger(outputPeak, larger(magnitude(l), magnitude(r)));
            ((l * l + r * r) * half).store(outputSquare + i);
        }
    }
    float lanes[4];
    wetPeak.store(lanes);
    report.wetPeak = std::max({report.wetPeak, lanes[0], lanes[1], lanes[2], lanes[3]});
    outputPeak.store(lanes);
    report.outputPeak = std::max({report.outputPeak, lanes[0], lanes[1], lanes[2], lanes[3]});
    float in = inputMeanSquare, out = outputMeanSquare;
    for (int k = 0; k < i; ++k)
    {
        in = flushed(in + (inputSquare[k] - in) * rmsCoefficient);
        out = flushed(out + (outputSquare[k] - out) * rmsCoefficient);
    }
    inputMeanSquare = in;
    outputMeanSquare = out;
    for (; i < n; ++i)
        updateMeters(sb.inL[i], sb.inR[i], wL[i], wR[i], left[i], right[i], mono);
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
    report.duckGain = duckGain(depth, duckEnvelope, sensitivity, evolve);
    return report.duckGain;
}

float DelayEngine::duckGain(float depth, float envelope, float sensitivity, float evolve)
{
    if (depth == 0.0f) // the formula gives exactly 1
        return 1.0f;
    return 1.0f / (1.0f + 8.0f * depth * envelope * (1.0f + (sensitivity - 1.0f) * evolve));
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
