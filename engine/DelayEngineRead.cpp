#include "DelayEngine.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

float DelayEngine::read(int channel, double x) const
{
    const auto written = static_cast<std::int64_t>(samplesWritten);
    const auto from = static_cast<std::int64_t>(validFrom);
    const auto size = static_cast<std::int64_t>(historySize);
    if (!std::isfinite(x) || x < static_cast<double>(from - 1) ||
        x >= static_cast<double>(written) || static_cast<double>(written) - x >= size - 2.0)
        return 0.0f;

    const double whole = std::floor(x);
    const auto i = static_cast<std::int64_t>(whole);
    const auto f = static_cast<float>(x - whole);
    const float* h = history[channel].data();

    std::int64_t p0 = static_cast<std::int64_t>(writeIndex) + i - written;
    if (p0 < 0)
        p0 += size;
    std::int64_t p1 = p0 + 1 == size ? 0 : p0 + 1;

    const float x0 = (i < 0 || i < from) ? 0.0f : h[p0];
    const float x1 = (i + 1 >= written || i + 1 < from) ? 0.0f : h[p1];
    const float lin = x0 + (x1 - x0) * f;
    if (hifiAmount <= 0.0f || f == 0.0f || i + 2 >= written)
        return lin;

    const std::int64_t pm = p0 == 0 ? size - 1 : p0 - 1;
    const std::int64_t p2 = p1 + 1 == size ? 0 : p1 + 1;
    const float xm = (i < 1 || i - 1 < from) ? 0.0f : h[pm];
    const float x2 = h[p2];

    // Four-point Lagrange through samples i - 1 .. i + 2.
    constexpr float sixth = 0.16666667f;
    const float lag = -f * (f - 1.0f) * (f - 2.0f) * sixth * xm +
                      (f + 1.0f) * (f - 1.0f) * (f - 2.0f) * 0.5f * x0 -
                      (f + 1.0f) * f * (f - 2.0f) * 0.5f * x1 +
                      (f + 1.0f) * f * (f - 1.0f) * sixth * x2;
    return lin + (lag - lin) * hifiAmount;
}

// The heads of the sample, blended the way the loop hears them: the glide head alone once the
// glide engine is fully in, otherwise the current head (cross-faded from the previous one while
// a cross-fade runs), blended towards the glide head during an engine change.
template <class SampleAt, class Distance>
float DelayEngine::blendHeads(const Frame& fr, SampleAt sampleAt, Distance distance) const
{
    const double now = static_cast<double>(fr.now);
    const float g = fr.glide;
    if (g >= 1.0f)
        return sampleAt(now - distance(glideDelay));
    float a = sampleAt(now - distance(currentDelay));
    if (fr.crossfading)
        a = (1.0f - fr.crossfade) * sampleAt(now - distance(previousDelay)) + fr.crossfade * a;
    if (g > 0.0f)
        return g * sampleAt(now - distance(glideDelay)) + (1.0f - g) * a;
    return a;
}

float DelayEngine::readLoopHead(int channel, const Frame& fr) const
{
    return blendHeads(
        fr, [this, channel](double t) { return read(channel, t); }, [](double d) { return d; });
}

// After the delay got shorter, a loud repeat still in flight at the old interval is blended
// in wherever the new head is quieter, fading out over the guard's last ramp length.
float DelayEngine::guardTail(int channel, const Frame& fr, float q) const
{
    if (fr.now >= tailGuardEnd || fr.glide >= 1.0f)
        return q;
    const float w = read(channel, static_cast<double>(fr.now) - tailGuardDelay);
    const float quieter = std::clamp(1.0f - std::fabs(q) / (std::fabs(w) + 1e-12f), 0.0f, 1.0f);
    const double left = static_cast<double>(static_cast<std::int64_t>(tailGuardEnd - fr.now));
    const auto r = static_cast<float>(std::min(left / rampLength, 1.0));
    return q + r * (1.0f - fr.glide) * quieter * (w - q);
}

// A stage timing offset of t intervals moves the heard repeat to (t + 1) intervals.
float DelayEngine::readOffsetTap(int channel, const Frame& fr, float timing)
{
    const double k = static_cast<double>(timing) + 1.0;
    const double maxDelay = block.maxDelay;
    if (maxDelay < k * currentDelay)
        report.timeLimited = true;
    return blendHeads(
        fr, [this, channel](double t) { return read(channel, t); },
        [k, maxDelay](double d) { return std::min(k * d, maxDelay); });
}

// The mono history 3 ms behind the read heads, used to widen a stereo image.
float DelayEngine::readWidthTap(const Frame& fr) const
{
    const double offset = 0.003 * sampleRate;
    const double maxDelay = block.maxDelay;
    return blendHeads(
        fr, [this](double t) { return (read(0, t) + read(1, t)) / 2.0f; },
        [offset, maxDelay](double d) { return std::min(d + offset, maxDelay); });
}

} // namespace morvik
