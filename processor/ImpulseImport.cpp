#include "MorVikAudioProcessor.h"

#include "ImpulseFileRead.h"
#include "SoundFingerprint.h"

namespace
{

constexpr int maxImpulseNameChars = 120;

} // namespace

// Reads and decodes on the message thread without locks; only the commit takes
// `soundLock`, and it checks the rate again because the host may have prepared
// another rate on its own thread while the file was decoded.
bool MorVikAudioProcessor::importImpulseFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!morvik::readRegularFile(file, morvik::maxImpulseFileBytes, bytes))
        return false;

    const double rate = preparedSampleRate.load();
    auto decoded = RoomImpulse::decode(bytes, rate);
    if (decoded == nullptr)
        return false;
    const auto hash = morvik::impulseBytesHash(bytes.getData(), bytes.getSize());
    const auto name = file.getFileName().substring(0, maxImpulseNameChars);

    bool committed = false;
    beginUserEdit();
    {
        const std::lock_guard<std::mutex> lock(soundLock);
        if (preparedSampleRate.load() == rate)
        {
            // The impulse goes first so the room never points at a missing impulse.
            planRevision.fetch_add(1);
            publishImpulseUnlocked(std::move(decoded), rate);
            impulseData = std::move(bytes);
            impulseName = name;
            impulseHash = hash;
            auto changed = plan;
            changed.room = morvik::roomImpulse;
            publishPlanUnlocked(changed);
            planRevision.fetch_add(1);
            updateTailEstimateUnlocked();
            committed = true;
        }
    }
    endUserEdit();
    return committed;
}
