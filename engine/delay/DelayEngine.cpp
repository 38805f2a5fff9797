/*
 * Sets up and clears the delay engine. prepare derives every rate-dependent size and coefficient
 * and ends by calling reset. reset restarts all processing state at the current sample count but
 * leaves the history contents alone. clearWetHistory forgets the wet sound, slices and room but
 * keeps coefficients, the ramp priming and the last behaviour.
 */
#include "DelayEngine.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

void DelayEngine::prepare(double rate)
{
    // A non-finite rate falls back to 48 kHz, and any other rate clamps to 8 to 384 kHz.
    const double fs = std::isfinite(rate) ? std::clamp(rate, 8000.0, 384000.0) : 48000.0;
    sampleRate = fs;
    room.prepare(fs);
    // A one-pole coefficient with a 300 ms time constant: at 48 kHz, 1 - exp(-1/14400) is about
    // 0.0000694.
    rmsCoefficient = static_cast<float>(1.0 - std::exp(-1.0 / (0.3 * fs)));
    computeFilterCoefficients();

    // Sixteen seconds of history plus 8 samples, which is 768008 at 48 kHz. The buffers are
    // reallocated only when this size changes, so preparing again at the same rate keeps the
    // stored samples.
    const auto size = static_cast<std::uint64_t>(std::ceil(16.0 * fs)) + 8;
    if (size != historySize)
    {
        historySize = size;
        for (auto& channel : history)
            channel.assign(size, 0.0f);
    }

    // Ramps last 20 ms and fades 5 ms, each at least one sample: 960 and 240 at 48 kHz.
    rampLength = std::max(1, static_cast<int>(0.02 * fs));
    fadeLength = std::max(1, static_cast<int>(0.005 * fs));
    prepareEdgeWindows();
    reset();

    const double smearSeconds[smearLineCount] = {0.0031, 0.0047, 0.0071};
    for (int k = 0; k < smearLineCount; ++k)
        smearLength[k] = std::clamp(static_cast<int>(fs * smearSeconds[k]), 1, lineCapacity);
    smearShortest = *std::min_element(std::begin(smearLength), std::end(smearLength));
    smearLongest = *std::max_element(std::begin(smearLength), std::end(smearLength));
    const double diffuserSeconds[diffuserLineCount] = {0.0043, 0.0067};
    for (int k = 0; k < diffuserLineCount; ++k)
        diffuserLength[k] = std::clamp(static_cast<int>(fs * diffuserSeconds[k]), 1, lineCapacity);

    // The glide follows with an 80 ms time constant.
    glideCoefficient = 1.0 - std::exp(-1.0 / (0.08 * fs));
}

void DelayEngine::reset()
{
    // Everything written before the current sample count counts as invalid. The write index
    // follows the sample clock instead of returning to 0, so it stays in step with positions
    // measured by that count.
    validFrom = smearStart = diffuserStart = samplesWritten;
    writeIndex = historySize == 0 ? 0 : samplesWritten % historySize;

    rampsPrimed = storyRunning = cutCleared = loudWritten = false;
    nextEventTime = 0.0;
    tailGuardEnd = throwEnd = 0;
    lastBehavior = panicRemaining = crossfadeRemaining = 0;
    eventCounter = 0;
    captureGate = 1.0f;
    duckEnvelope = 0.0f;

    resetSlices();
    for (int c = 0; c < 2; ++c)
        loopLowpass[c] = dcInput[c] = dcOutput[c] = toneLowpass[c] = lowMonoLowpass[c] = 0.0f;
    std::fill(std::begin(smearIndex), std::end(smearIndex), 0);
    std::fill(std::begin(diffuserIndex), std::end(diffuserIndex), 0);

    room.reset();
    roomKind = 0;
    roomImpulse = nullptr;
    roomLast[0] = roomLast[1] = 0.0f;
    roomFadeRemaining = 0;
    roomSend = inputMeanSquare = outputMeanSquare = 0.0f;
    impulseClearPending = true;

    hifiAmount = 0.0f;
    toneCached = 100.0f;
    stageGain = DecibelCache{};
    lowMonoHzCached = -1.0f;

    report = EngineReport{};
    // A fresh report starts at a duck gain of 1.
    report.duckGain = 1.0f;
}

// Inside process the clock already counts the sample being output, so the sound written for
// it is forgotten too.
void DelayEngine::clearWetHistory(WetImpulse* impulse)
{
    validFrom = smearStart = diffuserStart = samplesWritten + 1;

    resetSlices();
    storyRunning = false;
    throwEnd = 0;
    loudWritten = false;
    tailGuardEnd = 0;

    for (int c = 0; c < 2; ++c)
        loopLowpass[c] = dcInput[c] = dcOutput[c] = toneLowpass[c] = lowMonoLowpass[c] = 0.0f;
    std::fill(std::begin(smearIndex), std::end(smearIndex), 0);
    std::fill(std::begin(diffuserIndex), std::end(diffuserIndex), 0);

    room.reset();
    roomLast[0] = roomLast[1] = 0.0f;
    roomFadeRemaining = 0;
    if (impulse != nullptr)
        impulse->clear();
    impulseClearPending = true;
}

} // namespace morvik
