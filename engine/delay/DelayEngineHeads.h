#pragma once

// Reading the history at the delay heads. Private to the engine: included by the files whose
// per-sample steps read the history, so the reads fold into those steps.

#include "DelayEngine.h"
#include "Float4.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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
    return readPoint(locate(x));
}

inline StereoSample DelayEngine::readPoint(const HistoryPoint& pt) const
{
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

// A slice player's read at sourceStart + offset, as readBoth reads it. While every time of the
// player keeps the fraction of its start (startPlayer checks that) and the point has all four
// neighbours (a sample after the oldest valid one, two before the clock, within the ring's
// reach), the point is placed from whole steps without locate's work in doubles.
inline StereoSample DelayEngine::readSlice(const SlicePlayer& player, int offset) const
{
    const auto written = static_cast<std::int64_t>(samplesWritten);
    const auto size = static_cast<std::int64_t>(historySize);
    const std::int64_t i = player.sourceWhole + offset;
    const bool inside = player.wholeSteps && i > static_cast<std::int64_t>(validFrom) &&
                        i + 2 < written && written - i < size - 2;
    if (!inside)
        return readBoth(player.sourceStart + static_cast<double>(offset));
    HistoryPoint pt{};
    pt.valid = pt.has0 = pt.has1 = pt.hasm = true;
    pt.f = player.sourceFraction;
    pt.p0 = static_cast<std::int64_t>(writeIndex) + i - written;
    if (pt.p0 < 0)
        pt.p0 += size;
    pt.p1 = pt.p0 + 1 == size ? 0 : pt.p0 + 1;
    pt.lagrange = hifiAmount > 0.0f && pt.f != 0.0f;
    if (pt.lagrange)
    {
        pt.pm = pt.p0 == 0 ? size - 1 : pt.p0 - 1;
        pt.p2 = pt.p1 + 1 == size ? 0 : pt.p1 + 1;
    }
    return readPoint(pt);
}

// Two points at once, both channels of each in one vector: readBoth's arithmetic lane by
// lane. Points that differ in whether they interpolate by Lagrange go one at a time.
inline void DelayEngine::readPair(double xa, double xb, StereoSample& a, StereoSample& b) const
{
    const HistoryPoint pa = locate(xa);
    const HistoryPoint pb = locate(xb);
    if (!pa.valid || !pb.valid || pa.lagrange != pb.lagrange)
    {
        a = readBoth(xa);
        b = readBoth(xb);
        return;
    }
    const float* hL = history[0].data();
    const float* hR = history[1].data();
    const auto at = [hL, hR](bool has, std::int64_t p, float& left, float& right)
    {
        left = has ? hL[p] : 0.0f;
        right = has ? hR[p] : 0.0f;
    };
    float aL, aR, bL, bR;
    at(pa.has0, pa.p0, aL, aR);
    at(pb.has0, pb.p0, bL, bR);
    const Float4 x0 = Float4::of(aL, aR, bL, bR);
    at(pa.has1, pa.p1, aL, aR);
    at(pb.has1, pb.p1, bL, bR);
    const Float4 x1 = Float4::of(aL, aR, bL, bR);
    const Float4 f = Float4::of(pa.f, pa.f, pb.f, pb.f);
    Float4 result = x0 + (x1 - x0) * f;
    if (pa.lagrange)
    {
        at(pa.hasm, pa.pm, aL, aR);
        at(pb.hasm, pb.pm, bL, bR);
        const Float4 xm = Float4::of(aL, aR, bL, bR);
        const Float4 x2 = Float4::of(hL[pa.p2], hR[pa.p2], hL[pb.p2], hR[pb.p2]);
        const Float4 one = Float4::all(1.0f), two = Float4::all(2.0f);
        const Float4 sixth = Float4::all(0.16666667f), half = Float4::all(0.5f);
        const Float4 wm = -f * (f - one) * (f - two) * sixth;
        const Float4 w0 = (f + one) * (f - one) * (f - two) * half;
        const Float4 w1 = (f + one) * f * (f - two) * half;
        const Float4 w2 = (f + one) * f * (f - one) * sixth;
        const Float4 lag = wm * xm + w0 * x0 - w1 * x1 + w2 * x2;
        result = result + (lag - result) * Float4::all(hifiAmount);
    }
    float out[4];
    result.store(out);
    a = {out[0], out[1]};
    b = {out[2], out[3]};
}

namespace heads
{

// Times of at least 1 with the same binary exponent lie on one grid of doubles that divides 1,
// so a whole number of samples later a time keeps its fraction exactly.
inline bool sameFraction(double first, double last)
{
    std::uint64_t a, b;
    std::memcpy(&a, &first, sizeof a);
    std::memcpy(&b, &last, sizeof b);
    return first >= 1.0 && (a >> 52) == (b >> 52);
}

} // namespace heads

// Both channels of the head `distance` behind each of `count` samples from now, as readBoth
// reads them sample by sample. The caller keeps the distance above count + 2, so the run reads
// only history written before it and the checks against the clock hold for every sample. With
// one fraction throughout and the points side by side in the ring, four samples go at once.
inline void DelayEngine::readHeadRun(double distance, int count, float* left, float* right) const
{
    const double first = static_cast<double>(samplesWritten) - distance;
    const HistoryPoint pt = locate(first);
    const auto size = static_cast<std::int64_t>(historySize);
    const bool inside = pt.valid && pt.has0 && pt.has1 && pt.p0 >= 1 && pt.p0 + count + 2 <= size;
    if (!inside || (pt.lagrange && !pt.hasm) ||
        !heads::sameFraction(first, static_cast<double>(samplesWritten + count - 1) - distance))
    {
        for (int j = 0; j < count; ++j)
        {
            const StereoSample s = readBoth(static_cast<double>(samplesWritten + j) - distance);
            left[j] = s.left;
            right[j] = s.right;
        }
        return;
    }
    const float f = pt.f;
    constexpr float sixth = 0.16666667f;
    const float wm = -f * (f - 1.0f) * (f - 2.0f) * sixth;
    const float w0 = (f + 1.0f) * (f - 1.0f) * (f - 2.0f) * 0.5f;
    const float w1 = (f + 1.0f) * f * (f - 2.0f) * 0.5f;
    const float w2 = (f + 1.0f) * f * (f - 1.0f) * sixth;
    const float hifi = hifiAmount;
    const bool lagrange = pt.lagrange;
    for (int c = 0; c < 2; ++c)
    {
        const float* h = history[c].data() + pt.p0;
        float* out = c == 0 ? left : right;
        int j = 0;
        const Float4 f4 = Float4::all(f);
        for (; j + 4 <= count; j += 4)
        {
            const Float4 x0 = Float4::load(h + j);
            const Float4 x1 = Float4::load(h + j + 1);
            Float4 result = x0 + (x1 - x0) * f4;
            if (lagrange)
            {
                const Float4 lag = Float4::all(wm) * Float4::load(h + j - 1) +
                                   Float4::all(w0) * x0 - Float4::all(w1) * x1 +
                                   Float4::all(w2) * Float4::load(h + j + 2);
                result = result + (lag - result) * Float4::all(hifi);
            }
            result.store(out + j);
        }
        for (; j < count; ++j)
        {
            const float x0 = h[j], x1 = h[j + 1];
            const float lin = x0 + (x1 - x0) * f;
            if (!lagrange)
            {
                out[j] = lin;
                continue;
            }
            const float lag = wm * h[j - 1] + w0 * x0 - w1 * x1 + w2 * h[j + 2];
            out[j] = lin + (lag - lin) * hifi;
        }
    }
}

// Both channels at each of `count` absolute times, as readBoth reads them; the caller keeps
// every time more than the run behind the clock, as for readHeadRun, so of locate's checks only
// the oldest valid sample remains: a time at least one sample after it has all four neighbours.
// Four times go at once when their neighbours lie side by side in the ring and they agree in
// how they interpolate.
inline void DelayEngine::readHeadPoints(const double* x, int count, float* left, float* right) const
{
    const auto size = static_cast<std::int64_t>(historySize);
    const auto origin =
        static_cast<std::int64_t>(writeIndex) - static_cast<std::int64_t>(samplesWritten);
    const auto oldest = static_cast<double>(static_cast<std::int64_t>(validFrom) + 1);
    const bool hifi = hifiAmount > 0.0f;
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        std::int64_t p[4];
        float fractions[4];
        bool together = true;
        for (int k = 0; k < 4 && together; ++k)
        {
            const double t = x[j + k];
            together = t >= oldest;
            if (!together)
                break;
            const auto i = static_cast<std::int64_t>(t);
            fractions[k] = static_cast<float>(t - static_cast<double>(i));
            p[k] = origin + i < 0 ? origin + i + size : origin + i;
            together = p[k] >= 1 && p[k] + 2 < size;
        }
        const bool lagrange = together && hifi && fractions[0] != 0.0f;
        for (int k = 1; k < 4 && together; ++k)
            together = (hifi && fractions[k] != 0.0f) == lagrange;
        if (!together)
        {
            for (int k = j; k < j + 4; ++k)
            {
                const StereoSample v = readBoth(x[k]);
                left[k] = v.left;
                right[k] = v.right;
            }
            continue;
        }
        const Float4 f = Float4::load(fractions);
        for (int c = 0; c < 2; ++c)
        {
            const float* h = history[c].data();
            const auto at = [h, &p](std::int64_t ofset) {
                return Float4::of(h[p[0] + ofset], h[p[1] + ofset], h[p[2] + ofset],
                                  h[p[3] + ofset]);
            };
            const Float4 x0 = at(0), x1 = at(1);
            Float4 result = x0 + (x1 - x0) * f;
            if (lagrange)
            {
                const Float4 one = Float4::all(1.0f), two = Float4::all(2.0f);
                const Float4 sixth = Float4::all(0.16666667f), half = Float4::all(0.5f);
                const Float4 wm = -f * (f - one) * (f - two) * sixth;
                const Float4 w0 = (f + one) * (f - one) * (f - two) * half;
                const Float4 w1 = (f + one) * f * (f - two) * half;
                const Float4 w2 = (f + one) * f * (f - one) * sixth;
                const Float4 lag = wm * at(-1) + w0 * x0 - w1 * x1 + w2 * at(2);
                result = result + (lag - result) * Float4::all(hifiAmount);
            }
            result.store((c == 0 ? left : right) + j);
        }
    }
    for (; j < count; ++j)
    {
        const StereoSample v = readBoth(x[j]);
        left[j] = v.left;
        right[j] = v.right;
    }
}

// blendHeads over a steady stretch: the glide head alone, or the current head cross-faded from
// the previous one while a cross-fade runs (the glide is 0 or 1 in a stretch).
template <class Distance>
inline void DelayEngine::blendHeadRun(const Stretch& st, Distance distance, float* left,
                                      float* right) const
{
    const int count = st.length;
    if (st.glide >= 1.0f)
    {
        double x[maxSubBlock];
        for (int j = 0; j < count; ++j)
            x[j] = static_cast<double>(samplesWritten + static_cast<std::uint64_t>(j)) -
                   distance(st.glideDelay[j]);
        readHeadPoints(x, count, left, right);
        return;
    }
    readHeadRun(distance(currentDelay), count, left, right);
    if (crossfadeRemaining == 0)
        return;
    float previousL[maxSubBlock], previousR[maxSubBlock];
    readHeadRun(distance(previousDelay), count, previousL, previousR);
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const Float4 x = Float4::load(st.crossfade + j);
        const Float4 y = Float4::all(1.0f) - x;
        (y * Float4::load(previousL + j) + x * Float4::load(left + j)).store(left + j);
        (y * Float4::load(previousR + j) + x * Float4::load(right + j)).store(right + j);
    }
    for (; j < count; ++j)
    {
        const float x = st.crossfade[j];
        left[j] = (1.0f - x) * previousL[j] + x * left[j];
        right[j] = (1.0f - x) * previousR[j] + x * right[j];
    }
}

// guardTail over a steady stretch, for the samples the guard still covers.
inline void DelayEngine::guardTailRun(const Stretch& st, float* left, float* right) const
{
    if (st.glide >= 1.0f || samplesWritten >= tailGuardEnd)
        return;
    float oldL[maxSubBlock], oldR[maxSubBlock];
    readHeadRun(tailGuardDelay, st.length, oldL, oldR);
    const float g = st.glide;
    const auto guard = [g](float head, float old, float r)
    {
        const float quieter =
            std::clamp(1.0f - std::fabs(head) / (std::fabs(old) + 1e-12f), 0.0f, 1.0f);
        return head + r * (1.0f - g) * quieter * (old - head);
    };
    for (int j = 0; j < st.length; ++j)
    {
        const auto now = static_cast<std::int64_t>(samplesWritten) + j;
        if (now >= static_cast<std::int64_t>(tailGuardEnd))
            break;
        const auto remaining = static_cast<double>(static_cast<std::int64_t>(tailGuardEnd) - now);
        const auto r = static_cast<float>(std::min(remaining / rampLength, 1.0));
        left[j] = guard(left[j], oldL[j], r);
        right[j] = guard(right[j], oldR[j], r);
    }
}

// readWidthTap over a steady stretch.
inline void DelayEngine::readWidthTapRun(const Stretch& st, float* tap) const
{
    const int count = st.length;
    const double offset = 0.003 * sampleRate;
    const double maxDelay = block.maxDelay;
    const auto where = [offset, maxDelay](double d) { return std::min(d + offset, maxDelay); };
    float left[maxSubBlock], right[maxSubBlock];
    if (st.glide >= 1.0f)
        blendHeadRun(st, where, left, right);
    else
        readHeadRun(where(currentDelay), count, left, right);
    for (int j = 0; j < count; ++j)
        tap[j] = (left[j] + right[j]) / 2.0f;
    if (st.glide >= 1.0f || crossfadeRemaining == 0)
        return;
    readHeadRun(where(previousDelay), count, left, right);
    for (int j = 0; j < count; ++j)
    {
        const float x = st.crossfade[j];
        tap[j] = (1.0f - x) * ((left[j] + right[j]) / 2.0f) + x * tap[j];
    }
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
    StereoSample a;
    if (fr.crossfading)
    {
        StereoSample previous;
        readPair(now - distance(currentDelay), now - distance(previousDelay), a, previous);
        a = (1.0f - fr.crossfade) * previous + fr.crossfade * a;
    }
    else
        a = readBoth(now - distance(currentDelay));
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
    const auto where = [&](double d)
    { return static_cast<double>(fr.now) - std::min(d + offset, maxDelay); };
    const auto mono = [](StereoSample s) { return (s.left + s.right) / 2.0f; };
    const float g = fr.glide;
    if (g >= 1.0f)
        return mono(readBoth(where(glideDelay)));
    float a;
    if (fr.crossfading)
    {
        StereoSample current, previous;
        readPair(where(currentDelay), where(previousDelay), current, previous);
        a = (1.0f - fr.crossfade) * mono(previous) + fr.crossfade * mono(current);
    }
    else
        a = mono(readBoth(where(currentDelay)));
    if (g > 0.0f)
        return g * mono(readBoth(where(glideDelay))) + (1.0f - g) * a;
    return a;
}

} // namespace morvik
