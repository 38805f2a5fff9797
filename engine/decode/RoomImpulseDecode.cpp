/*
 * Turns a WAV file in memory into a RoomImpulse for a host rate through a chain of checks, and any
 * failure returns nullptr. In order, the host rate must be accepted, the header layout must parse,
 * the samples must read, they must pass the usability check, and shaping must succeed.
 */
#include "RoomImpulse.h"

#include "ImpulseProcessingRate.h"
#include "ImpulseShaper.h"
#include "WavLayout.h"
#include "WavReaderImage.h"
#include "WavSampleCheck.h"
#include "WavSampleReader.h"

#include <juce_core/juce_core.h>

std::unique_ptr<RoomImpulse> RoomImpulse::decode(const juce::MemoryBlock& bytes,
                                                 double hostSampleRate)
{
    if (!morvik::impulseHostRateIsAccepted(hostSampleRate))
        return nullptr;
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    const auto layout = morvik::readWavLayout(data, bytes.getSize());
    if (!layout)
        return nullptr;
    const auto samples = morvik::readWavSamples(morvik::buildWavReaderImage(data, *layout));
    if (!samples)
        return nullptr;

    const float* const* channels = samples->buffer.getArrayOfReadPointers();
    if (!morvik::wavSamplesAreUsable(channels, samples->channels, samples->frames))
        return nullptr;
    // Shaping gets the file's own rate and the host rate, and returns the impulse at a processing
    // rate with a factor.
    const auto shaped = morvik::shapeImpulse(channels, samples->channels, samples->frames,
                                             samples->sampleRate, hostSampleRate);
    if (!shaped)
        return nullptr;
    // The left channel's size is passed as the length for both channels.
    return std::make_unique<RoomImpulse>(shaped->left.data(), shaped->right.data(),
                                         static_cast<int>(shaped->left.size()), shaped->factor,
                                         samples->channels, shaped->processingRate);
}
