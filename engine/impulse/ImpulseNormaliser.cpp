/*
 * Scales a stereo impulse so that its louder channel has unit energy. Each channel's sum of
 * squares is formed in double precision, and one shared gain is applied to both channels.
 */
#include "ImpulseNormaliser.h"

#include <algorithm>
#include <cmath>

namespace morvik
{
namespace
{

double energyOf(const float* samples, int64_t length)
{
    double sum = 0.0;
    for (int64_t i = 0; i < length; ++i)
        sum += static_cast<double>(samples[i]) * static_cast<double>(samples[i]);
    return sum;
}

void scale(float* samples, int64_t length, double gain)
{
    for (int64_t i = 0; i < length; ++i)
        samples[i] = static_cast<float>(static_cast<double>(samples[i]) * gain);
}

} // namespace

bool normaliseImpulse(float* left, float* right, int64_t length)
{
    const double energy = std::max(energyOf(left, length), energyOf(right, length));
    // The comparison is negated so that a NaN energy also fails, which leaves the samples
    // untouched.
    if (!(energy >= impulseSilentEnergy))
        return false;
    // Example: an energy of 4 gives a gain of 0.5, which brings that channel's energy to 1.
    const double gain = 1.0 / std::sqrt(energy);
    scale(left, length, gain);
    scale(right, length, gain);
    return true;
}

} // namespace morvik
