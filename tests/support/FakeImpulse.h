#pragma once

// A stand-in for the convolution impulse: answers every sample with a constant pair (so the
// engine's send is visible in the output) and counts what the engine asks of it.

#include "WetImpulse.h"

namespace enginetest
{

class FakeImpulse : public morvik::WetImpulse
{
public:
    explicit FakeImpulse(float answer) : answer(answer) {}

    std::pair<float, float> tick(float, float) override
    {
        ++ticks;
        return {answer, answer};
    }

    void tickBlock(const float*, const float*, float* outL, float* outR, int n) override
    {
        ++blocks;
        for (int i = 0; i < n; ++i)
            outL[i] = outR[i] = answer;
    }

    void clear() override { ++clears; }

    float answer;
    int ticks = 0;
    int blocks = 0;
    int clears = 0;
};

} // namespace enginetest
