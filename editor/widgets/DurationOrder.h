#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace
{

constexpr int timeDivisionCount = 20;
using DurationOrder = std::array<int, timeDivisionCount>;

// The time divisions (indices 0..19 of time_division) sorted by their length in
// beats, ascending; equal lengths keep index order. 1BAR and 2BAR follow the meter.
inline DurationOrder durationOrderFor(double beatsPerBar)
{
    // A meter that cannot be ordered by (not a positive number) reads as 4/4.
    if (!std::isfinite(beatsPerBar) || beatsPerBar <= 0.0)
        beatsPerBar = 4.0;
    const std::array<double, timeDivisionCount> beats{
        0.0625, 1.0 / 24.0, 0.125, 1.0 / 12.0,  0.1875,
        0.25,   1.0 / 6.0,  0.375, 0.5,         1.0 / 3.0,
        0.75,   0.75,       1.0,   2.0 / 3.0,   1.5,
        2.0,    4.0 / 3.0,  3.0,   beatsPerBar, 2.0 * beatsPerBar};
    DurationOrder order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(),
        [&beats](int a, int b)
        { return beats[static_cast<std::size_t>(a)] < beats[static_cast<std::size_t>(b)]; });
    return order;
}

} // namespace
