/*
 * Estimates the reported tail: CUT bypass and HOLD give fixed values, otherwise the delay times
 * the repeats needed to fall below -100 dB, plus room and engine decay, capped at the HOLD value.
 */
#include "TailRule.h"

#include "Plan.h"

#include <algorithm>
#include <cmath>

namespace morvik
{
namespace
{

constexpr double cutTailSeconds = 0.05;
constexpr double holdTailSeconds = 3600.0;
constexpr double lnMinus100Db = -11.512925464970229; // ln(0.00001)

int repeatsUntilSilent(float feedback)
{
    const double f =
        std::isfinite(feedback) ? std::clamp(static_cast<double>(feedback), 0.0, 0.95) : 0.0;
    if (f <= 0.0001)
        return 2;
    // The repeat count n for which f^n reaches 1e-5, plus one; for feedback 0.35, ln 0.35 ≈ -1.05,
    // 11.51/1.05 ≈ 10.97, rounded up to 11, so 12.
    return static_cast<int>(std::ceil(lnMinus100Db / std::log(f))) + 1;
}

double roomTailSeconds(int room, float impulseLengthMs)
{
    switch (room)
    {
    case roomStudio:
        return 1.4;
    case roomConcertHall:
        return 3.6;
    case roomImpulse:
        return std::clamp(impulseLengthMs / 1000.0 + 0.1, 0.1, 3.2);
    default:
        return 0.0;
    }
}

} // namespace

double tailLengthSeconds(const TailInputs& inputs)
{
    if (inputs.bypassCut)
        return cutTailSeconds;
    if (inputs.hold)
        return holdTailSeconds;
    double delay = std::isfinite(inputs.delaySeconds) ? inputs.delaySeconds : 0.375;
    delay = std::clamp(delay, 0.001, 16.0);
    const double engineTail = inputs.algorithm == algorithmDiffuse ? 0.4 : 0.1;
    // At feedback 0.95 and a 16 s delay, 226 repeats give 3616 s, which the cap brings back to
    // 3600.
    return std::min(holdTailSeconds, delay * repeatsUntilSilent(inputs.feedback) +
                                         roomTailSeconds(inputs.room, inputs.impulseLengthMs) +
                                         engineTail);
}

} // namespace morvik
