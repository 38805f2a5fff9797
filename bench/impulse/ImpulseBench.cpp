// Cost of the impulse room: RoomImpulse against juce::dsp::Convolution with the
// same 3 s stereo impulse at 48 kHz, both fed 64-sample calls. Each iteration
// renders one second of audio; counters give the share of one core, the mean
// and worst single call, and (for JUCE) its cost relative to RoomImpulse.

#include "RoomImpulse.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int impulseLength = 3 * 48000;
constexpr int callSize = 64;
constexpr int callsPerSecond = 750; // 48000 / 64

struct StereoImpulse
{
    std::vector<float> left;
    std::vector<float> right;
};

// Decaying noise normalised like an imported impulse (louder channel at unit energy).
const StereoImpulse& roomImpulse()
{
    static const StereoImpulse impulse = []
    {
        StereoImpulse s{std::vector<float>(impulseLength), std::vector<float>(impulseLength)};
        std::mt19937 random(7);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        double energy = 0.0;
        for (int i = 0; i < impulseLength; ++i)
        {
            const float envelope = std::exp(-6.0f * static_cast<float>(i) / impulseLength);
            s.left[i] = uniform(random) * envelope;
            s.right[i] = uniform(random) * envelope;
            energy += static_cast<double>(s.left[i]) * s.left[i];
        }
        const float gain = static_cast<float>(1.0 / std::sqrt(energy));
        for (int i = 0; i < impulseLength; ++i)
        {
            s.left[i] *= gain;
            s.right[i] *= gain;
        }
        return s;
    }();
    return impulse;
}

struct Input
{
    std::vector<float> left;
    std::vector<float> right;
};

Input oneSecondOfNoise()
{
    Input in{std::vector<float>(48000), std::vector<float>(48000)};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    for (int i = 0; i < 48000; ++i)
    {
        in.left[i] = uniform(random);
        in.right[i] = uniform(random);
    }
    return in;
}

// Call times grouped by the call's place in the 2048-sample cycle of the tail
// (32 calls; the head's 4-call cycle fits in it). The largest per-place median
// is the schedule's worst call; the single largest time also catches moments
// when the machine took the core away.
constexpr int cycleCalls = 32;

struct CallTimes
{
    std::array<std::vector<double>, cycleCalls> byPlace;
    double totalSeconds = 0.0;
    double worstSeconds = 0.0;
    long calls = 0;

    void reserve(long seconds)
    {
        for (auto& place : byPlace)
            place.reserve(static_cast<size_t>(seconds * callsPerSecond / cycleCalls + 2));
    }

    double worstPlaceMedian()
    {
        double worst = 0.0;
        for (auto& place : byPlace)
        {
            if (place.empty())
                continue;
            auto middle = place.begin() + static_cast<long>(place.size() / 2);
            std::nth_element(place.begin(), middle, place.end());
            worst = std::max(worst, *middle);
        }
        return worst;
    }
};

double secondsPerAudioSecond(const CallTimes& times)
{
    return times.totalSeconds / (static_cast<double>(times.calls) / callsPerSecond);
}

void publish(benchmark::State& state, CallTimes& times)
{
    const double mean = times.totalSeconds / static_cast<double>(times.calls);
    const double worstTypical = times.worstPlaceMedian();
    state.counters["core_percent"] = 100.0 * secondsPerAudioSecond(times);
    state.counters["mean_call_us"] = mean * 1e6;
    state.counters["worst_call_us"] = worstTypical * 1e6;
    state.counters["worst_over_mean"] = worstTypical / mean;
    state.counters["max_call_us"] = times.worstSeconds * 1e6;
}

// Times every 64-sample call of one second of audio.
template <typename Process>
void renderTimedSecond(const Input& in, std::vector<float>& outL, std::vector<float>& outR,
                       CallTimes& times, Process&& process)
{
    using Clock = std::chrono::steady_clock;
    for (int start = 0; start < 48000; start += callSize)
    {
        const auto before = Clock::now();
        process(in.left.data() + start, in.right.data() + start, outL.data() + start,
                outR.data() + start);
        const double seconds = std::chrono::duration<double>(Clock::now() - before).count();
        times.byPlace[static_cast<size_t>(times.calls % cycleCalls)].push_back(seconds);
        times.totalSeconds += seconds;
        times.worstSeconds = std::max(times.worstSeconds, seconds);
        ++times.calls;
    }
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
}

double roomImpulseCost = 0.0; // seconds per second of audio, for the ratio

void BM_RoomImpulse(benchmark::State& state)
{
    const StereoImpulse& impulse = roomImpulse();
    RoomImpulse room(impulse.left.data(), impulse.right.data(), impulseLength, 1, 2, sampleRate);
    const Input in = oneSecondOfNoise();
    std::vector<float> outL(48000), outR(48000);
    const auto process = [&](const float* inL, const float* inR, float* oL, float* oR)
    { room.tickBlock(inL, inR, oL, oR, callSize); };
    // Until the input ring holds 3 s of spectra, not every partition is multiplied.
    CallTimes warmUp;
    warmUp.reserve(4);
    for (int second = 0; second < 4; ++second)
        renderTimedSecond(in, outL, outR, warmUp, process);
    CallTimes times;
    times.reserve(static_cast<long>(state.max_iterations));
    for (auto _ : state)
        renderTimedSecond(in, outL, outR, times, process);
    publish(state, times);
    roomImpulseCost = secondsPerAudioSecond(times);
}

void BM_JuceConvolution(benchmark::State& state)
{
    const StereoImpulse& impulse = roomImpulse();
    juce::dsp::Convolution convolution;
    convolution.prepare({sampleRate, static_cast<juce::uint32>(callSize), 2});
    juce::AudioBuffer<float> buffer(2, impulseLength);
    std::copy(impulse.left.begin(), impulse.left.end(), buffer.getWritePointer(0));
    std::copy(impulse.right.begin(), impulse.right.end(), buffer.getWritePointer(1));
    convolution.loadImpulseResponse(
        std::move(buffer), sampleRate, juce::dsp::Convolution::Stereo::yes,
        juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

    const Input in = oneSecondOfNoise();
    std::vector<float> outL(48000), outR(48000);
    const auto process = [&](const float* inL, const float* inR, float* oL, float* oR)
    {
        std::copy_n(inL, callSize, oL);
        std::copy_n(inR, callSize, oR);
        float* channels[] = {oL, oR};
        juce::dsp::AudioBlock<float> block(channels, 2, static_cast<size_t>(callSize));
        convolution.process(juce::dsp::ProcessContextReplacing<float>(block));
    };
    // The impulse is prepared on a background thread and swapped in by process.
    CallTimes loading;
    loading.reserve(4);
    for (int tries = 0; tries < 2000 && convolution.getCurrentIRSize() != impulseLength; ++tries)
    {
        renderTimedSecond(in, outL, outR, loading, process);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (convolution.getCurrentIRSize() != impulseLength)
    {
        state.SkipWithError("juce::dsp::Convolution never loaded the impulse");
        return;
    }
    renderTimedSecond(in, outL, outR, loading, process); // let the crossfade finish
    CallTimes times;
    times.reserve(static_cast<long>(state.max_iterations));
    for (auto _ : state)
        renderTimedSecond(in, outL, outR, times, process);
    publish(state, times);
    if (roomImpulseCost > 0.0)
        state.counters["cost_over_room_impulse"] = secondsPerAudioSecond(times) / roomImpulseCost;
}

} // namespace

BENCHMARK(BM_RoomImpulse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JuceConvolution)->Unit(benchmark::kMillisecond)->MinTime(2.0);
