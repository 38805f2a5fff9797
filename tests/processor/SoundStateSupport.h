#pragma once

#include "ProcessorTestSupport.h"
#include "SoundFingerprint.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

// A short stereo WAV file with a distinct first sample per `seed`.
inline juce::MemoryBlock impulseWav(int frames = 480, int seed = 1)
{
    juce::MemoryBlock bytes;
    {
        auto* stream = new juce::MemoryOutputStream(bytes, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream, 48000.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> samples(2, frames);
        samples.clear();
        samples.setSample(0, 0, 0.5f / static_cast<float>(seed));
        samples.setSample(1, 2, 0.25f);
        writer->writeFromAudioSampleBuffer(samples, 0, frames);
    }
    return bytes;
}

// What the WAV import does: the bytes, their hash and name, a decoded impulse, the room.
inline void importImpulse(MorVikAudioProcessor& processor, const juce::MemoryBlock& bytes,
                          const juce::String& name)
{
    const double rate = processor.preparedSampleRate.load();
    auto decoded = RoomImpulse::decode(bytes, rate);
    ASSERT_NE(decoded, nullptr);
    const std::lock_guard<std::mutex> lock(processor.soundLock);
    processor.impulseData = bytes;
    processor.impulseName = name;
    processor.impulseHash = morvik::impulseBytesHash(bytes.getData(), bytes.getSize());
    processor.publishImpulseUnlocked(std::move(decoded), rate);
    auto plan = processor.plan;
    plan.room = morvik::roomImpulse;
    processor.planRevision.fetch_add(1);
    processor.publishPlanUnlocked(plan);
    processor.planRevision.fetch_add(1);
}

// A plan that differs from the default in every header field and in stage fields.
inline morvik::Plan changedPlan(int room = morvik::roomConcertHall)
{
    morvik::Plan plan;
    plan.count = 5;
    plan.seed = 4294967295u;
    plan.throwOnly = true;
    plan.algorithm = morvik::algorithmGlide;
    plan.routing = morvik::routingCross;
    plan.room = room;
    plan.stages[0].action = morvik::actionReverse;
    plan.stages[0].levelDb = -7.5f;
    plan.stages[1].pan = -0.4f;
    plan.stages[1].outputMuted = true;
    plan.stages[2].legacyEchoStrength = true;
    plan.stages[6].mute = true; // beyond the count, still part of the sound
    plan.stages[6].lengthMs = 120.0f;
    return plan;
}

// The processor's host state as bytes.
inline juce::MemoryBlock hostState(MorVikAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

inline void restoreHostState(MorVikAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

inline std::uint64_t liveFingerprint(MorVikAudioProcessor& processor)
{
    const std::lock_guard<std::mutex> lock(processor.soundLock);
    return processor.soundFingerprintUnlocked();
}

inline float liveValue(const MorVikAudioProcessor& processor, int row)
{
    return processor.parameterValues[static_cast<std::size_t>(row)]->load();
}
