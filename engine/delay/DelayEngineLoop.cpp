/*
 * Runs the delay's feedback loop, one sample at a time in runLoop and over steady stretches in
 * runLoopRun. Each sample reads the loop heads and limits their tail, takes the wet tap, and may
 * diffuse the fed-back signal through two allpass lines per channel. That signal then goes through
 * a lowpass and a DC blocker and is mixed with the input into the history ring. Both forms share
 * the same state: the diffuser lines, indices and diffuserStart, the filter states, and the
 * loud-write markers. historyFeed folds the ramps and the capture gate into the gains of each
 * history write.
 */
#include "BlockAllpass.h"
#include "DelayEngineHeads.h"
#include "DelayEngineMath.h"
#include "Float4.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

using engine::flushed;

// A THROW-only plan admits input only inside the THROW window; the gate closes over 5 ms.
void DelayEngine::updateCaptureGate()
{
    // Past throwEnd the gate drops by 1/fadeLength per call and then stays at 0. With fadeLength
    // 240 it closes after 240 calls. In every other case it snaps back to 1.
    if (block.plan->throwOnly && samplesWritten >= throwEnd)
    {
        if (captureGate > 0.0f)
            captureGate = std::max(captureGate - 1.0f / static_cast<float>(fadeLength), 0.0f);
        return;
    }
    captureGate = 1.0f;
}

// Heads, wet tap, in-loop diffusion, loop filters and the history write of one sample.
void DelayEngine::runLoop(Frame& fr)
{
    const bool diffusing = diffuseRamp.current > 0.0f || diffuseRamp.moving();
    // While diffusion is off, diffuserStart keeps moving to the next sample. When it comes on,
    // filled starts at 0, so old line contents read as silence until each line has filled once.
    if (!diffusing)
        diffuserStart = fr.now + 1;
    const float timing = stageTimingRamp.current;

    const StereoSample q = guardTail(fr, readLoopHeads(fr));
    // With no stage timing the wet tap is the loop heads' own output.
    const StereoSample tap = timing > 0.0f ? readOffsetTaps(fr, timing) : q;
    float feedback[2];
    for (int c = 0; c < 2; ++c)
    {
        fr.wet[c] = tap[c];
        // The wet output is taken before diffusion and filtering, which act only on what is fed
        // back.
        feedback[c] = filterLoop(c, diffusing ? diffuse(c, fr.now, q[c]) : q[c]);
    }
    writeHistory(fr, feedback[0], feedback[1]);
    // Both channels use the same diffuserIndex, so it advances once, after both have been
    // diffused.
    if (diffusing)
        advanceDiffuser();
    if (crossfadeRemaining > 0)
        --crossfadeRemaining;
}

// Two allpasses (gain 0.5) in series; lines read as empty until they have filled since
// the diffuser came on.
float DelayEngine::diffuse(int channel, std::uint64_t now, float q)
{
    const auto filled = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(diffuserStart);
    float* lineA = diffuserBuffers[channel][0];
    float* lineB = diffuserBuffers[channel][1];
    // For a 300-sample line and filled 120, the line reads 0.
    const float dA = filled < diffuserLength[0] ? 0.0f : lineA[diffuserIndex[0]];
    // Allpass with gain 0.5: the output is the delayed value minus 0.5 times the input, and the
    // line stores the input plus 0.5 times that output.
    const float y1 = dA - 0.5f * q;
    lineA[diffuserIndex[0]] = flushed(q + 0.5f * y1);
    const float dB = filled < diffuserLength[1] ? 0.0f : lineB[diffuserIndex[1]];
    const float y2 = dB - 0.5f * y1;
    lineB[diffuserIndex[1]] = flushed(y1 + 0.5f * y2);
    const float d = diffuseRamp.current;
    // diffuseRamp crossfades from the undiffused to the diffused signal.
    return (1.0f - d) * q + d * y2;
}

void DelayEngine::advanceDiffuser()
{
    for (int k = 0; k < diffuserLineCount; ++k)
        if (++diffuserIndex[k] >= diffuserLength[k])
            diffuserIndex[k] = 0;
}

// Every pass back into the loop goes through a gentle lowpass and a 12 Hz DC blocker.
float DelayEngine::filterLoop(int channel, float s)
{
    float& lp = loopLowpass[channel];
    // One-pole lowpass, kept per channel across samples.
    lp = flushed(lp + (s - lp) * block.loopLowpassCoefficient);
    // DC blocker: y = pole·y_prev + x − x_prev, fed by the lowpass output.
    const float y = flushed(block.dcPole * dcOutput[channel] + (lp - dcInput[channel]));
    dcInput[channel] = lp;
    dcOutput[channel] = y;
    return y;
}

DelayEngine::HistoryFeed DelayEngine::historyFeed() const
{
    const float b = bypassRamp.current;
    const float h = holdRamp.current;
    const float f = feedbackRamp.current;
    const float pL = pingLRamp.current;
    const float pR = pingRRamp.current;
    // The input feed is 0 during PANIC, otherwise the product of not-bypassed, capture gate and
    // not-held. For b=0, gate 1 and h=0.5 it is 0.5. With f=0.6 and h=1 the loop gain is 1. The
    // input's own share is 1−pL−pR: with pL=0.3 and pR=0 the left channel takes 0.3 of mono and
    // 0.7 of itself.
    const float feed = panicRemaining > 0 ? 0.0f : (1.0f - b) * captureGate * (1.0f - h);
    // HOLD raises the loop gain to 1 while shutting the input out.
    return {swapRamp.current, f + (1.0f - f) * h, feed * inputGainRamp.current, pL, pR,
            1.0f - pL - pR};
}

void DelayEngine::writeHistory(const Frame& fr, float fbL, float fbR)
{
    const auto [s, loopGain, feedIn, pL, pR, own] = historyFeed();
    const float mono = (fr.inL + fr.inR) / 2.0f;

    // s crossfades the feedback between channels: s=1 feeds the right loop into the left and the
    // left into the right.
    storeHistoryValue(0, (fbL * (1.0f - s) + fbR * s) * loopGain +
                             (mono * pL + fr.inL * own) * feedIn);
    storeHistoryValue(1, (fbR * (1.0f - s) + fbL * s) * loopGain +
                             (mono * pR + fr.inR * own) * feedIn);
}

void DelayEngine::storeHistoryValue(int channel, float w)
{
    const float limit = block.loopLimit;
    // The loop limit is below the +-64 sample limit, so one clamp does both.
    const float v = std::isfinite(w) ? flushed(std::clamp(w, -limit, limit)) : 0.0f;
    history[channel][writeIndex] = v;
    // Samples above 1e-4 update lastLoudWrite to the current sample count.
    if (std::fabs(v) > 1e-4f)
    {
        lastLoudWrite = samplesWritten;
        loudWritten = true;
    }
}

// runLoop over a steady stretch: the heads read and the diffuser run block-wise, the loop filters
// sample by sample, the history written block-wise.
void DelayEngine::runLoopRun(const SubBlock& sb, int from, const Stretch& st, float* wetL,
                             float* wetR)
{
    const int count = st.length;
    float qL[maxSubBlock], qR[maxSubBlock];
    blendHeadRun(
        st, [](double d) { return d; }, qL, qR);
    guardTailRun(st, qL, qR);
    const float timing = stageTimingRamp.current;
    if (timing > 0.0f)
    {
        const double k = static_cast<double>(timing) + 1.0;
        const double maxDelay = block.maxDelay;
        // For timing 0.5, k=1.5: a delay of 2000 with maxDelay 2500 gives 3000, so the flag is set
        // and the lambda clamps the tap to 2500.
        if (maxDelay < k * currentDelay)
            report.timeLimited = true;
        blendHeadRun(
            st, [k, maxDelay](double d) { return std::min(k * d, maxDelay); }, wetL, wetR);
    }
    else
    {
        std::copy_n(qL, count, wetL);
        std::copy_n(qR, count, wetR);
    }

    const bool diffusing = diffuseRamp.current > 0.0f;
    float fbL[maxSubBlock], fbR[maxSubBlock];
    // When diffuseRun declines, the per-sample diffuse runs instead, with now counting from
    // samplesWritten.
    if (diffusing && !diffuseRun(count, qL, qR))
        for (int j = 0; j < count; ++j)
        {
            const std::uint64_t now = samplesWritten + static_cast<std::uint64_t>(j);
            fbL[j] = filterLoop(0, diffuse(0, now, qL[j]));
            fbR[j] = filterLoop(1, diffuse(1, now, qR[j]));
            advanceDiffuser();
        }
    else
    {
        for (int j = 0; j < count; ++j)
        {
            fbL[j] = filterLoop(0, qL[j]);
            fbR[j] = filterLoop(1, qR[j]);
        }
        if (!diffusing)
            diffuserStart = samplesWritten + static_cast<std::uint64_t>(count);
    }
    writeHistoryRun(sb, from, count, fbL, fbR);
}

// diffuse over a stretch, line after line, once every line has filled and when the stretch is
// no longer than the shortest line; false leaves it to the per-sample form.
bool DelayEngine::diffuseRun(int count, float* left, float* right)
{
    const auto filled =
        static_cast<std::int64_t>(samplesWritten) - static_cast<std::int64_t>(diffuserStart);
    for (int k = 0; k < diffuserLineCount; ++k)
        if (filled < diffuserLength[k] || count > diffuserLength[k])
            return false;
    const float d = diffuseRamp.current;
    for (int c = 0; c < 2; ++c)
    {
        float* q = c == 0 ? left : right;
        float y1[maxSubBlock], y2[maxSubBlock];
        engine::allpassRun(diffuserBuffers[c][0], diffuserLength[0], diffuserIndex[0], q, y1, count,
                           0.5f);
        engine::allpassRun(diffuserBuffers[c][1], diffuserLength[1], diffuserIndex[1], y1, y2,
                           count, 0.5f);
        int j = 0;
        for (; j + 4 <= count; j += 4)
            (Float4::all(1.0f - d) * Float4::load(q + j) + Float4::all(d) * Float4::load(y2 + j))
                .store(q + j);
        for (; j < count; ++j)
            q[j] = (1.0f - d) * q[j] + d * y2[j];
    }
    // Both channels started from the same indices, so they advance only after both have been
    // processed.
    for (int k = 0; k < diffuserLineCount; ++k)
        diffuserIndex[k] = engine::advancedBy(diffuserIndex[k], count, diffuserLength[k]);
    return true;
}

// writeHistory over a stretch, four samples at a time.
void DelayEngine::writeHistoryRun(const SubBlock& sb, int from, int count, const float* fbL,
                                  const float* fbR)
{
    const auto [s, loopGain, feedIn, pL, pR, own] = historyFeed();
    const float limit = block.loopLimit;
    const float* inL = sb.inL + from;
    const float* inR = sb.inR + from;

    float vL[maxSubBlock], vR[maxSubBlock];
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const Float4 l = Float4::load(fbL + j), r = Float4::load(fbR + j);
        const Float4 il = Float4::load(inL + j), ir = Float4::load(inR + j);
        // Halving by a product is exact, as the division is.
        const Float4 mono = (il + ir) * Float4::all(0.5f);
        const Float4 keep = Float4::all(1.0f - s), cross = Float4::all(s);
        const Float4 wL = (l * keep + r * cross) * Float4::all(loopGain) +
                          (mono * Float4::all(pL) + il * Float4::all(own)) * Float4::all(feedIn);
        const Float4 wR = (r * keep + l * cross) * Float4::all(loopGain) +
                          (mono * Float4::all(pR) + ir * Float4::all(own)) * Float4::all(feedIn);
        // The vector form of storeHistoryValue's limit and flush.
        flushed(finiteClamped(wL, -limit, limit)).store(vL + j);
        flushed(finiteClamped(wR, -limit, limit)).store(vR + j);
    }
    for (; j < count; ++j)
    {
        const float mono = (inL[j] + inR[j]) / 2.0f;
        const float wL =
            (fbL[j] * (1.0f - s) + fbR[j] * s) * loopGain + (mono * pL + inL[j] * own) * feedIn;
        const float wR =
            (fbR[j] * (1.0f - s) + fbL[j] * s) * loopGain + (mono * pR + inR[j] * own) * feedIn;
        vL[j] = std::isfinite(wL) ? flushed(std::clamp(wL, -limit, limit)) : 0.0f;
        vR[j] = std::isfinite(wR) ? flushed(std::clamp(wR, -limit, limit)) : 0.0f;
    }

    const auto at = static_cast<std::size_t>(writeIndex);
    // The write splits at the ring's end. With historySize 1024, at 1020 and count 8, four samples
    // go at the end and four at the start.
    const auto first = std::min(static_cast<std::size_t>(count), historySize - at);
    for (int c = 0; c < 2; ++c)
    {
        const float* v = c == 0 ? vL : vR;
        std::copy_n(v, first, history[c].data() + at);
        std::copy(v + first, v + count, history[c].data());
    }
    // Scanning from the end finds the latest loud sample. If it is at k=5, lastLoudWrite becomes
    // samplesWritten+5, as the per-sample writes would leave it.
    for (int k = count - 1; k >= 0; --k)
        if (std::fabs(vL[k]) > 1e-4f || std::fabs(vR[k]) > 1e-4f)
        {
            lastLoudWrite = samplesWritten + static_cast<std::uint64_t>(k);
            loudWritten = true;
            break;
        }
}

} // namespace morvik
