// Cost of DelayEngine::process for a fresh instance's sound, for a heavy setting and with all
// eight slice players busy, stereo at 48 kHz in host blocks of 64 and 512 samples. Reported per
// sample frame and as the share of one core that real-time processing at 48 kHz takes
// (targets: 0.5 %, 1.5 % and 2 %), with the average number of slices playing.

#include "DelayEngine.h"
#include "EngineSetups.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

using enginebench::rate;
// 65536 samples per channel is about 1.37 s of input at 48 kHz.
constexpr int signalLength = 1 << 16;

void runEngine(benchmark::State& state, const enginebench::EngineSetup& setup)
{
    // range(0) is the host block size, 64 or 512 as registered below; each iteration is one
    // process call of that many frames.
    const int block = static_cast<int>(state.range(0));
    auto engine = std::make_unique<morvik::DelayEngine>();
    engine->prepare(rate);
    // Four independent noise streams with seeds 1 to 4. The key streams are read only when the
    // setup uses a sidechain.
    const std::vector<float> inL = enginebench::noise(1, signalLength),
                             inR = enginebench::noise(2, signalLength),
                             keyL = enginebench::noise(3, signalLength),
                             keyR = enginebench::noise(4, signalLength);
    std::vector<float> left(block), right(block);
    morvik::Parameters p = setup.parameters;
    int position = 0;
    std::int64_t blocks = 0;
    std::int64_t slicesPlaying = 0;
    for (auto _ : state)
    {
        std::copy_n(inL.begin() + position, block, left.begin());
        std::copy_n(inR.begin() + position, block, right.begin());
        // The swept delay is taken from the running sample count, so it moves the same way through
        // the audio at either block size.
        if (setup.movingDelay)
            p.delaySeconds = enginebench::sweptDelay(static_cast<double>(blocks * block));
        // Without a sidechain, the key pointers are the same buffers that process reads and
        // overwrites.
        const float* kL = setup.sidechain ? keyL.data() + position : left.data();
        const float* kR = setup.sidechain ? keyR.data() + position : right.data();
        engine->process(left.data(), right.data(), kL, kR, block, p, setup.plan, nullptr);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        // Wrapping at signalLength - block keeps copy_n inside the input. With block 512 the limit
        // is 65024, which is 127 blocks, so position returns to 0 after the window ending at
        // 65024.
        position = (position + block) % (signalLength - block);
        ++blocks;
        slicesPlaying += engine->report.activeSlices;
    }
    const double frames = static_cast<double>(blocks) * block;
    using benchmark::Counter;
    // kIsRate divides by elapsed seconds and kInvert takes the reciprocal, giving elapsed time x
    // 1e9 / frames, that is nanoseconds per frame.
    state.counters["ns_per_frame"] = Counter(frames * 1e-9, Counter::kIsRate | Counter::kInvert);
    // The reciprocal gives elapsed time x 100 x 48000 / frames. For example, 64 frames in 13.3 µs
    // is 1 % of the 1.33 ms of audio they hold.
    state.counters["core_pct_48k"] =
        Counter(frames / rate / 100.0, Counter::kIsRate | Counter::kInvert);
    // The max with 1 avoids dividing by zero when no iteration ran.
    state.counters["slices_playing"] =
        static_cast<double>(slicesPlaying) / static_cast<double>(std::max<std::int64_t>(blocks, 1));
}

void defaultSoundBench(benchmark::State& state)
{
    runEngine(state, enginebench::defaultSound());
}

void stressGlideBench(benchmark::State& state)
{
    runEngine(state, enginebench::stress(morvik::algorithmGlide));
}

void stressHiFiBench(benchmark::State& state)
{
    runEngine(state, enginebench::stress(morvik::algorithmHiFi));
}

void stressDiffuseBench(benchmark::State& state)
{
    runEngine(state, enginebench::stress(morvik::algorithmDiffuse));
}

void busySlicesBench(benchmark::State& state)
{
    runEngine(state, enginebench::busySlices());
}

} // namespace

// Each setup runs once per block size, passed as range(0).
BENCHMARK(defaultSoundBench)->Arg(64)->Arg(512);
BENCHMARK(stressGlideBench)->Arg(64)->Arg(512);
BENCHMARK(stressHiFiBench)->Arg(64)->Arg(512);
BENCHMARK(stressDiffuseBench)->Arg(64)->Arg(512);
BENCHMARK(busySlicesBench)->Arg(64)->Arg(512);
