/*
 * Runs one audio block for both normal and host-bypassed calls. Each block first takes a
 * consistent copy of parameters and plan, reads the host tempo, derives the block's parameters and
 * latches trigger presses, and only then checks that the engine can run. The engine works in place
 * on the first one or two channels, keyed from the main input or the sidechain, with the impulse
 * borrowed for that call only. Afterwards the engine report, tempo, sidechain state and tail
 * length are published through atomics.
 */
#include "MorVikAudioProcessor.h"

#include "BlockParameters.h"
#include "PeakHold.h"
#include "TailRule.h"
#include "TriggerEdge.h"

#include <cmath>

namespace
{

morvik::HostTempo readHostTempo(juce::AudioPlayHead* playHead)
{
    // Fields the host does not supply keep their HostTempo defaults. Only a finite, positive bpm
    // replaces the default and clears fallback.
    morvik::HostTempo tempo;
    if (playHead == nullptr)
        return tempo;
    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return tempo;
    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite(*bpm) && *bpm > 0.0)
    {
        tempo.bpm = *bpm;
        tempo.fallback = false;
    }
    if (const auto meter = position->getTimeSignature();
        meter.hasValue() && meter->numerator > 0 && meter->denominator > 0)
        tempo.beatsPerBar = meter->numerator * 4.0 / meter->denominator;
    return tempo;
}

} // namespace

void MorVikAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process(buffer, false);
}

void MorVikAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process(buffer, true);
}

void MorVikAudioProcessor::process(juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    const juce::ScopedNoDenormals noDenormals;

    readConsistentCopy();
    const auto tempo = readHostTempo(getPlayHead());
    // blockParameters reads the snapshot just copied, and notePresses compares the trigger rows of
    // that same snapshot with the press counters.
    auto parameters = morvik::blockParameters(parameterSnapshot, tempo, hostBypassed);
    notePresses();
    // A block the engine cannot run leaves the buffer as the host gave it and
    // keeps pending presses for the next one.
    if (!canRun(buffer))
        return;

    const auto key = chooseDuckKey(buffer);
    // Pending presses are cleared only after the engine has consumed them.
    parameters.throwFired = throwPending;
    parameters.panicFired = panicPending;
    // A mono output bus gives the engine no right channel.
    const bool stereo = getChannelCountOfBus(false, 0) > 1;
    morvik::WetImpulse* borrowed = borrowImpulse();
    engine.process(buffer.getWritePointer(0), stereo ? buffer.getWritePointer(1) : nullptr,
                   key.left, key.right, buffer.getNumSamples(), parameters, audioPlan, borrowed);
    // Clearing impulseInUse ends the borrow as soon as the engine returns.
    impulseInUse.store(nullptr, std::memory_order_release);
    throwPending = false;
    panicPending = false;

    copyTelemetry(engine.report);
    hostBpm.store(tempo.bpm, std::memory_order_relaxed);
    beatsPerBar.store(tempo.beatsPerBar, std::memory_order_relaxed);
    tempoFallback.store(tempo.fallback, std::memory_order_relaxed);
    // A missing sidechain is reported only while ducking is active, that is, while duck is above
    // zero.
    sidechainMissing.store(key.missing && parameters.duck > 0.0f, std::memory_order_relaxed);
    publishBlockTail(parameters);
}

void MorVikAudioProcessor::notePresses()
{
    if (morvik::triggerFires(parameterSnapshot[morvik::paramThrowTrigger],
                             throwTriggerCount.load(std::memory_order_relaxed), throwTriggerHigh,
                             throwTriggerSeen))
        throwPending = true;
    if (morvik::triggerFires(parameterSnapshot[morvik::paramPanicTrigger],
                             panicTriggerCount.load(std::memory_order_relaxed), panicTriggerHigh,
                             panicTriggerSeen))
        panicPending = true;
}

// Before preparation the engine has no history, so a block there would
// swallow presses without acting on them.
bool MorVikAudioProcessor::canRun(const juce::AudioBuffer<float>& buffer) const
{
    if (buffer.getNumSamples() <= 0 || !audioPrepared || getBusCount(false) == 0)
        return false;
    const int outputChannels = getChannelCountOfBus(false, 0);
    // The buffer must hold at least the output bus's channels, since the engine writes channel 0,
    // and channel 1 too when that count is above one.
    return outputChannels > 0 && buffer.getNumChannels() >= outputChannels;
}

MorVikAudioProcessor::DuckKey
MorVikAudioProcessor::chooseDuckKey(const juce::AudioBuffer<float>& buffer) const
{
    DuckKey key;
    // A duck source at or below 0.5 keys from the buffer's first channels. These still hold the
    // main input, because the key is chosen before the engine writes.
    if (parameterSnapshot[morvik::paramDuckSource] <= 0.5f)
    {
        key.left = buffer.getReadPointer(0);
        key.right = getChannelCountOfBus(false, 0) > 1 ? buffer.getReadPointer(1) : nullptr;
        return key;
    }
    // Sidechain channels follow the main input channels: with a stereo main input and a stereo
    // sidechain, the key reads channels 2 and 3. A missing bus or a buffer that is too short
    // leaves both key pointers null.
    const int mainInputs = getBusCount(true) > 0 ? getChannelCountOfBus(true, 0) : 0;
    const int sidechainChannels = getBusCount(true) > 1 ? getChannelCountOfBus(true, 1) : 0;
    if (sidechainChannels == 0 || mainInputs + sidechainChannels > buffer.getNumChannels())
    {
        key.missing = true;
        return key;
    }
    key.left = buffer.getReadPointer(mainInputs);
    key.right = sidechainChannels > 1 ? buffer.getReadPointer(mainInputs + 1) : nullptr;
    return key;
}

void MorVikAudioProcessor::copyTelemetry(const morvik::EngineReport& report)
{
    constexpr auto relaxed = std::memory_order_relaxed;
    engineInputPeak.store(report.inputPeak, relaxed);
    engineOutputPeak.store(report.outputPeak, relaxed);
    engineWetPeak.store(report.wetPeak, relaxed);
    engineInputRms.store(report.inputRms, relaxed);
    engineOutputRms.store(report.outputRms, relaxed);
    engineDuckGain.store(report.duckGain, relaxed);
    engineSamplesWritten.store(report.samplesReported, relaxed);
    engineLastEventSample.store(report.lastEventSample, relaxed);
    engineDroppedSlices.store(report.droppedSlices, relaxed);
    engineStageIndex.store(report.stageIndex, relaxed);
    engineActiveSlices.store(report.activeSlices, relaxed);
    engineTimeLimited.store(report.timeLimited, relaxed);
    engineHolding.store(report.holding, relaxed);
    engineThrowOpen.store(report.throwOpen, relaxed);
    engineDelayMs.store(report.delayMs, relaxed);
    // Holds only rise here; the editor reads and clears them.
    morvik::raisePeakHold(inputPeakHold, report.inputPeak);
    morvik::raisePeakHold(outputPeakHold, report.outputPeak);
}

void MorVikAudioProcessor::publishBlockTail(const morvik::Parameters& parameters)
{
    morvik::TailInputs tail;
    // The tail is cut only when bypass is on without spill.
    tail.bypassCut = parameters.bypass && !parameters.spill;
    tail.hold = parameters.hold;
    tail.delaySeconds = parameters.delaySeconds;
    tail.feedback = parameters.feedback;
    tail.room = audioPlan.room;
    tail.algorithm = audioPlan.algorithm;
    tail.impulseLengthMs = impulseLengthMs.load(std::memory_order_relaxed);
    tailSeconds.store(morvik::tailLengthSeconds(tail), std::memory_order_relaxed);
}
