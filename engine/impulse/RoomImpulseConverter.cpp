#include "RoomImpulse.h"

#include <cmath>

namespace
{

constexpr double pi = 3.14159265358979323846;

// Blackman-windowed low-pass at 0.94 of the reduced rate's Nyquist frequency,
// centred at `centre`, normalised to unit gain at 0 Hz.
void designLowPass(float* tap, int taps, int factor)
{
    const int centre = 16 * factor;
    const double cutoff = 0.94 / factor;
    for (int i = 0; i < taps; ++i)
    {
        const double d = i - centre;
        const double ideal = d == 0.0 ? cutoff : std::sin(cutoff * pi * d) / (pi * d);
        const double window =
            0.42 + 0.5 * std::cos(pi * d / centre) + 0.08 * std::cos(2.0 * pi * d / centre);
        tap[i] = static_cast<float>(ideal * window);
    }
    double sum = 0.0;
    for (int i = 0; i < taps; ++i)
        sum += tap[i];
    for (int i = 0; i < taps; ++i)
        tap[i] = static_cast<float>(tap[i] / sum);
}

// Four partial sums: lengths are padded with zero coefficients to a multiple of 4.
float dot4(const float* a, const float* b, int length)
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    for (int k = 0; k < length; k += 4)
    {
        s0 += a[k] * b[k];
        s1 += a[k + 1] * b[k + 1];
        s2 += a[k + 2] * b[k + 2];
        s3 += a[k + 3] * b[k + 3];
    }
    return (s0 + s1) + (s2 + s3);
}

int roundUpTo4(int count)
{
    return (count + 3) & ~3;
}

} // namespace

void RoomImpulse::designConverter()
{
    decimatorTaps.fill(0.0f);
    for (auto& phaseFilter : interpolatorTaps)
        phaseFilter.fill(0.0f);
    phaseTaps.fill(0);
    if (factor == 1)
    {
        taps = 1;
        return;
    }
    taps = 32 * factor + 1;
    std::array<float, maxTaps> tap{};
    designLowPass(tap.data(), taps, factor);
    for (int k = 0; k < taps; ++k)
        decimatorTaps[k] = tap[taps - 1 - k];
    for (int l = 0; l < factor; ++l)
    {
        const int last = (taps - 1 - l) / factor;
        phaseTaps[l] = last + 1;
        for (int m = 0; m <= last; ++m)
            interpolatorTaps[l][m] = tap[l + (last - m) * factor] * static_cast<float>(factor);
    }
}

// Filters every input into the rings and emits one reduced-rate sample at each
// phase 0. Returns the number of reduced-rate samples written.
int RoomImpulse::decimate(const float* inL, const float* inR, float* downL, float* downR, int n)
{
    int produced = 0;
    for (int i = 0; i < n; ++i)
    {
        if (decimatorIndex >= taps)
            decimatorIndex = 0;
        decimatorHistory[0][decimatorIndex] = decimatorHistory[0][decimatorIndex + taps] = inL[i];
        decimatorHistory[1][decimatorIndex] = decimatorHistory[1][decimatorIndex + taps] = inR[i];
        ++decimatorIndex;
        if (phase == 0)
        {
            // The window from decimatorIndex holds the last `taps` inputs, newest last.
            downL[produced] = dot4(decimatorHistory[0].data() + decimatorIndex,
                                   decimatorTaps.data(), roundUpTo4(taps));
            downR[produced] = dot4(decimatorHistory[1].data() + decimatorIndex,
                                   decimatorTaps.data(), roundUpTo4(taps));
            ++produced;
        }
        if (++phase == factor)
            phase = 0;
    }
    return produced;
}

// Takes one convolved sample at each phase 0 and applies that phase's share of
// the filter to the last convolved samples, newest last.
void RoomImpulse::interpolate(const float* convolvedL, const float* convolvedR, float* outL,
                              float* outR, int n)
{
    int consumed = 0;
    for (int i = 0; i < n; ++i)
    {
        if (phase == 0)
        {
            interpolatorIndex = interpolatorIndex == 32 ? 0 : interpolatorIndex + 1;
            interpolatorHistory[0][interpolatorIndex] =
                interpolatorHistory[0][interpolatorIndex + 33] = convolvedL[consumed];
            interpolatorHistory[1][interpolatorIndex] =
                interpolatorHistory[1][interpolatorIndex + 33] = convolvedR[consumed];
            ++consumed;
        }
        const int count = phaseTaps[phase];
        const int oldest = interpolatorIndex + 34 - count;
        const float* filter = interpolatorTaps[phase].data();
        outL[i] = dot4(interpolatorHistory[0].data() + oldest, filter, roundUpTo4(count));
        outR[i] = dot4(interpolatorHistory[1].data() + oldest, filter, roundUpTo4(count));
        if (++phase == factor)
            phase = 0;
    }
}
