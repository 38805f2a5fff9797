// Cost of DelayEngine::process for a fresh instance's sound, for a heavy setting and with all
// eight slice players busy, stereo at 48 kHz in host blocks of 64 and 512 samples. Reported per
// sample frame and as the share of one core that real-time processing at 48 kHz takes
// (targets: 0.5 %, 1.5 % and 2 %), with the average number of slices playing.

#include "DelayEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr double rate = 48000.0;
constexpr int signalLength = 1 << 16;

std::vector<float> noise(std::uint32_t seed)
{
    std::vector<float> v(signalLength);
    std::uint32_t state = seed;
    for (float& x : v)
    {
        state = state * 1664525u + 1013904223u;
        x = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 0.5f;
    }
    return v;
}

struct Setup
{
    morvik::Parameters parameters;
    morvik::Plan plan;
    bool sidechain = false; // a separate key instead of the input itself
    bool movingDelay = false;
};

Setup defaultSound()
{
    return {morvik::Parameters{}, morvik::processorDefaultPlan(), false, false};
}

Setup stress(int algorithm)
{
    Setup s;
    s.parameters.feedback = 0.8f;
    s.parameters.space = 0.8f;
    s.parameters.tone = -0.4f;
    s.parameters.duck = 0.6f;
    s.parameters.evolve = 1.0f;
    s.plan = morvik::processorDefaultPlan();
    s.plan.algorithm = algorithm;
    s.plan.room = morvik::roomConcertHall;
    s.sidechain = true;
    s.movingDelay = true;
    return s;
}

// A one-sample interval launches a STUTTER on every sample; each plays 12 samples, so all
// eight players stay busy and a third of the slices are lost.
Setup busySlices()
{
    Setup s;
    s.parameters.behavior = morvik::behaviorFracture;
    s.parameters.evolve = 1.0f;
    s.parameters.fracture = 1.0f;
    s.parameters.delaySeconds = 1.0 / rate;
    s.plan = morvik::processorDefaultPlan();
    for (morvik::Stage& stage : s.plan.stages)
        stage.action = morvik::actionStutter;
    return s;
}

void runEngine(benchmark::State& state, const Setup& setup)
{
    const int block = static_cast<int>(state.range(0));
    auto engine = std::make_unique<morvik::DelayEngine>();
    engine->prepare(rate);
    const std::vector<float> inL = noise(1), inR = noise(2), keyL = noise(3), keyR = noise(4);
    std::vector<float> left(block), right(block);
    morvik::Parameters p = setup.parameters;
    int position = 0;
    std::int64_t blocks = 0;
    std::int64_t slicesPlaying = 0;
    for (auto _ : state)
    {
        std::copy_n(inL.begin() + position, block, left.begin());
        std::copy_n(inR.begin() + position, block, right.begin());
        if (setup.movingDelay) // a slow sweep between 200 and 300 ms
            p.delaySeconds = 0.25 + 0.05 * std::sin(static_cast<double>(blocks * block) / rate);
        const float* kL = setup.sidechain ? keyL.data() + position : left.data();
        const float* kR = setup.sidechain ? keyR.data() + position : right.data();
        engine->process(left.data(), right.data(), kL, kR, block, p, setup.plan, nullptr);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        position = (position + block) % (signalLength - block);
        ++blocks;
        slicesPlaying += engine->report.activeSlices;
    }
    const double frames = static_cast<double>(blocks) * block;
    using benchmark::Counter;
    state.counters["ns_per_frame"] = Counter(frames * 1e-9, Counter::kIsRate | Counter::kInvert);
    state.counters["core_pct_48k"] =
        Counter(frames / rate / 100.0, Counter::kIsRate | Counter::kInvert);
    state.counters["slices_playing"] =
        static_cast<double>(slicesPlaying) / static_cast<double>(std::max<std::int64_t>(blocks, 1));
}

void defaultSoundBench(benchmark::State& state)
{
    runEngine(state, defaultSound());
}

void stressGlideBench(benchmark::State& state)
{
    runEngine(state, stress(morvik::algorithmGlide));
}

void stressHiFiBench(benchmark::State& state)
{
    runEngine(state, stress(morvik::algorithmHiFi));
}

void stressDiffuseBench(benchmark::State& state)
{
    runEngine(state, stress(morvik::algorithmDiffuse));
}

void busySlicesBench(benchmark::State& state)
{
    runEngine(state, busySlices());
}

} // namespace

BENCHMARK(defaultSoundBench)->Arg(64)->Arg(512);
BENCHMARK(stressGlideBench)->Arg(64)->Arg(512);
BENCHMARK(stressHiFiBench)->Arg(64)->Arg(512);
BENCHMARK(stressDiffuseBench)->Arg(64)->Arg(512);
BENCHMARK(busySlicesBench)->Arg(64)->Arg(512);
