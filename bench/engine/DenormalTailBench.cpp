// Cost per 64-sample block of a silent tail with feedback 0.95, early and late,
// with flush-to-zero and denormals-are-zero switched off. Every signal in the
// loop, the rooms and the impulse convolution decays through the denormal range
// on the way to silence; if anything keeps denormals alive, the late tail costs
// many times the early one. Compare the "early" and "late" rows of each room.

#include "DelayEngine.h"
#include "RoomImpulse.h"

#include <benchmark/benchmark.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr double rate = 48000.0;
constexpr int block = 64;

void denormalsOn()
{
    constexpr unsigned flushToZero = 0x8000;
    constexpr unsigned denormalsAreZero = 0x0040;
    _mm_setcsr(_mm_getcsr() & ~(flushToZero | denormalsAreZero));
}

std::unique_ptr<RoomImpulse> decayingImpulse()
{
    const int length = 48000; // long enough for the tail convolver
    std::vector<float> left(length);
    std::vector<float> right(length);
    std::uint32_t state = 5;
    for (int i = 0; i < length; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float decay = std::exp(-6.0f * static_cast<float>(i) / length);
        left[static_cast<std::size_t>(i)] =
            decay * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
        right[static_cast<std::size_t>(i)] = -left[static_cast<std::size_t>(i)];
    }
    return std::make_unique<RoomImpulse>(left.data(), right.data(), length, 1, 2, rate);
}

struct Tail
{
    morvik::DelayEngine engine;
    morvik::Parameters parameters;
    morvik::Plan plan = morvik::processorDefaultPlan();
    std::unique_ptr<RoomImpulse> impulse;
    std::vector<float> left = std::vector<float>(block);
    std::vector<float> right = std::vector<float>(block);

    explicit Tail(int room)
    {
        // A short delay runs many repeats per second, so the loop reaches the
        // denormal range within seconds of silence.
        parameters.feedback = 0.95f;
        parameters.delaySeconds = 0.005;
        parameters.mix = 1.0f;
        parameters.space = 1.0f;
        parameters.safe = false;
        plan.room = room;
        plan.algorithm = morvik::algorithmDiffuse;
        if (room == morvik::roomImpulse)
            impulse = decayingImpulse();
        engine.prepare(rate);
    }

    float run(bool withInput)
    {
        std::uint32_t state = 11;
        for (int i = 0; i < block; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const float x = withInput ? static_cast<float>(state >> 8) / 8388608.0f - 1.0f : 0.0f;
            left[static_cast<std::size_t>(i)] = 0.5f * x;
            right[static_cast<std::size_t>(i)] = -0.5f * x;
        }
        engine.process(left.data(), right.data(), nullptr, nullptr, block, parameters, plan,
                       impulse.get());
        return std::abs(left[0]) + std::abs(right[0]);
    }
};

// Arguments: the room, then the seconds of silence before the timing starts.
void BM_SilentTail(benchmark::State& state)
{
    denormalsOn();
    Tail tail(static_cast<int>(state.range(0)));
    for (int i = 0; i < static_cast<int>(rate) / block; ++i)
        tail.run(true);
    const auto silentBlocks = static_cast<std::int64_t>(state.range(1) * rate / block);
    for (std::int64_t i = 0; i < silentBlocks; ++i)
        tail.run(false);

    float peak = 0.0f;
    for (auto _ : state)
        peak = std::max(peak, tail.run(false));
    // 0 is silence; below -37.9 the output itself is denormal.
    state.counters["log10_peak"] = peak > 0.0f ? std::log10(peak) : 0.0;
}

void tailPositions(benchmark::internal::Benchmark* bench)
{
    for (const int room :
         {morvik::roomOff, morvik::roomStudio, morvik::roomConcertHall, morvik::roomImpulse})
        for (const int seconds : {1, 10, 20, 30, 60})
            bench->Args({room, seconds});
}

// A fixed count keeps every row at its place in the tail: 2000 blocks are 2.7 s.
BENCHMARK(BM_SilentTail)
    ->Apply(tailPositions)
    ->ArgNames({"room", "silence_s"})
    ->Iterations(2000)
    ->Unit(benchmark::kNanosecond);

} // namespace
