/*
 * Prepares and resets the audio side. A usable rate is stored and the engine prepared under
 * soundLock. A stored room impulse is re-decoded outside the lock when its rate changed. The
 * trigger state and meters are cleared last.
 */
#include "MorVikAudioProcessor.h"

#include <cmath>
#include <optional>

namespace
{

constexpr double fallbackSampleRate = 48000.0;

// A rate that is non-finite, below 8 kHz or above 384 kHz falls back to 48 kHz; for example, 0 or
// NaN gives 48000.
double usableSampleRate(double sampleRate)
{
    if (std::isfinite(sampleRate) && sampleRate >= 8000.0 && sampleRate <= 384000.0)
        return sampleRate;
    return fallbackSampleRate;
}

} // namespace

void MorVikAudioProcessor::prepareToPlay(double sampleRate, int)
{
    const double rate = usableSampleRate(sampleRate);
    std::optional<juce::MemoryBlock> toDecode;
    {
        const std::lock_guard<std::mutex> lock(soundLock);
        preparedSampleRate.store(rate, std::memory_order_relaxed);
        engine.prepare(rate);
        if (!impulseData.isEmpty())
        {
            // An impulse already decoded at this rate only needs its state cleared; otherwise the
            // stored bytes are copied so they can be decoded.
            if (impulse != nullptr && impulseSampleRate == rate)
                impulse->clear();
            else
                toDecode = impulseData;
        }
        reclaimRetiredUnlocked();
    }

    // Decoding is slow: it runs without the lock and is thrown away if the
    // import or the rate changed meanwhile.
    if (toDecode)
    {
        auto decoded = RoomImpulse::decode(*toDecode, rate);
        const std::lock_guard<std::mutex> lock(soundLock);
        // Comparing the bytes catches an import that replaced the impulse during the decode.
        if (impulseData == *toDecode && preparedSampleRate.load(std::memory_order_relaxed) == rate)
            publishImpulseUnlocked(std::move(decoded), rate);
    }

    engine.reset();
    resetAudioSide();
    audioPrepared = true;
}

// Clears the engine and trigger state without touching the rate or the impulse.
void MorVikAudioProcessor::reset()
{
    engine.reset();
    resetAudioSide();
}

// Drops presses made so far and clears the meters. A trigger parameter that
// is already high counts as seen, so it does not fire after the reset.
void MorVikAudioProcessor::resetAudioSide()
{
    const auto isHigh = [this](int index)
    {
        const float raw = parameterValues[static_cast<std::size_t>(index)]->load();
        return morvik::clampParameterValue(index, raw) > 0.5f;
    };
    throwTriggerHigh = isHigh(morvik::paramThrowTrigger);
    panicTriggerHigh = isHigh(morvik::paramPanicTrigger);
    throwPending = false;
    panicPending = false;
    // The counts so far become the seen marks, so presses counted before the reset are not acted
    // on afterwards.
    throwTriggerSeen = throwTriggerCount.load();
    panicTriggerSeen = panicTriggerCount.load();

    constexpr auto relaxed = std::memory_order_relaxed;
    engineInputPeak.store(0.0f, relaxed);
    engineOutputPeak.store(0.0f, relaxed);
    engineWetPeak.store(0.0f, relaxed);
    engineInputRms.store(0.0f, relaxed);
    engineOutputRms.store(0.0f, relaxed);
    inputPeakHold.store(0.0f, relaxed);
    outputPeakHold.store(0.0f, relaxed);
    // Duck gain rests at 1, meaning no gain reduction, unlike the other meters, which rest at 0.
    engineDuckGain.store(1.0f, relaxed);
    engineSamplesWritten.store(0, relaxed);
    engineLastEventSample.store(0, relaxed);
    engineStageIndex.store(0, relaxed);
    engineActiveSlices.store(0, relaxed);
    engineDroppedSlices.store(0, relaxed);
    engineHolding.store(false, relaxed);
    engineThrowOpen.store(false, relaxed);
}
