#pragma once

#include <cstdint>

namespace morvik
{

inline constexpr float wavMaxMagnitude = 16.0f;

// True when every sample of every channel is finite and at most 16 in magnitude.
bool wavSamplesAreUsable(const float* const* channels, int numChannels, int64_t frames);

} // namespace morvik
