#include "BlockAllpass.h"
#include "DelayEngineHeads.h"
#include "DelayEngineMath.h"
#include "Float4.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace morvik
{

using engine::flushed;

// The wet tap of the sample on its way to the room: output mute, slices, width, tone and smear;
// the smear's mix (when its lines run block-wise) and the stage's level and balance follow in
// finishWet.
void DelayEngine::shapeWet(Frame& fr)
{
    applyOutputMute(fr);
    if (slicesBusy())
        playSlices(fr);
    applyWidth(fr);
    applyTone(fr);
    applySmear(fr);
    applyStageLevel(fr);
}

void DelayEngine::applyOutputMute(Frame& fr)
{
    outputMutedRamp.advance();
    fr.outputMute = outputMutedRamp.current;
    fr.wet[0] *= fr.outputMute;
    fr.wet[1] *= fr.outputMute;
}

// STEREO widens the image against a mono copy 3 ms behind the heads; the routed images keep
// their own stereo with the side scaled by SPACE. SPACE 0 makes the wet mono.
void DelayEngine::applyWidth(Frame& fr) const
{
    const float sp = spaceRamp.current;
    const float rw = routedWidthRamp.current;
    const float wL = fr.wet[0];
    const float wR = fr.wet[1];
    const float mid = (wL + wR) / 2.0f;
    const float side = (wL - wR) / 2.0f;
    float a = mid;
    float b = mid;
    if (sp > 0.0f)
    {
        const float spread =
            (mid - fr.outputMute * readWidthTap(fr)) * sp * 0.3f + side * 2.0f * sp;
        a = mid + spread;
        b = mid - spread;
    }
    fr.wet[0] = a + ((wL - mid) * sp + mid - a) * rw;
    fr.wet[1] = b + ((wR - mid) * sp + mid - b) * rw;
}

// Below 0 a blend towards a lowpass falling from 18 kHz to 375 Hz; above 0 up to +9 dB of
// the content above 2.2 kHz.
void DelayEngine::applyTone(Frame& fr)
{
    stageToneRamp.advance();
    const float t = std::clamp(toneRamp.current + stageToneRamp.current, -1.0f, 1.0f);
    if (t != toneCached)
        updateToneCoefficients(t);
    for (int c = 0; c < 2; ++c)
    {
        float& lp = toneLowpass[c];
        const float v = fr.wet[c];
        lp = flushed(lp + (v - lp) * toneCoefficient);
        if (t < 0.0f)
            fr.wet[c] = v + (lp - v) * -t;
        else if (t > 0.0f)
            fr.wet[c] = v + (v - lp) * shelfGain;
    }
}

void DelayEngine::updateToneCoefficients(float t)
{
    toneCached = t;
    const double fc = t < 0.0f ? 18000.0 * std::pow(1.0 / 48.0, -static_cast<double>(t)) : 2200.0;
    toneCoefficient = engine::onePoleCoefficient(std::min(0.42 * sampleRate, fc), sampleRate);
    shelfGain = static_cast<float>(std::pow(10.0, std::max(t, 0.0f) * 9.0 / 20.0) - 1.0);
}

namespace
{

// Line by line for both channels at once, so each line's position is read once. `allFilled`:
// every line has filled, so none needs its check.
template <bool allFilled>
void passSmearLines(float (&buffers)[2][DelayEngine::smearLineCount][DelayEngine::lineCapacity],
                    std::int32_t (&index)[DelayEngine::smearLineCount],
                    const std::int32_t (&length)[DelayEngine::smearLineCount], std::int64_t filled,
                    float (&y)[2])
{
    for (int k = 0; k < DelayEngine::smearLineCount; ++k)
    {
        const std::int32_t at = index[k];
        const bool ready = allFilled || filled >= length[k];
        for (int c = 0; c < 2; ++c)
        {
            float& slot = buffers[c][k][at];
            const float d = ready ? slot : 0.0f;
            const float input = y[c];
            y[c] = d - 0.55f * input;
            slot = flushed(input + 0.55f * y[c]);
        }
        index[k] = at + 1 >= length[k] ? 0 : at + 1;
    }
}

} // namespace

// Three allpasses (gain 0.55) in series per channel; lines read as empty until they have
// filled since the smear came on.
void DelayEngine::applySmear(Frame& fr)
{
    smearRamp.advance();
    const float m = smearRamp.current;
    fr.smear = m;
    if (smearByBlock)
        return;
    if (!(m > 0.0f || smearRamp.moving()))
    {
        smearStart = fr.now + 1;
        return;
    }
    const auto filled = static_cast<std::int64_t>(fr.now) - static_cast<std::int64_t>(smearStart);
    float y[2] = {fr.wet[0], fr.wet[1]};
    if (filled >= *std::max_element(std::begin(smearLength), std::end(smearLength)))
        passSmearLines<true>(smearBuffers, smearIndex, smearLength, filled, y);
    else
        passSmearLines<false>(smearBuffers, smearIndex, smearLength, filled, y);
    for (int c = 0; c < 2; ++c)
        fr.wet[c] = (1.0f - m) * fr.wet[c] + m * y[c];
}

void DelayEngine::applyStageLevel(Frame& fr)
{
    stagePanRamp.advance();
    stageGainRamp.advance();
    fr.stagePan = stagePanRamp.current;
    fr.stageGain = stageGainRamp.current;
}

// shapeWet over a steady stretch (no slices, no ramp moving), from the loop's wet taps into the
// sub-block.
void DelayEngine::shapeWetRun(SubBlock& sb, int from, const Stretch& st, float* wetL, float* wetR)
{
    const int count = st.length;
    const float mute = outputMutedRamp.current;
    const float sp = spaceRamp.current;
    float tap[maxSubBlock];
    if (sp > 0.0f)
        readWidthTapRun(st, tap);
    widenRun(wetL, wetR, tap, count, mute, sp);
    toneRun(wetL, wetR, count);
    if (!smearByBlock)
        smearStart = samplesWritten + static_cast<std::uint64_t>(count);
    std::copy_n(wetL, count, sb.wetL + from);
    std::copy_n(wetR, count, sb.wetR + from);
}

// applyOutputMute and applyWidth, four samples at a time; `tap` is the width tap's mono, read
// only when SPACE is above 0.
void DelayEngine::widenRun(float* wetL, float* wetR, const float* tap, int count, float mute,
                           float sp) const
{
    const float rw = routedWidthRamp.current;
    const Float4 m = Float4::all(mute), s = Float4::all(sp), r = Float4::all(rw);
    const Float4 half = Float4::all(0.5f);
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const Float4 wL = Float4::load(wetL + j) * m;
        const Float4 wR = Float4::load(wetR + j) * m;
        // Halving by a product is exact, as the division is.
        const Float4 mid = (wL + wR) * half;
        Float4 a = mid, b = mid;
        if (sp > 0.0f)
        {
            const Float4 side = (wL - wR) * half;
            const Float4 spread = (mid - m * Float4::load(tap + j)) * s * Float4::all(0.3f) +
                                  side * Float4::all(2.0f) * s;
            a = mid + spread;
            b = mid - spread;
        }
        (a + ((wL - mid) * s + mid - a) * r).store(wetL + j);
        (b + ((wR - mid) * s + mid - b) * r).store(wetR + j);
    }
    for (; j < count; ++j)
    {
        const float wL = wetL[j] * mute;
        const float wR = wetR[j] * mute;
        const float mid = (wL + wR) / 2.0f;
        float a = mid, b = mid;
        if (sp > 0.0f)
        {
            const float side = (wL - wR) / 2.0f;
            const float spread = (mid - mute * tap[j]) * sp * 0.3f + side * 2.0f * sp;
            a = mid + spread;
            b = mid - spread;
        }
        wetL[j] = a + ((wL - mid) * sp + mid - a) * rw;
        wetR[j] = b + ((wR - mid) * sp + mid - b) * rw;
    }
}

// applyTone with the tone fixed over the stretch.
void DelayEngine::toneRun(float* wetL, float* wetR, int count)
{
    const float t = std::clamp(toneRamp.current + stageToneRamp.current, -1.0f, 1.0f);
    if (t != toneCached)
        updateToneCoefficients(t);
    const float coefficient = toneCoefficient;
    const float gain = shelfGain;
    for (int c = 0; c < 2; ++c)
    {
        float* wet = c == 0 ? wetL : wetR;
        float lp = toneLowpass[c];
        if (t < 0.0f)
            for (int j = 0; j < count; ++j)
            {
                const float v = wet[j];
                lp = flushed(lp + (v - lp) * coefficient);
                wet[j] = v + (lp - v) * -t;
            }
        else if (t > 0.0f)
            for (int j = 0; j < count; ++j)
            {
                const float v = wet[j];
                lp = flushed(lp + (v - lp) * coefficient);
                wet[j] = v + (v - lp) * gain;
            }
        else
            for (int j = 0; j < count; ++j)
                lp = flushed(lp + (wet[j] - lp) * coefficient);
        toneLowpass[c] = lp;
    }
}

// The smear can run a whole sub-block at a time when it is on for every sample of it and its
// lines have filled. A ramp still moving after the last sample keeps it on; a ramp target set
// within the sub-block moves for longer than a sub-block.
bool DelayEngine::smearRunsWholeSubBlock(int n) const
{
    const bool on = smearRamp.remaining > n || (!smearRamp.moving() && smearRamp.current > 0.0f);
    const auto filled =
        static_cast<std::int64_t>(samplesWritten) - static_cast<std::int64_t>(smearStart);
    return on && filled >= smearLongest && rampLength > maxSubBlock;
}

void DelayEngine::finishWet(SubBlock& sb)
{
    if (smearByBlock)
        runSmearBlock(sb);
    for (int i = 0; i < sb.size; ++i)
    {
        const float p = sb.stagePan[i];
        const float g = sb.stageGain[i];
        sb.wetL[i] = sb.wetL[i] * g * (p > 0.0f ? 1.0f - p : 1.0f);
        sb.wetR[i] = sb.wetR[i] * g * (p < 0.0f ? 1.0f + p : 1.0f);
    }
}

// The smear lines over the sub-block, in stretches no longer than the shortest line, then the
// blend of every sample with its own smear amount.
void DelayEngine::runSmearBlock(SubBlock& sb)
{
    const int n = sb.size;
    for (int done = 0; done < n;)
    {
        const int count = std::min(n - done, static_cast<int>(smearShortest));
        for (int c = 0; c < 2; ++c)
        {
            float* wet = (c == 0 ? sb.wetL : sb.wetR) + done;
            float y[maxSubBlock];
            for (int k = 0; k < smearLineCount; ++k)
                engine::allpassRun(smearBuffers[c][k], smearLength[k], smearIndex[k],
                                   k == 0 ? wet : y, y, count, 0.55f);
            const float* m = sb.smear + done;
            int i = 0;
            for (; i + 4 <= count; i += 4)
            {
                const Float4 mi = Float4::load(m + i);
                ((Float4::all(1.0f) - mi) * Float4::load(wet + i) + mi * Float4::load(y + i))
                    .store(wet + i);
            }
            for (; i < count; ++i)
                wet[i] = (1.0f - m[i]) * wet[i] + m[i] * y[i];
        }
        for (int k = 0; k < smearLineCount; ++k)
            smearIndex[k] = engine::advancedBy(smearIndex[k], count, smearLength[k]);
        done += count;
    }
}

} // namespace morvik
