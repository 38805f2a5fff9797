#pragma once

// Transform pieces of RoomPartitions: included only by RoomPartitions.cpp.

#include "Float4.h"
#include "RoomFloat4.h"
#include "RoomPartitions.h"

#include <cmath>
#include <utility>

template <int N> void RoomPartitions<N>::buildTables()
{
    bitReverse[0] = 0;
    for (int j = 1; j < fftSize; ++j)
        bitReverse[j] = bitReverse[j / 2] / 2 + ((j & 1) != 0 ? N : 0);

    const double pi = 3.14159265358979323846;
    for (int m = 1; m < fftSize; m *= 2)
        for (int k = 0; k < m; ++k)
        {
            const double angle = pi * k / m;
            forwardCos[m + k] = inverseCos[m + k] = static_cast<float>(std::cos(angle));
            forwardSin[m + k] = static_cast<float>(-std::sin(angle));
            inverseSin[m + k] = static_cast<float>(std::sin(angle));
        }
}

// Sample i goes to place bitReverse[i], always even; the odd places, where the padded
// half lands, get zeros. For q a multiple of 4 below N / 2, bitReverse[q + t] is
// bitReverse[q] plus 0, N, N / 2 or 3N / 2 for t = 0..3, and the place two after it
// holds sample N / 2 + q + t: eight samples fill four vectors of places.
template <int N> void RoomPartitions<N>::loadBlock(const StereoBlock& block)
{
    using morvik::Float4;
    using room_partitions::interleaveHigh;
    using room_partitions::interleaveLow;
    using room_partitions::loadAligned;
    const Float4 zero = Float4::all(0.0f);
    for (int q = 0; q < N / 2; q += 4)
    {
        const int at = bitReverse[q];
        for (int c = 0; c < 2; ++c)
        {
            const float* samples = block[c].data();
            float* place = (c == 0 ? fftReal.data() : fftImag.data()) + at;
            const Float4 first = loadAligned(samples + q);
            const Float4 second = loadAligned(samples + N / 2 + q);
            const Float4 low = interleaveLow(first, second);
            const Float4 high = interleaveHigh(first, second);
            interleaveLow(low, zero).store(place);
            interleaveHigh(low, zero).store(place + N);
            interleaveLow(high, zero).store(place + N / 2);
            interleaveHigh(high, zero).store(place + 3 * N / 2);
        }
    }
}

template <int N> void RoomPartitions<N>::forwardStage(int stage)
{
    runStage(stage, forwardCos.data(), forwardSin.data(), -1.0f);
}

template <int N> void RoomPartitions<N>::inverseStage(int stage)
{
    runStage(stage, inverseCos.data(), inverseSin.data(), 1.0f);
}

// Radix-2 decimation-in-time stages over the bit-reversed work buffers, run two
// at a time: an even stage also does the odd stage after it while the four
// values each pair of butterflies shares are in registers, and the odd stage's
// own call does nothing. Every value gets exactly the arithmetic of the single
// stages, in the same order.
template <int N>
void RoomPartitions<N>::runStage(int stage, const float* cosTable, const float* sinTable,
                                 float quarterTurn)
{
    if (stage % 2 == 1)
        return;
    if (stage == 0)
        runFirstStages(quarterTurn);
    else if (stage + 1 < fftStages)
        runStagePairAt(stage, cosTable, sinTable);
    else
        runLastStage(stage, cosTable, sinTable);
}

namespace room_partitions
{

using morvik::Float4;

// w x (xr + i xi) with w = cr + i ci.
inline void twiddle(Float4 cr, Float4 ci, Float4 xr, Float4 xi, Float4& tr, Float4& ti)
{
    tr = cr * xr - ci * xi;
    ti = cr * xi + ci * xr;
}

} // namespace room_partitions

// Stages 0 and 1 need no table: their twiddles are 1 and the quarter turn. Four
// groups of four values are turned so that each vector holds one place of four
// groups.
template <int N> void RoomPartitions<N>::runFirstStages(float quarterTurn)
{
    using morvik::Float4;
    using room_partitions::loadAligned;
    float* re = fftReal.data();
    float* im = fftImag.data();
    const Float4 turn = Float4::all(quarterTurn);
    const Float4 negativeTurn = Float4::all(-quarterTurn);
    for (int g = 0; g < fftSize; g += 16)
    {
        Float4 r0 = loadAligned(re + g), r1 = loadAligned(re + g + 4);
        Float4 r2 = loadAligned(re + g + 8), r3 = loadAligned(re + g + 12);
        Float4 i0 = loadAligned(im + g), i1 = loadAligned(im + g + 4);
        Float4 i2 = loadAligned(im + g + 8), i3 = loadAligned(im + g + 12);
        transpose(r0, r1, r2, r3);
        transpose(i0, i1, i2, i3);
        // Stage 0: places (0, 1) and (2, 3).
        const Float4 ar0 = r0 + r1, ai0 = i0 + i1, ar1 = r0 - r1, ai1 = i0 - i1;
        const Float4 ar2 = r2 + r3, ai2 = i2 + i3, ar3 = r2 - r3, ai3 = i2 - i3;
        // Stage 1: places (0, 2) with twiddle 1, (1, 3) with the quarter turn:
        // w = quarterTurn x i, so w x (cr + i ci) = -quarterTurn ci + i quarterTurn cr.
        const Float4 tr = negativeTurn * ai3, ti = turn * ar3;
        r0 = ar0 + ar2;
        i0 = ai0 + ai2;
        r2 = ar0 - ar2;
        i2 = ai0 - ai2;
        r1 = ar1 + tr;
        i1 = ai1 + ti;
        r3 = ar1 - tr;
        i3 = ai1 - ti;
        transpose(r0, r1, r2, r3);
        transpose(i0, i1, i2, i3);
        r0.store(re + g);
        r1.store(re + g + 4);
        r2.store(re + g + 8);
        r3.store(re + g + 12);
        i0.store(im + g);
        i1.store(im + g + 4);
        i2.store(im + g + 8);
        i3.store(im + g + 12);
    }
}

// The stage pair starting at `stage`, with its span known to the compiler so that the
// places and twiddles are fixed offsets from a few moving pointers.
template <int N>
void RoomPartitions<N>::runStagePairAt(int stage, const float* cosTable, const float* sinTable)
{
    [&]<int... pair>(std::integer_sequence<int, pair...>)
    {
        ((stage == 2 + 2 * pair ? runStagePair<1 << (2 + 2 * pair)>(cosTable, sinTable) : void()),
         ...);
    }
    (std::make_integer_sequence<int, (fftStages - 2) / 2>{});
}

// Stages of span m and 2m over groups of 4m values: places k, k + m, k + 2m and
// k + 3m, four k at a time.
template <int N>
template <int m>
void RoomPartitions<N>::runStagePair(const float* cosTable, const float* sinTable)
{
    using morvik::Float4;
    using room_partitions::loadAligned;
    using room_partitions::twiddle;
    const float* wr1 = cosTable + m;
    const float* wi1 = sinTable + m;
    const float* wr2 = cosTable + 2 * m;
    const float* wi2 = sinTable + 2 * m;
    float* re = fftReal.data();
    float* im = fftImag.data();
    for (int g = 0; g < fftSize; g += 4 * m)
        for (int k = 0; k < m; k += 4)
        {
            float* r = re + g + k;
            float* i = im + g + k;
            const Float4 ar = loadAligned(r), ai = loadAligned(i);
            const Float4 br = loadAligned(r + m), bi = loadAligned(i + m);
            const Float4 cr = loadAligned(r + 2 * m), ci = loadAligned(i + 2 * m);
            const Float4 dr = loadAligned(r + 3 * m), di = loadAligned(i + 3 * m);
            const Float4 c1 = loadAligned(wr1 + k), s1 = loadAligned(wi1 + k);
            Float4 tr, ti;
            twiddle(c1, s1, br, bi, tr, ti);
            const Float4 er = ar + tr, ei = ai + ti, fr = ar - tr, fi = ai - ti;
            twiddle(c1, s1, dr, di, tr, ti);
            const Float4 gr = cr + tr, gi = ci + ti, hr = cr - tr, hi = ci - ti;
            twiddle(loadAligned(wr2 + k), loadAligned(wi2 + k), gr, gi, tr, ti);
            (er + tr).store(r);
            (ei + ti).store(i);
            (er - tr).store(r + 2 * m);
            (ei - ti).store(i + 2 * m);
            twiddle(loadAligned(wr2 + k + m), loadAligned(wi2 + k + m), hr, hi, tr, ti);
            (fr + tr).store(r + m);
            (fi + ti).store(i + m);
            (fr - tr).store(r + 3 * m);
            (fi - ti).store(i + 3 * m);
        }
}

// A last stage left over after the pairs, four butterflies at a time.
template <int N>
void RoomPartitions<N>::runLastStage(int stage, const float* cosTable, const float* sinTable)
{
    using morvik::Float4;
    using room_partitions::loadAligned;
    using room_partitions::twiddle;
    const int m = 1 << stage;
    const float* wr = cosTable + m;
    const float* wi = sinTable + m;
    float* re = fftReal.data();
    float* im = fftImag.data();
    for (int g = 0; g < fftSize; g += 2 * m)
    {
        float* loRe = re + g;
        float* loIm = im + g;
        float* hiRe = re + g + m;
        float* hiIm = im + g + m;
        for (int k = 0; k < m; k += 4)
        {
            Float4 tr, ti;
            twiddle(loadAligned(wr + k), loadAligned(wi + k), loadAligned(hiRe + k),
                    loadAligned(hiIm + k), tr, ti);
            const Float4 ar = loadAligned(loRe + k), ai = loadAligned(loIm + k);
            (ar + tr).store(loRe + k);
            (ai + ti).store(loIm + k);
            (ar - tr).store(hiRe + k);
            (ai - ti).store(hiIm + k);
        }
    }
}

// Separates the transform of (left + i right) into the two channels' spectra.
template <int N> void RoomPartitions<N>::splitInto(Spectrum& left, Spectrum& right) const
{
    using morvik::Float4;
    using room_partitions::loadAligned;
    const float* re = fftReal.data();
    const float* im = fftImag.data();
    const Float4 half = Float4::all(0.5f);
    int k = 1;
    // Four bins at a time; their mirrors are the four values below fftSize - k, reversed.
    for (; k + 4 <= N; k += 4)
    {
        const int mirror = fftSize - k - 3;
        const Float4 r = Float4::load(re + k), i = Float4::load(im + k);
        const Float4 rm = reversed(loadAligned(re + mirror));
        const Float4 imm = reversed(loadAligned(im + mirror));
        (half * (r + rm)).store(&left.re[k]);
        (half * (i - imm)).store(&left.im[k]);
        (half * (i + imm)).store(&right.re[k]);
        (half * (rm - r)).store(&right.im[k]);
    }
    for (; k < N; ++k)
    {
        const int mirror = fftSize - k;
        left.re[k] = 0.5f * (re[k] + re[mirror]);
        left.im[k] = 0.5f * (im[k] - im[mirror]);
        right.re[k] = 0.5f * (im[k] + im[mirror]);
        right.im[k] = 0.5f * (re[mirror] - re[k]);
    }
    left.re[0] = re[0];
    right.re[0] = im[0];
    left.re[N] = re[N];
    right.re[N] = im[N];
    left.im[0] = right.im[0] = left.im[N] = right.im[N] = 0.0f;
    for (int k = N + 1; k < spectrumSize; ++k)
        left.re[k] = left.im[k] = right.re[k] = right.im[k] = 0.0f;
}

// Joins the two accumulated spectra into one conjugate-symmetric pair, written
// in bit-reversed order, ready for the inverse stages: bin k below N at place
// bitReverse[k], its mirror 2N - k at bitReverse[2N - k]. For q a multiple of 4 below
// N / 2 the four places from bitReverse[q + t] on hold bin q + t, the mirror of bin
// N - q - t, bin N / 2 + q + t and the mirror of bin N / 2 - q - t, so four vectors of
// those bins, turned, give four vectors of places.
template <int N> void RoomPartitions<N>::packAccumulators()
{
    using morvik::Float4;
    using room_partitions::loadAligned;
    const Spectrum& left = accumulator[0];
    const Spectrum& right = accumulator[1];
    for (int q = 0; q < N / 2; q += 4)
    {
        Float4 re[4], im[4];
        for (int half = 0; half < 2; ++half)
        {
            // Bins from k on as they are, bins from mirrored on as mirrors and in reverse.
            const int k = q + half * N / 2;
            const int mirrored = N - half * N / 2 - q - 3;
            const Float4 lr = loadAligned(&left.re[k]), li = loadAligned(&left.im[k]);
            const Float4 rr = loadAligned(&right.re[k]), ri = loadAligned(&right.im[k]);
            re[2 * half] = lr - ri;
            im[2 * half] = li + rr;
            const Float4 mlr = Float4::load(&left.re[mirrored]);
            const Float4 mli = Float4::load(&left.im[mirrored]);
            const Float4 mrr = Float4::load(&right.re[mirrored]);
            const Float4 mri = Float4::load(&right.im[mirrored]);
            re[2 * half + 1] = reversed(mlr + mri);
            im[2 * half + 1] = reversed(mrr - mli);
        }
        transpose(re[0], re[1], re[2], re[3]);
        transpose(im[0], im[1], im[2], im[3]);
        float* placeRe = fftReal.data() + bitReverse[q];
        float* placeIm = fftImag.data() + bitReverse[q];
        re[0].store(placeRe);
        im[0].store(placeIm);
        re[1].store(placeRe + N);
        im[1].store(placeIm + N);
        re[2].store(placeRe + N / 2);
        im[2].store(placeIm + N / 2);
        re[3].store(placeRe + 3 * N / 2);
        im[3].store(placeIm + 3 * N / 2);
    }
    fftReal[bitReverse[0]] = left.re[0];
    fftImag[bitReverse[0]] = right.re[0];
    fftReal[bitReverse[N]] = left.re[N];
    fftImag[bitReverse[N]] = right.re[N];
}

// Overlap-add: the first half of the inverse result completes `output`, the
// second half waits in `overlap` for the next block.
template <int N> void RoomPartitions<N>::finishInto(StereoBlock& output)
{
    using morvik::Float4;
    using room_partitions::loadAligned;
    constexpr float scale = 1.0f / fftSize;
    const Float4 scale4 = Float4::all(scale);
    for (int c = 0; c < 2; ++c)
    {
        const float* result = c == 0 ? fftReal.data() : fftImag.data();
        for (int i = 0; i < N; i += 4)
        {
            (loadAligned(result + i) * scale4 + loadAligned(&overlap[c][i])).store(&output[c][i]);
            (loadAligned(result + N + i) * scale4).store(&overlap[c][i]);
        }
    }
}

template <int N>
void RoomPartitions<N>::transformForward(const StereoBlock& block, Spectrum& left, Spectrum& right)
{
    loadBlock(block);
    for (int stage = 0; stage < fftStages; ++stage)
        forwardStage(stage);
    splitInto(left, right);
}

// Adds the products of partitions first .. first + count - 1 (each with the input spectrum
// stored that many blocks ago) to the accumulators over groups of four bins [fromGroup,
// toGroup). A few bins at a time run through every partition with their sums held in
// registers, so an accumulator is read and written once, not once per partition; every bin
// still adds its partitions one after the other in partition order. `fromZero`: the sums
// start at 0 instead of the accumulators' contents.
template <int N>
void RoomPartitions<N>::accumulatePartitions(int first, int count, int fromGroup, int toGroup,
                                             bool fromZero)
{
    if (count < 1 || fromGroup >= toGroup)
        return;
    for (int channel = 0; channel < 2; ++channel)
    {
        int group = fromGroup;
        for (; group + 4 <= toGroup; group += 4)
            accumulateChunk<4>(channel, first, count, group, fromZero);
        if (group + 2 <= toGroup)
        {
            accumulateChunk<2>(channel, first, count, group, fromZero);
            group += 2;
        }
        if (group < toGroup)
            accumulateChunk<1>(channel, first, count, group, fromZero);
    }
}

template <int N> void RoomPartitions<N>::pointProducts()
{
    for (int channel = 0; channel < 2; ++channel)
        for (int p = 0; p < partitions; ++p)
            productPairs[channel][static_cast<size_t>(p)] = {
                &inputSpectra[channel][static_cast<size_t>(ringSlot(p))],
                &impulseSpectra[channel][static_cast<size_t>(p)]};
}

template <int N>
template <int groups>
void RoomPartitions<N>::accumulateChunk(int channel, int first, int count, int group, bool fromZero)
{
    using morvik::Float4;
    using room_partitions::forgetTarget;
    using room_partitions::loadAligned;
    float* sumRe = &accumulator[channel].re[4 * group];
    float* sumIm = &accumulator[channel].im[4 * group];
    Float4 re[groups], im[groups];
#pragma GCC unroll 4
    for (int g = 0; g < groups; ++g)
    {
        re[g] = fromZero ? Float4::all(0.0f) : loadAligned(sumRe + 4 * g);
        im[g] = fromZero ? Float4::all(0.0f) : loadAligned(sumIm + 4 * g);
    }
    const std::array<const Spectrum*, 2>* pairs = productPairs[channel].data() + first;
    for (int j = 0; j < count; ++j)
    {
        const Spectrum& x = *pairs[j][0];
        const Spectrum* h = pairs[j][1];
#pragma GCC unroll 4
        for (int g = 0; g < groups; ++g)
        {
            const int b = 4 * (group + g);
            const Float4 xr = loadAligned(&x.re[b]), xi = loadAligned(&x.im[b]);
            const Float4 real = xr * loadAligned(&h->re[b]) - xi * loadAligned(&h->im[b]);
            // Each impulse vector is read from memory twice instead of kept in a register,
            // so the four loads feed the four multiplies without a register copy.
            forgetTarget(h);
            const Float4 imag = xi * loadAligned(&h->re[b]) + xr * loadAligned(&h->im[b]);
            re[g] = re[g] + real;
            im[g] = im[g] + imag;
        }
    }
#pragma GCC unroll 4
    for (int g = 0; g < groups; ++g)
    {
        re[g].store(sumRe + 4 * g);
        im[g].store(sumIm + 4 * g);
    }
}

template <int N> void RoomPartitions<N>::zeroAccumulators()
{
    for (Spectrum& a : accumulator)
    {
        a.re.fill(0.0f);
        a.im.fill(0.0f);
    }
}

// Ring slot of the input spectrum stored `blocksAgo` blocks before the current
// one; the modulo stays non-negative when the ring wraps.
template <int N> int RoomPartitions<N>::ringSlot(int blocksAgo) const
{
    const int slot = (ringIndex - blocksAgo) % partitions;
    return slot < 0 ? slot + partitions : slot;
}
