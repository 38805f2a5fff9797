#include "DelayEngineHeads.h"
#include "DelayEngineMath.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

using engine::flushed;

// A THROW-only plan admits input only inside the THROW window; the gate closes over 5 ms.
void DelayEngine::updateCaptureGate()
{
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
    if (!diffusing)
        diffuserStart = fr.now + 1;
    const float timing = stageTimingRamp.current;

    const StereoSample q = guardTail(fr, readLoopHeads(fr));
    const StereoSample tap = timing > 0.0f ? readOffsetTaps(fr, timing) : q;
    float feedback[2];
    for (int c = 0; c < 2; ++c)
    {
        fr.wet[c] = tap[c];
        feedback[c] = filterLoop(c, diffusing ? diffuse(c, fr.now, q[c]) : q[c]);
    }
    writeHistory(fr, feedback[0], feedback[1]);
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
    const float dA = filled < diffuserLength[0] ? 0.0f : lineA[diffuserIndex[0]];
    const float y1 = dA - 0.5f * q;
    lineA[diffuserIndex[0]] = flushed(q + 0.5f * y1);
    const float dB = filled < diffuserLength[1] ? 0.0f : lineB[diffuserIndex[1]];
    const float y2 = dB - 0.5f * y1;
    lineB[diffuserIndex[1]] = flushed(y1 + 0.5f * y2);
    const float d = diffuseRamp.current;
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
    lp = flushed(lp + (s - lp) * block.loopLowpassCoefficient);
    const float y = flushed(block.dcPole * dcOutput[channel] + (lp - dcInput[channel]));
    dcInput[channel] = lp;
    dcOutput[channel] = y;
    return y;
}

void DelayEngine::writeHistory(const Frame& fr, float fbL, float fbR)
{
    const float b = bypassRamp.current;
    const float h = holdRamp.current;
    const float f = feedbackRamp.current;
    const float s = swapRamp.current;
    const float pL = pingLRamp.current;
    const float pR = pingRRamp.current;

    const float feed = panicRemaining > 0 ? 0.0f : (1.0f - b) * captureGate * (1.0f - h);
    const float feedIn = feed * inputGainRamp.current;
    // HOLD raises the loop gain to 1 while shutting the input out.
    const float loopGain = f + (1.0f - f) * h;
    const float mono = (fr.inL + fr.inR) / 2.0f;
    const float own = 1.0f - pL - pR;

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
    if (std::fabs(v) > 1e-4f)
    {
        lastLoudWrite = samplesWritten;
        loudWritten = true;
    }
}

} // namespace morvik
