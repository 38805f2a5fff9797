#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace morvik
{

// A checked impulse brought to the convolution's processing rate: two channels
// (a mono file is doubled), normalised.
struct ShapedImpulse
{
    int factor = 1; // host rate / processing rate: 1, 2, 4 or 8
    double processingRate = 0.0;
    std::vector<float> left;
    std::vector<float> right;
};

// Chooses the processing rate for the host rate, resamples and normalises the
// file's samples (1 or 2 channels of `frames` samples at fileRate). nullopt when the
// result is silent.
std::optional<ShapedImpulse> shapeImpulse(const float* const* channels, int numChannels,
                                          int64_t frames, double fileRate, double hostRate);

} // namespace morvik
