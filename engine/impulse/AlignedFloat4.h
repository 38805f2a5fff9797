#pragma once

// Float4 reads from 16-byte aligned memory. With SSE2 the compiler hands such a read
// straight to a multiply or an add as its memory operand, which it never does with an
// unaligned one, so a kernel built from these spends no instruction on most of its loads.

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
