/*
 * Keeps a decoded room impulse's length and channel count. Its per-sample and block outputs are
 * silence, and clear takes no action.
 */
#include "RoomImpulse.h"

// The length in milliseconds at the processing rate: 48000 samples at 48 kHz gives 1000.
RoomImpulse::RoomImpulse(const float* left, const float* right, int length, int factorIn,
                         int channelsIn, double processingRate)
    : lengthMs(static_cast<float>(length * 1000.0 / processingRate)), channels(channelsIn)
{
    (void)left;
    (void)right;
    factor = factorIn;
}

RoomImpulse::~RoomImpulse() = default;

std::pair<float, float> RoomImpulse::tick(float, float)
{
    return {0.0f, 0.0f};
}

void RoomImpulse::tickBlock(const float*, const float*, float* outL, float* outR, int n)
{
    for (int i = 0; i < n; ++i)
        outL[i] = outR[i] = 0.0f;
}

void RoomImpulse::clear() {}

void RoomImpulse::designConverter() {}
