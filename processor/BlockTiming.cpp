/*
 * Converts the timing parameters into seconds at the host tempo, looking up note lengths by
 * rounded index in fixed beat tables.
 */
#include "BlockTiming.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace morvik
{
namespace
{

constexpr std::array<double, 18> divisionBeats{
    0.0625,    1.0 / 24.0, 0.125, 1.0 / 12.0, 0.1875,    0.25, 1.0 / 6.0, 0.375,     0.5,
    1.0 / 3.0, 0.75,       0.75,  1.0,        2.0 / 3.0, 1.5,  2.0,       4.0 / 3.0, 3.0};

constexpr std::array<double, 4> throwWindowBeats{0.125, 0.25, 0.5, 1.0};

constexpr double maxThrowWindowSeconds = 16.0;

} // namespace

double noteLengthBeats(float timeDivision, double beatsPerBar)
{
    // The index is rounded, then clamped below at 0. For example, -2.3 reads entry 0, while 8
    // reads 0.5 beats, which at 120 BPM gives 0.5 * 60 / 120 = 0.25 s.
    const long index = std::lround(timeDivision);
    if (index < 18)
        return divisionBeats[static_cast<std::size_t>(std::max(index, 0L))];
    // Any index past 19 also gives one bar.
    return index == 19 ? 2.0 * beatsPerBar : beatsPerBar;
}

double repeatSeconds(const ParameterValues& values, const HostTempo& tempo)
{
    if (values[paramSync] > 0.5f)
        return noteLengthBeats(values[paramTimeDivision], tempo.beatsPerBar) * 60.0 / tempo.bpm;
    return values[paramTimeFreeMs] * 0.001;
}

double throwWindowSeconds(float throwWindow, double bpm)
{
    // At 2 BPM one beat lasts 30 s, which the cap cuts to 16 s.
    const long index = std::clamp(std::lround(throwWindow), 0L, 3L);
    return std::min(throwWindowBeats[static_cast<std::size_t>(index)] * 60.0 / bpm,
                    maxThrowWindowSeconds);
}

} // namespace morvik
