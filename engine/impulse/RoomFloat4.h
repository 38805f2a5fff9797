#pragma once

// Float4 pieces of the room's convolver beyond Float4.h: reads from 16-byte aligned
// memory and lane interleaving. With SSE2 the compiler hands an aligned read straight
// to a multiply or an add as its memory operand, which it never does with an unaligned
// one, so a kernel built from these spends no instruction on most of its loads.

#include "Float4.h"

namespace room_partitions
{

inline morvik::Float4 loadAligned(const float* p)
{
#if defined(MORVIK_FLOAT4_SSE)
    return {_mm_load_ps(p)};
#else
    return morvik::Float4::load(p);
#endif
}

// Lanes (a0, b0, a1, b1).
inline morvik::Float4 interleaveLow(morvik::Float4 a, morvik::Float4 b)
{
#if defined(MORVIK_FLOAT4_SSE)
    return {_mm_unpacklo_ps(a.v, b.v)};
#else
    return {{a.v[0], b.v[0], a.v[1], b.v[1]}};
#endif
}

// Lanes (a2, b2, a3, b3).
inline morvik::Float4 interleaveHigh(morvik::Float4 a, morvik::Float4 b)
{
#if defined(MORVIK_FLOAT4_SSE)
    return {_mm_unpackhi_ps(a.v, b.v)};
#else
    return {{a.v[2], b.v[2], a.v[3], b.v[3]}};
#endif
}

// Makes the compiler forget where `p` points, at no cost in instructions. A vector read
// through `p` before and again after stays two reads from memory, both folded into the
// arithmetic, instead of one read kept in a register that then needs a copy.
template <typename T> inline void forgetTarget(T*& p)
{
#if defined(__GNUC__)
    asm("" : "+r"(p));
#endif
}

} // namespace room_partitions
