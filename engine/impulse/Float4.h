/*
 * Defines one Float4 type in three interchangeable forms, picked by the macros below. Each form
 * holds four lanes and offers unaligned load and store plus lane-wise add, subtract and multiply.
 */
#pragma once

// Four floats processed as one: SSE2 on x86-64, NEON on ARM, plain loops
// elsewhere. Element-wise IEEE operations only, so every path gives the same
// results; the convolution's inner loops are built from these.

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
// AlignedFloat4.h tests this macro to pick the aligned SSE load.
#define MORVIK_FLOAT4_SSE 1
#elif defined(__ARM_NEON) || defined(_M_ARM64)
#include <arm_neon.h>
#define MORVIK_FLOAT4_NEON 1
#endif

namespace morvik
{

#if defined(MORVIK_FLOAT4_SSE)

struct Float4
{
    __m128 v;

    // The unaligned intrinsic places no alignment demand on p, only that four floats can be read.
    static Float4 load(const float* p) { return {_mm_loadu_ps(p)}; }
    void store(float* p) const { _mm_storeu_ps(p, v); }
    friend Float4 operator+(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
    friend Float4 operator-(Float4 a, Float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
    friend Float4 operator*(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
};

#elif defined(MORVIK_FLOAT4_NEON)

struct Float4
{
    float32x4_t v;

    static Float4 load(const float* p) { return {vld1q_f32(p)}; }
    void store(float* p) const { vst1q_f32(p, v); }
    friend Float4 operator+(Float4 a, Float4 b) { return {vaddq_f32(a.v, b.v)}; }
    friend Float4 operator-(Float4 a, Float4 b) { return {vsubq_f32(a.v, b.v)}; }
    friend Float4 operator*(Float4 a, Float4 b) { return {vmulq_f32(a.v, b.v)}; }
};

#else

struct Float4
{
    // The portable form is an aggregate, so every operation builds its result by brace
    // initialisation.
    float v[4];

    // Reads exactly p[0] to p[3]; store writes the same four slots.
    static Float4 load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
    void store(float* p) const
    {
        for (int i = 0; i < 4; ++i)
            p[i] = v[i];
    }
    friend Float4 operator+(Float4 a, Float4 b)
    {
        return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
    }
    friend Float4 operator-(Float4 a, Float4 b)
    {
        return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
    }
    friend Float4 operator*(Float4 a, Float4 b)
    {
        return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
    }
};

#endif

} // namespace morvik
