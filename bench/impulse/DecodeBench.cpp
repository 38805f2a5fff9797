// Time to make a ready impulse from WAV bytes: check, read, resample, normalise and
// transform the partitions.

#include "RoomImpulse.h"

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void putId(std::vector<uint8_t>& b, const char* id)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(id[i]));
}

// A decaying noise tail as 16-bit PCM.
juce::MemoryBlock noiseTail(uint32_t channels, uint32_t rate, uint32_t frames)
{
    const uint32_t dataSize = frames * channels * 2;
    std::vector<uint8_t> b;
    putId(b, "RIFF");
    put32(b, 4 + 24 + 8 + dataSize);
    putId(b, "WAVE");
    putId(b, "fmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * 2);
    put16(b, channels * 2);
    put16(b, 16);
    putId(b, "data");
    put32(b, dataSize);
    uint32_t seed = 1;
    for (uint32_t i = 0; i < channels * frames; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        const double decay = std::exp(-3.0 * (i / channels) / static_cast<double>(frames));
        put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(20000.0 * noise * decay))));
    }
    return juce::MemoryBlock(b.data(), b.size());
}

void decodeBench(benchmark::State& state, uint32_t channels, uint32_t fileRate, double hostRate)
{
    const auto bytes = noiseTail(channels, fileRate, 3 * fileRate);
    for (auto _ : state)
    {
        auto room = RoomImpulse::decode(bytes, hostRate);
        if (room == nullptr)
            state.SkipWithError("decode refused the file");
        benchmark::DoNotOptimize(room);
    }
}

// The usual case: a 3 s stereo 44.1 kHz file at a 48 kHz host.
BENCHMARK_CAPTURE(decodeBench, stereo_3s_44k1_at_48k, 2, 44100, 48000.0)
    ->Unit(benchmark::kMillisecond);
// The costliest resampling: a 3 s 192 kHz file (mono, to stay within 2 MiB) at a host
// rate just below 384 kHz, which keeps factor 1 and yields about 1.15 million frames.
BENCHMARK_CAPTURE(decodeBench, mono_3s_192k_at_384k, 1, 192000, 383999.0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
