#pragma once

// Four floats processed as one: SSE2 on x86-64, NEON on ARM, plain loops
// elsewhere. Element-wise IEEE operations only, so every path gives the same
// results as the scalar code they replace; the convolution's inner loops and the
// room's and the smear's block paths are built from these.

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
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

    static Float4 load(const float* p) { return {_mm_loadu_ps(p)}; }
    static Float4 all(float x) { return {_mm_set1_ps(x)}; }
    // Lanes a, b, c, d in order.
    static Float4 of(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
    void store(float* p) const { _mm_storeu_ps(p, v); }
    friend Float4 operator+(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
    friend Float4 operator-(Float4 a, Float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
    friend Float4 operator*(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
    friend Float4 operator/(Float4 a, Float4 b) { return {_mm_div_ps(a.v, b.v)}; }
    // The sign of every lane flipped, as the scalar unary minus does.
    friend Float4 operator-(Float4 a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }

    // The sign of every lane cleared, as std::fabs does.
    friend Float4 magnitude(Float4 a) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)}; }
    // The larger of each pair of lanes, for lanes that are not NaN.
    friend Float4 larger(Float4 a, Float4 b) { return {_mm_max_ps(a.v, b.v)}; }

    // Lanes below 1e-25 in magnitude become 0 (the scalar `flushed`); NaN stays.
    friend Float4 flushed(Float4 a)
    {
        const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), a.v);
        return {_mm_andnot_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(1e-25f)), a.v)};
    }
    // Rows become columns.
    friend void transpose(Float4& a, Float4& b, Float4& c, Float4& d)
    {
        _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v);
    }
    // Lanes in the opposite order.
    friend Float4 reversed(Float4 a) { return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(0, 1, 2, 3))}; }
    // Each lane limited to [lo, hi] as std::clamp does for a number; NaN and infinities become 0.
    friend Float4 finiteClamped(Float4 a, float lo, float hi)
    {
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(a.v, a.v), _mm_setzero_ps());
        const __m128 limited = _mm_max_ps(_mm_min_ps(a.v, _mm_set1_ps(hi)), _mm_set1_ps(lo));
        return {_mm_and_ps(finite, limited)};
    }
};

#else

// NEON and everything else: four lanes in an array; the compiler vectorises what it can.
struct Float4
{
    float v[4];

    static Float4 load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static Float4 all(float x) { return {{x, x, x, x}}; }
    static Float4 of(float a, float b, float c, float d) { return {{a, b, c, d}}; }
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
    friend Float4 operator/(Float4 a, Float4 b)
    {
        return {{a.v[0] / b.v[0], a.v[1] / b.v[1], a.v[2] / b.v[2], a.v[3] / b.v[3]}};
    }
    friend Float4 operator-(Float4 a) { return {{-a.v[0], -a.v[1], -a.v[2], -a.v[3]}}; }
    friend Float4 magnitude(Float4 a)
    {
        return {{std::fabs(a.v[0]), std::fabs(a.v[1]), std::fabs(a.v[2]), std::fabs(a.v[3])}};
    }
    friend Float4 larger(Float4 a, Float4 b)
    {
        for (int i = 0; i < 4; ++i)
            a.v[i] = a.v[i] < b.v[i] ? b.v[i] : a.v[i];
        return a;
    }
    friend Float4 flushed(Float4 a)
    {
        for (float& x : a.v)
            x = std::fabs(x) < 1e-25f ? 0.0f : x;
        return a;
    }
    friend Float4 reversed(Float4 a) { return {{a.v[3], a.v[2], a.v[1], a.v[0]}}; }
    friend Float4 finiteClamped(Float4 a, float lo, float hi)
    {
        for (float& x : a.v)
            x = std::isfinite(x) ? (x < lo ? lo : hi < x ? hi : x) : 0.0f;
        return a;
    }
    friend void transpose(Float4& a, Float4& b, Float4& c, Float4& d)
    {
        const Float4 ra = a, rb = b, rc = c, rd = d;
        a = {{ra.v[0], rb.v[0], rc.v[0], rd.v[0]}};
        b = {{ra.v[1], rb.v[1], rc.v[1], rd.v[1]}};
        c = {{ra.v[2], rb.v[2], rc.v[2], rd.v[2]}};
        d = {{ra.v[3], rb.v[3], rc.v[3], rd.v[3]}};
    }
};

#endif

} // namespace morvik
