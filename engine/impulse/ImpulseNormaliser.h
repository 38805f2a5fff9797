#pragma once

#include <cstdint>

namespace morvik
{

inline constexpr double impulseSilentEnergy = 1e-12;

// Scales both channels by one gain so that the louder channel (by energy) has unit
// energy and the balance between them stays. False, and nothing changed, when the
// louder channel's energy is below impulseSilentEnergy.
bool normaliseImpulse(float* left, float* right, int64_t length);

} // namespace morvik
