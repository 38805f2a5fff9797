#pragma once

// Reading the history at the delay heads. Private to the engine: included by the files whose
// per-sample steps read the history, so the reads fold into those steps.

#include "DelayEngine.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

// Where an absolute, fractional time lies in the ring and which of its neighbours count.
inline DelayEngine::HistoryPoint DelayEngine::locate(double x) const
{
    HistoryPoint pt{};
    const auto written = static_cast<std::int64_t>(samplesWritten);
    const auto from = static_cast<std::int64_t>(validFrom);
    const auto size = static_cast<std::int64_t>(historySize);
    // Written so that NaN and infinities fail it too.
    const bool readable = x >= static_cast<double>(from - 1) && x < static_cast<double>(written) &&
                          static_cast<double>(written) - x < size - 2.0;
    if (!readable)
        return pt;

    // x >= -1 here, so truncation needs a correction only just below 0 (cheaper than floor).
    auto i = static_cast<std::int64_t>(x);
    if (static_cast<double>(i) > x)
        --i;
    pt.valid = true;
    pt.f = static_cast<float>(x - static_cast<double>(i));
    pt.p0 = static_cast<std::int64_t>(writeIndex) + i - written;
    if (pt.p0 < 0)
        pt.p0 += size;
    pt.p1 = pt.p0 + 1 == size ? 0 : pt.p0 + 1;
    pt.has0 = i >= 0 && i >= from;
    pt.has1 = i + 1 < written && i + 1 >= from;
    pt.lagrange = hifiAmount > 0.0f && pt.f != 0.0f && i + 2 < written;
    if (pt.lagrange)
    {
        pt.pm = pt.p0 == 0 ? size - 1 : pt.p0 - 1;
        pt.p2 = pt.p1 + 1 == size ? 0 : pt.p1 + 1;
        pt.hasm = i >= 1 && i - 1 >= from;
    }
    return pt;
}

// Linear interpolation, blended towards the four-point Lagrange curve by the HI-FI amount.
inline float DelayEngine::valueAt(const HistoryPoint& pt, int channel) const
{
    if (!pt.valid)
        return 0.0f;
    const float* h = history[channel].data();
    const float f = pt.f;
    const float x0 = pt.has0 ? h[pt.p0] : 0.0f;
    const float x1 = pt.has1 ? h[pt.p1] : 0.0f;
    const float lin = x0 + (x1 - x0) * f;
    if (!pt.lagrange)
        return lin;

    const float xm = pt.hasm ? h[pt.pm] : 0.0f;
    const float x2 = h[pt.p2];
    constexpr float sixth = 0.16666667f;
    const float lag = -f * (f - 1.0f) * (f - 2.0f) * sixth * xm +
                      (f + 1.0f) * (f - 1.0f) * (f - 2.0f) * 0.5f * x0 -
                      (f + 1.0f) * f * (f - 2.0f) * 0.5f * x1 +
                      (f + 1.0f) * f * (f - 1.0f) * sixth * x2;
    return lin + (lag - lin) * hifiAmount;
}

// Both channels of one point: valueAt's arithmetic, with the Lagrange weights (which depend
// on the position only) worked out once for the pair.
inline StereoSample DelayEngine::readBoth(double x) const
{
    const HistoryPoint pt = locate(x);
    if (!pt.valid)
        return {0.0f, 0.0f};
    const float* hL = history[0].data();
    const float* hR = history[1].data();
    const float f = pt.f;
    const float x0L = pt.has0 ? hL[pt.p0] : 0.0f;
    const float x0R = pt.has0 ? hR[pt.p0] : 0.0f;
    const float x1L = pt.has1 ? hL[pt.p1] : 0.0f;
    const float x1R = pt.has1 ? hR[pt.p1] : 0.0f;
    const float linL = x0L + (x1L - x0L) * f;
    const float linR = x0R + (x1R - x0R) * f;
    if (!pt.lagrange)
        return {linL, linR};

    const float xmL = pt.hasm ? hL[pt.pm] : 0.0f;
    const float xmR = pt.hasm ? hR[pt.pm] : 0.0f;
    const float x2L = hL[pt.p2];
    const float x2R = hR[pt.p2];
    constexpr float sixth = 0.16666667f;
    const float wm = -f * (f - 1.0f) * (f - 2.0f) * sixth;
    const float w0 = (f + 1.0f) * (f - 1.0f) * (f - 2.0f) * 0.5f;
    const float w1 = (f + 1.0f) * f * (f - 2.0f) * 0.5f;
    const float w2 = (f + 1.0f) * f * (f - 1.0f) * sixth;
    const float lagL = wm * xmL + w0 * x0L - w1 * x1L + w2 * x2L;
    const float lagR = wm * xmR + w0 * x0R - w1 * x1R + w2 * x2R;
    return {linL + (lagL - linL) * hifiAmount, linR + (lagR - linR) * hifiAmount};
}

// The heads of the sample, blended the way the loop hears them: the glide head alone once the
// glide engine is fully in, otherwise the current head (cross-faded from the previous one while
// a cross-fade runs), blended towards the glide head during an engine change.
template <class Distance>
inline StereoSample DelayEngine::blendHeads(const Frame& fr, Distance distance) const
{
    const double now = static_cast<double>(fr.now);
    const float g = fr.glide;
    if (g >= 1.0f)
        return readBoth(now - distance(glideDelay));
    StereoSample a = readBoth(now - distance(currentDelay));
    if (fr.crossfading)
        a = (1.0f - fr.crossfade) * readBoth(now - distance(previousDelay)) + fr.crossfade * a;
    if (g > 0.0f)
        return g * readBoth(now - distance(glideDelay)) + (1.0f - g) * a;
    return a;
}

inline StereoSample DelayEngine::readLoopHeads(const Frame& fr) const
{
    return blendHeads(fr, [](double d) { return d; });
}

// After the delay got shorter, a loud repeat still in flight at the old interval is blended
// in wherever the new head is quieter, fading out over the guard's last ramp length.
inline StereoSample DelayEngine::guardTail(const Frame& fr, StereoSample q) const
{
    if (fr.now >= tailGuardEnd || fr.glide >= 1.0f)
        return q;
    const StereoSample w = readBoth(static_cast<double>(fr.now) - tailGuardDelay);
    const auto left = static_cast<double>(static_cast<std::int64_t>(tailGuardEnd) -
                                          static_cast<std::int64_t>(fr.now));
    const auto r = static_cast<float>(std::min(left / rampLength, 1.0));
    const auto guard = [&](float head, float old)
    {
        const float quieter =
            std::clamp(1.0f - std::fabs(head) / (std::fabs(old) + 1e-12f), 0.0f, 1.0f);
        return head + r * (1.0f - fr.glide) * quieter * (old - head);
    };
    return {guard(q.left, w.left), guard(q.right, w.right)};
}

// A stage timing offset of t intervals moves the heard repeat to (t + 1) intervals.
inline StereoSample DelayEngine::readOffsetTaps(const Frame& fr, float timing)
{
    const double k = static_cast<double>(timing) + 1.0;
    const double maxDelay = block.maxDelay;
    if (maxDelay < k * currentDelay)
        report.timeLimited = true;
    return blendHeads(fr, [k, maxDelay](double d) { return std::min(k * d, maxDelay); });
}

// The mono history 3 ms behind the read heads, used to widen a stereo image.
inline float DelayEngine::readWidthTap(const Frame& fr) const
{
    const double offset = 0.003 * sampleRate;
    const double maxDelay = block.maxDelay;
    const auto mono = [&](double d)
    {
        const StereoSample s =
            readBoth(static_cast<double>(fr.now) - std::min(d + offset, maxDelay));
        return (s.left + s.right) / 2.0f;
    };
    const float g = fr.glide;
    if (g >= 1.0f)
        return mono(glideDelay);
    float a = mono(currentDelay);
    if (fr.crossfading)
        a = (1.0f - fr.crossfade) * mono(previousDelay) + fr.crossfade * a;
    if (g > 0.0f)
        return g * mono(glideDelay) + (1.0f - g) * a;
    return a;
}

} // namespace morvik
