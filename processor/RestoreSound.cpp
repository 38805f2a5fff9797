/*
 * Restores the sound from a tree in two phases. Outside the sound lock it reads the tree, keeps
 * the owned impulse or decodes a new one at the prepared rate, and sets all host parameters. Under
 * the lock it checks that choice again against the rate now prepared and commits everything
 * between two planRevision increments. A refusal in that phase puts the previous parameter values
 * back.
 */
#include "MorVikAudioProcessor.h"

#include "SameBytes.h"
#include "SoundParameters.h"
#include "SoundTreeReader.h"

namespace
{

// What restoring does with the imported impulse: nothing (no bytes), keep the impulse
// already owned, or publish one decoded for `rate`.
struct ImpulseChoice
{
    bool keepOwned = false;
    // Null when the owned impulse is kept or when there are no bytes.
    std::unique_ptr<RoomImpulse> decoded;
    double rate = 0.0;
};

bool ownsImpulseFor(const MorVikAudioProcessor& processor, const juce::MemoryBlock& bytes,
                    double rate)
{
    // Equal bytes alone are not enough: an impulse must exist and must have been built for the
    // same rate.
    return morvik::sameBytes(bytes, processor.impulseData) && processor.impulse != nullptr &&
           processor.impulseSampleRate == rate;
}

// Decoding is slow, so it runs without the lock; false when the bytes are refused.
bool chooseImpulse(MorVikAudioProcessor& processor, const juce::MemoryBlock& bytes, double rate,
                   ImpulseChoice& choice)
{
    // With no bytes this succeeds with keepOwned false and nothing decoded, and the commit then
    // clears the impulse when the processor holds one.
    if (bytes.isEmpty())
        return true;
    {
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        choice.keepOwned = ownsImpulseFor(processor, bytes, rate);
    }
    if (choice.keepOwned)
        return true;
    choice.decoded = RoomImpulse::decode(bytes, rate);
    choice.rate = rate;
    return choice.decoded != nullptr;
}

// Under the lock: the rate or the owned impulse may have changed since the choice was
// made; decode again for the rate now prepared. False when that decode is refused.
bool confirmImpulseUnlocked(MorVikAudioProcessor& processor, const juce::MemoryBlock& bytes,
                            ImpulseChoice& choice)
{
    const double rateNow = processor.preparedSampleRate.load();
    // The choice is stale when a kept impulse no longer matches, or when a decode was made for
    // another rate, for example decoded at 44100 while 48000 is now prepared.
    const bool stale = choice.keepOwned ? !ownsImpulseFor(processor, bytes, rateNow)
                                        : choice.decoded != nullptr && choice.rate != rateNow;
    if (!stale)
        return true;
    choice.keepOwned = false;
    choice.decoded = RoomImpulse::decode(bytes, rateNow);
    choice.rate = rateNow;
    return choice.decoded != nullptr;
}

void commitImpulseUnlocked(MorVikAudioProcessor& processor, morvik::SoundReading& reading,
                           ImpulseChoice& choice)
{
    // The impulse is replaced when the bytes differ or a fresh decode exists; otherwise only
    // retired impulses are reclaimed. swapWith moves the new bytes in without copying them.
    if (!morvik::sameBytes(reading.impulseBytes, processor.impulseData) ||
        choice.decoded != nullptr)
    {
        processor.publishImpulseUnlocked(std::move(choice.decoded), choice.rate);
        processor.impulseData.swapWith(reading.impulseBytes);
    }
    else
    {
        processor.reclaimRetiredUnlocked();
    }
    processor.impulseName = reading.impulseName;
    processor.impulseHash = reading.impulseHash;
}

void commitHostKeysUnlocked(MorVikAudioProcessor& processor, morvik::HostKeys& keys)
{
    processor.inputMeterMode.store(keys.inputMeter);
    processor.outputMeterMode.store(keys.outputMeter);
    processor.uiScale.store(keys.uiScale);
    processor.meterMs.store(keys.meterMs);
    processor.reducedMotion.store(keys.reducedMotion);
    processor.favorites = keys.favorites;
    processor.compareActive = keys.compareActive;
    processor.compareSlots[0].swapWith(keys.compareSlots[0]);
    processor.compareSlots[1].swapWith(keys.compareSlots[1]);
}

void commitSoundUnlocked(MorVikAudioProcessor& processor, morvik::SoundReading& reading,
                         ImpulseChoice& choice)
{
    commitImpulseUnlocked(processor, reading, choice);
    processor.publishPlanUnlocked(reading.plan);
    processor.presetName = reading.presetName;
    processor.presetId = reading.presetId;
    // Without a stored fingerprint it is computed from the state just committed, so this step must
    // follow the impulse and plan commits.
    processor.loadedFingerprint = reading.loadedFingerprint.has_value()
                                      ? *reading.loadedFingerprint
                                      : processor.soundFingerprintUnlocked();
    // The live values are the ones setAllParameters already applied before the lock was taken.
    const auto live = morvik::liveParameterValues(processor);
    for (int row = 0; row < morvik::parameterCount; ++row)
        processor.baseline[static_cast<std::size_t>(row)] =
            morvik::baselineValue(reading, row, live[static_cast<std::size_t>(row)]);
    if (reading.host)
        commitHostKeysUnlocked(processor, *reading.host);
}

} // namespace

// Checks everything first and applies all or nothing: a refused tree leaves the sound
// exactly as it was.
bool MorVikAudioProcessor::restoreTree(juce::ValueTree tree, bool full)
{
    auto reading = morvik::readSoundTree(tree, full);
    if (!reading)
        return false;
    ImpulseChoice choice;
    if (!chooseImpulse(*this, reading->impulseBytes, preparedSampleRate.load(), choice))
        return false;

    // Captured so that a refusal under the lock can put the parameters back.
    const auto previous = morvik::liveParameterValues(*this);
    morvik::setAllParameters(*this, reading->values);
    {
        std::unique_lock<std::mutex> lock(soundLock);
        if (!confirmImpulseUnlocked(*this, reading->impulseBytes, choice))
        {
            lock.unlock();
            morvik::setAllParameters(*this, previous);
            return false;
        }
        // The counter stays odd while the commit runs, so readConsistentCopy on the audio thread
        // skips or retries instead of reading half a plan.
        planRevision.fetch_add(1);
        commitSoundUnlocked(*this, *reading, choice);
        planRevision.fetch_add(1);
        // Runs after the commit so the estimate sees the new plan and impulse length.
        updateTailEstimateUnlocked();
    }
    return true;
}
