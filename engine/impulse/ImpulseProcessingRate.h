#pragma once

#include <cstdint>

namespace morvik
{

// True for host rates an impulse can be made for (8 to 384 kHz; NaN is refused).
bool impulseHostRateIsAccepted(double hostRate);

// The power-of-two division of the host rate the convolution runs at: the lowest
// rate that still carries the file's bandwidth, never below 44.1 kHz unless the
// host rate itself is lower. Returns 1, 2, 4 or 8.
int impulseProcessingFactor(double fileRate, double hostRate);

// Frames of an impulse of fileFrames at fileRate once resampled to processingRate.
int64_t impulseProcessingLength(int64_t fileFrames, double fileRate, double processingRate);

} // namespace morvik
