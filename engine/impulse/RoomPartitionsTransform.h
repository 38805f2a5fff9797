#pragma once

// Transform pieces of RoomPartitions: included only by RoomPartitions.cpp.

#include "Float4.h"
#include "RoomPartitions.h"

#include <cmath>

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

template <int N> void RoomPartitions<N>::loadBlock(const StereoBlock& block)
{
    fftReal.fill(0.0f);
    fftImag.fill(0.0f);
    for (int i = 0; i < N; ++i)
    {
        fftReal[bitReverse[i]] = block[0][i];
        fftImag[bitReverse[i]] = block[1][i];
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

// One radix-2 decimation-in-time stage over the bit-reversed work buffers. The
// first two stages need no table: their twiddles are 1 and the quarter turn.
template <int N>
void RoomPartitions<N>::runStage(int stage, const float* cosTable, const float* sinTable,
                                 float quarterTurn)
{
    float* re = fftReal.data();
    float* im = fftImag.data();
    if (stage == 0)
    {
        for (int g = 0; g < fftSize; g += 2)
        {
            const float ar = re[g], ai = im[g], br = re[g + 1], bi = im[g + 1];
            re[g] = ar + br;
            im[g] = ai + bi;
            re[g + 1] = ar - br;
            im[g + 1] = ai - bi;
        }
        return;
    }
    if (stage == 1)
    {
        for (int g = 0; g < fftSize; g += 4)
        {
            const float ar = re[g], ai = im[g], br = re[g + 2], bi = im[g + 2];
            re[g] = ar + br;
            im[g] = ai + bi;
            re[g + 2] = ar - br;
            im[g + 2] = ai - bi;
            // w = quarterTurn x i, so w x (cr + i ci) = -quarterTurn ci + i quarterTurn cr
            const float cr = re[g + 3], ci = im[g + 3];
            const float tr = -quarterTurn * ci, ti = quarterTurn * cr;
            const float dr = re[g + 1], di = im[g + 1];
            re[g + 1] = dr + tr;
            im[g + 1] = di + ti;
            re[g + 3] = dr - tr;
            im[g + 3] = di - ti;
        }
        return;
    }
    // Four butterflies at a time: every later stage has a multiple of 4 per group.
    using morvik::Float4;
    const int m = 1 << stage;
    const float* wr = cosTable + m;
    const float* wi = sinTable + m;
    for (int g = 0; g < fftSize; g += 2 * m)
    {
        float* loRe = re + g;
        float* loIm = im + g;
        float* hiRe = re + g + m;
        float* hiIm = im + g + m;
        for (int k = 0; k < m; k += 4)
        {
            const Float4 cr = Float4::load(wr + k), ci = Float4::load(wi + k);
            const Float4 xr = Float4::load(hiRe + k), xi = Float4::load(hiIm + k);
            const Float4 ar = Float4::load(loRe + k), ai = Float4::load(loIm + k);
            const Float4 tr = cr * xr - ci * xi;
            const Float4 ti = cr * xi + ci * xr;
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
    const float* re = fftReal.data();
    const float* im = fftImag.data();
    for (int k = 1; k < N; ++k)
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
// in bit-reversed order, ready for the inverse stages.
template <int N> void RoomPartitions<N>::packAccumulators()
{
    const Spectrum& left = accumulator[0];
    const Spectrum& right = accumulator[1];
    for (int k = 1; k < N; ++k)
    {
        const int at = bitReverse[k];
        const int mirror = bitReverse[fftSize - k];
        fftReal[at] = left.re[k] - right.im[k];
        fftImag[at] = left.im[k] + right.re[k];
        fftReal[mirror] = left.re[k] + right.im[k];
        fftImag[mirror] = right.re[k] - left.im[k];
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
    constexpr float scale = 1.0f / fftSize;
    for (int i = 0; i < N; ++i)
    {
        output[0][i] = fftReal[i] * scale + overlap[0][i];
        output[1][i] = fftImag[i] * scale + overlap[1][i];
        overlap[0][i] = fftReal[N + i] * scale;
        overlap[1][i] = fftImag[N + i] * scale;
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
        for (; group + 2 <= toGroup; group += 2)
            accumulateChunk<2>(channel, first, count, group, fromZero);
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
    Spectrum& a = accumulator[channel];
    const int k = 4 * group;
    Float4 re[groups], im[groups];
#pragma GCC unroll 4
    for (int g = 0; g < groups; ++g)
    {
        re[g] = fromZero ? Float4::all(0.0f) : Float4::load(&a.re[k + 4 * g]);
        im[g] = fromZero ? Float4::all(0.0f) : Float4::load(&a.im[k + 4 * g]);
    }
    const std::array<const Spectrum*, 2>* pairs = productPairs[channel].data() + first;
    for (int j = 0; j < count; ++j)
    {
        const Spectrum& x = *pairs[j][0];
        const Spectrum& h = *pairs[j][1];
#pragma GCC unroll 4
        for (int g = 0; g < groups; ++g)
        {
            const int b = k + 4 * g;
            const Float4 xr = Float4::load(&x.re[b]), xi = Float4::load(&x.im[b]);
            const Float4 hr = Float4::load(&h.re[b]), hi = Float4::load(&h.im[b]);
            re[g] = re[g] + (xr * hr - xi * hi);
            im[g] = im[g] + (xi * hr + xr * hi);
        }
    }
#pragma GCC unroll 4
    for (int g = 0; g < groups; ++g)
    {
        re[g].store(&a.re[k + 4 * g]);
        im[g].store(&a.im[k + 4 * g]);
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
