#include "MorVikAudioProcessor.h"

#include <algorithm>

void MorVikAudioProcessor::publishImpulseUnlocked(std::unique_ptr<RoomImpulse> newImpulse,
                                                  double sampleRate)
{
    impulseLengthMs.store(newImpulse != nullptr ? newImpulse->lengthMs : 0.0f,
                          std::memory_order_relaxed);
    impulseChannels.store(newImpulse != nullptr ? newImpulse->channels : 0,
                          std::memory_order_relaxed);

    std::unique_ptr<morvik::WetImpulse> owned = std::move(newImpulse);
    publishedImpulse.exchange(owned.get());
    if (impulse != nullptr)
        retiredImpulses.push_back(std::move(impulse));
    impulse = std::move(owned);
    impulseSampleRate = impulse != nullptr ? sampleRate : 0.0;
    reclaimRetiredUnlocked();
}

// The audio thread may still run a block with the impulse in its hazard slot;
// that one waits for a later reclaim, the others go now.
void MorVikAudioProcessor::reclaimRetiredUnlocked()
{
    const morvik::WetImpulse* inUse = impulseInUse.load();
    std::erase_if(retiredImpulses, [inUse](const auto& retired) { return retired.get() != inUse; });
}

// The hazard slot: announce the pointer, then check it is still the published
// one. A publish in between means it may already be retired, so try once more
// with the new pointer and otherwise run this block without an impulse.
morvik::WetImpulse* MorVikAudioProcessor::borrowImpulse()
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        morvik::WetImpulse* candidate = publishedImpulse.load();
        impulseInUse.exchange(candidate);
        if (publishedImpulse.load() == candidate)
            return candidate;
        impulseInUse.store(nullptr);
    }
    return nullptr;
}
