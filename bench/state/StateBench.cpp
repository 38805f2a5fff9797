// The sound state's costs on the message side: the fingerprint the editor compares 30
// times a second, the snapshot every edit takes twice, and saving and restoring host
// state, with no impulse and with an imported impulse near the 2 MiB limit.

#include "MorVikAudioProcessor.h"
#include "SoundFingerprint.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

namespace
{

// A stereo 16-bit WAV file of about 2 MiB.
juce::MemoryBlock largeWav()
{
    constexpr int frames = 520000;
    juce::MemoryBlock bytes;
    {
        auto* stream = new juce::MemoryOutputStream(bytes, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream, 48000.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> samples(2, frames);
        juce::Random random(3);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                samples.setSample(c, i,
                                  0.5f * (2.0f * random.nextFloat() - 1.0f) *
                                      std::exp(-static_cast<float>(i) / 48000.0f));
        writer->writeFromAudioSampleBuffer(samples, 0, frames);
    }
    return bytes;
}

std::unique_ptr<MorVikAudioProcessor> processorWith(bool withImpulse)
{
    auto processor = std::make_unique<MorVikAudioProcessor>();
    processor->setRateAndBufferSizeDetails(48000.0, 512);
    processor->prepareToPlay(48000.0, 512);
    if (withImpulse)
    {
        const auto bytes = largeWav();
        auto decoded = RoomImpulse::decode(bytes, 48000.0);
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        processor->impulseData = bytes;
        processor->impulseName = "Large.wav";
        processor->impulseHash = morvik::impulseBytesHash(bytes.getData(), bytes.getSize());
        processor->publishImpulseUnlocked(std::move(decoded), 48000.0);
    }
    return processor;
}

void fingerprint(benchmark::State& state)
{
    auto processor = processorWith(false);
    for (auto _ : state)
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        benchmark::DoNotOptimize(processor->soundFingerprintUnlocked());
    }
}

void captureSound(benchmark::State& state)
{
    auto processor = processorWith(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(processor->captureSound());
}

void saveHostState(benchmark::State& state)
{
    auto processor = processorWith(state.range(0) != 0);
    juce::MemoryBlock block;
    for (auto _ : state)
        processor->getStateInformation(block);
    state.counters["bytes"] = static_cast<double>(block.getSize());
}

// The same impulse at the same rate: the decoded impulse is kept, so this is the
// reading, checking and applying, not the decode.
void restoreHostState(benchmark::State& state)
{
    auto processor = processorWith(state.range(0) != 0);
    juce::MemoryBlock block;
    processor->getStateInformation(block);
    for (auto _ : state)
        processor->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

} // namespace

BENCHMARK(fingerprint);
BENCHMARK(captureSound)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(saveHostState)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(restoreHostState)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
