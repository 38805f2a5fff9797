/*
 * Chooses the reduced convolution rate for a host rate, and the frame count an impulse takes once
 * it runs at that rate.
 */
#include "ImpulseProcessingRate.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

bool impulseHostRateIsAccepted(double hostRate)
{
    return hostRate >= 8000.0 && hostRate <= 384000.0;
}

int impulseProcessingFactor(double fileRate, double hostRate)
{
    const double needed = std::max(fileRate, 44100.0);
    int factor = 1;
    // Example: with a 48 kHz file and a 192 kHz host, 96 ≥ 48 gives 2, then 48 ≥ 48 gives 4, then
    // 24 fails, so the factor is 4.
    while (factor < 8 && hostRate / (2 * factor) >= needed)
        factor *= 2;
    return factor;
}

int64_t impulseProcessingLength(int64_t fileFrames, double fileRate, double processingRate)
{
    const double frames = std::ceil(static_cast<double>(fileFrames) * processingRate / fileRate);
    // Returns at least one frame, so a file with zero frames still yields a one-sample impulse.
    return std::max<int64_t>(1, static_cast<int64_t>(frames));
}

} // namespace morvik
