#pragma once

// Drives a DelayEngine in tests: a neutral sound whose wet path adds nothing of its own,
// host-block runners and a model of the loop filters.

#include "DelayEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace enginetest
{

constexpr double rate = 48000.0;
constexpr int rampLength = 960; // 20 ms at 48 kHz
constexpr int fadeLength = 240; // 5 ms at 48 kHz

struct Signal
{
    std::vector<float> left, right;

    explicit Signal(std::size_t n = 0) : left(n, 0.0f), right(n, 0.0f) {}
    std::size_t size() const { return left.size(); }
};

inline std::unique_ptr<morvik::DelayEngine> preparedEngine(double sampleRate = rate)
{
    auto engine = std::make_unique<morvik::DelayEngine>();
    engine->prepare(sampleRate);
    return engine;
}

// Only the delay is heard: MIX 1, no feedback, no width, tone, ducking or stage effects, the
// lowest low-mono edge. Equal channels pass the low-mono stage untouched.
inline morvik::Parameters neutralParameters(double delaySeconds)
{
    morvik::Parameters p;
    p.evolve = 0.0f;
    p.feedback = 0.0f;
    p.tone = 0.0f;
    p.space = 0.0f;
    p.mix = 1.0f;
    p.duck = 0.0f;
    p.lowMonoHz = 60.0f;
    p.delaySeconds = delaySeconds;
    return p;
}

inline morvik::Plan plainPlan()
{
    morvik::Plan plan;
    plan.room = morvik::roomOff;
    return plan;
}

inline Signal impulseAt(std::size_t n, std::size_t at, float left, float right)
{
    Signal s(n);
    s.left[at] = left;
    s.right[at] = right;
    return s;
}

// A constant signal on both channels.
inline Signal steady(std::size_t n, float value)
{
    Signal s(n);
    std::fill(s.left.begin(), s.left.end(), value);
    std::fill(s.right.begin(), s.right.end(), value);
    return s;
}

// Independent uniform noise per channel in bursts: `burstLength` samples of noise, then twice
// as long of silence, so the tails show too.
inline Signal burstyNoise(std::size_t n, std::uint32_t seed, std::size_t burstLength)
{
    Signal s(n);
    std::uint32_t state = seed;
    const auto next = [&]
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    };
    for (std::size_t i = 0; i < n; ++i)
    {
        const float burst = (i / burstLength) % 3 == 0 ? 1.0f : 0.0f;
        s.left[i] = next() * burst;
        s.right[i] = next() * burst;
    }
    return s;
}

// Processes `in` in place in host blocks of `blockSize`, every block with the same settings.
inline void runBlocks(morvik::DelayEngine& engine, Signal& in, const morvik::Parameters& p,
                      const morvik::Plan& plan, int blockSize,
                      morvik::WetImpulse* impulse = nullptr, const Signal* key = nullptr)
{
    const int n = static_cast<int>(in.size());
    for (int start = 0; start < n; start += blockSize)
    {
        const int len = std::min(blockSize, n - start);
        const float* keyL = key != nullptr ? key->left.data() + start : nullptr;
        const float* keyR = key != nullptr ? key->right.data() + start : nullptr;
        engine.process(in.left.data() + start, in.right.data() + start, keyL, keyR, len, p, plan,
                       impulse);
    }
}

// Processes samples [start, start + len) of `s` in place as one host block.
inline void runBlock(morvik::DelayEngine& engine, Signal& s, std::size_t start, int len,
                     const morvik::Parameters& p, const morvik::Plan& plan,
                     morvik::WetImpulse* impulse = nullptr)
{
    engine.process(s.left.data() + start, s.right.data() + start, nullptr, nullptr, len, p, plan,
                   impulse);
}

// The lowpass and DC blocker every repeat passes on its way back into the loop.
struct LoopFilterModel
{
    float c =
        static_cast<float>(1.0 - std::exp(-2.0 * M_PI * std::min(0.42 * rate, 18000.0) / rate));
    float pole = static_cast<float>(std::exp(-2.0 * M_PI * 12.0 / rate));
    float lowpass = 0.0f, dcIn = 0.0f, dcOut = 0.0f;

    float operator()(float s)
    {
        lowpass += (s - lowpass) * c;
        const float y = pole * dcOut + (lowpass - dcIn);
        dcIn = lowpass;
        dcOut = y;
        return y;
    }
};

// The low-mono stage acting on one wet pair while its filter is still empty.
inline std::pair<float, float> lowMonoOnFirstSample(float l, float r, float hz = 60.0f)
{
    const auto c = static_cast<float>(1.0 - std::exp(-2.0 * M_PI * hz / rate));
    return {l + c * (r - l) / 2.0f, r + c * (l - r) / 2.0f};
}

} // namespace enginetest
