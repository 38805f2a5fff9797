#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// What the two meters show between refresh passes: the peak held for the meter
// response and then falling about 0.965 dB a pass, and the RMS level falling with a
// 300 ms time constant while the host is idle. Channel 0 is the input, 1 the output.
struct MeterBallistics
{
    static constexpr float peakFall = 0.89483935f;

    std::array<float, 2> peakShown{};
    std::array<float, 2> rmsShown{};
    std::array<int, 2> peakHoldTicks{};

    // Passes a new peak stays up: the meter response in ms at 30 passes a second,
    // rounded half to even, at least one.
    static int holdPasses(float meterMs)
    {
        const float passes = std::isfinite(meterMs) ? std::nearbyint(meterMs * 0.03f) : 21.0f;
        return static_cast<int>(std::clamp(passes, 1.0f, 1.0e6f));
    }

    // The engine was reset: nothing is held any more.
    void forgetPeaks()
    {
        peakShown = {};
        peakHoldTicks = {};
    }

    // One pass with new audio: the block peaks since the last pass and the engine's RMS.
    void advance(std::array<float, 2> newPeaks, std::array<float, 2> rms, int hold)
    {
        advancePeaks(newPeaks, hold);
        rmsShown = rms;
    }

    // One pass of an idle host, `elapsedMs` after the previous pass.
    void advanceIdle(std::array<float, 2> newPeaks, double elapsedMs, int hold)
    {
        advancePeaks(newPeaks, hold);
        const float fall = elapsedMs < 0.0
                               ? 1.0f
                               : static_cast<float>(std::exp(-std::min(1000.0, elapsedMs) / 300.0));
        for (auto& value : rmsShown)
            value *= fall;
    }

private:
    void advancePeaks(std::array<float, 2> newPeaks, int hold)
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            if (newPeaks[c] >= peakShown[c])
            {
                peakShown[c] = newPeaks[c];
                peakHoldTicks[c] = hold;
            }
            else if (peakHoldTicks[c] > 0)
                --peakHoldTicks[c];
            else
                peakShown[c] *= peakFall;
        }
    }
};

} // namespace
