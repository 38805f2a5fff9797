#pragma once

#include <cstdint>

namespace morvik
{

// Resamples a two-channel impulse of `frames` samples at fileRate into `length`
// samples at processingRate with a Hann-windowed sinc whose half-width is 16
// zero crossings of the lower of the two rates. Equal rates copy. Output samples
// whose window holds no input are 0. Sums are formed in double precision.
void resampleImpulse(const float* const input[2], int64_t frames, double fileRate,
                     double processingRate, float* const output[2], int64_t length);

} // namespace morvik
