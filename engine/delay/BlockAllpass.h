#pragma once

#include "DelayEngineMath.h"
#include "Float4.h"

#include <algorithm>
#include <cstdint>

// Allpass delay lines (y = d - g v, the line keeps v + g y) run over a stretch of samples at
// once. A stretch no longer than the line reads only values written before it started, so the
// samples are independent and go four at a time. The arithmetic is the per-sample form's,
// operation for operation.
namespace morvik::engine
{

// `count` samples whose line slots lie side by side; `in` may be `out`.
inline void allpassPiece(float* slot, const float* in, float* out, int count, float gain)
{
    const Float4 g = Float4::all(gain);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const Float4 v = Float4::load(in + i);
        const Float4 y = Float4::load(slot + i) - g * v;
        flushed(v + g * y).store(slot + i);
        y.store(out + i);
    }
    for (; i < count; ++i)
    {
        const float v = in[i];
        const float y = slot[i] - gain * v;
        slot[i] = flushed(v + gain * y);
        out[i] = y;
    }
}

// Calls f(slot, first, count) for the one or two pieces of the ring that `n` samples starting
// at `index` cover (n at most `length`).
template <class F>
void forEachPiece(float* ring, std::int32_t length, std::int32_t index, int n, F f)
{
    const int first = std::min(n, length - index);
    f(ring + index, 0, first);
    if (first < n)
        f(ring, first, n - first);
}

// `n` samples (at most `length`) through the line from `index`; the caller moves the index.
inline void allpassRun(float* ring, std::int32_t length, std::int32_t index, const float* in,
                       float* out, int n, float gain)
{
    forEachPiece(ring, length, index, n,
                 [&](float* slot, int at, int count)
                 { allpassPiece(slot, in + at, out + at, count, gain); });
}

// The index `n` samples on (n at most `length`).
inline std::int32_t advancedBy(std::int32_t index, int n, std::int32_t length)
{
    const std::int32_t next = index + n;
    return next < length ? next : next - length;
}

} // namespace morvik::engine
