#pragma once

#include <utility>

namespace morvik
{

// A convolution impulse the engine runs the wet signal through (room 3).
// The processor owns it and lends it to each process call.
class WetImpulse
{
public:
    virtual ~WetImpulse() = default;
    virtual std::pair<float, float> tick(float left, float right) = 0;
    // Output arrays must not overlap the inputs; n below 1 does nothing.
    virtual void tickBlock(const float* inL, const float* inR, float* outL, float* outR, int n) = 0;
    // Forgets the signal history, keeps the impulse.
    virtual void clear() = 0;
};

} // namespace morvik
