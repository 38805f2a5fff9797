/*
 * Cuts this object's slice of the impulse into N-sample partitions, zero-pads each one and
 * transforms it into per-channel impulse spectra. The first input buffer serves as scratch and is
 * zeroed afterwards. clear then resets the streaming state, so a new object starts silent.
 * tickBlock chooses the staged or the immediate schedule at compile time from N.
 */
#include "RoomPartitions.h"
#include "RoomPartitionsSchedule.h"
#include "RoomPartitionsTransform.h"

#include <algorithm>

template <int N>
RoomPartitions<N>::RoomPartitions(const float* left, const float* right, int offset, int length)
{
    length = std::max(length, 0);
    // This is a ceiling division with at least one partition: a length of 3840 with N = 256 gives
    // 15, and a length of 0 gives one all-zero partition.
    partitions = std::max(1, (length + N - 1) / N);
    buildTables();
    for (int channel = 0; channel < 2; ++channel)
    {
        impulseSpectra[channel].assign(static_cast<size_t>(partitions), Spectrum{});
        inputSpectra[channel].assign(static_cast<size_t>(partitions), Spectrum{});
    }
    for (auto& pairs : productPairs)
        pairs.resize(static_cast<size_t>(partitions));
    StereoBlock& scratch = blockInput[0];
    for (int p = 0; p < partitions; ++p)
    {
        const int start = p * N;
        // count is 0 only when the length is 0, which leaves that single partition at zero.
        const int count = std::min(N, length - start);
        scratch[0].fill(0.0f);
        scratch[1].fill(0.0f);
        if (count > 0)
        {
            std::copy_n(left + offset + start, count, scratch[0].begin());
            std::copy_n(right + offset + start, count, scratch[1].begin());
        }
        transformForward(scratch, impulseSpectra[0][p], impulseSpectra[1][p]);
    }
    scratch[0].fill(0.0f);
    scratch[1].fill(0.0f);
    clear();
}

template <int N>
void RoomPartitions<N>::tickBlock(const float* inL, const float* inR, float* outL, float* outR,
                                  int n)
{
    if (n < 1)
        return;
    if constexpr (staged)
        tickStaged(inL, inR, outL, outR, n);
    else
        tickImmediate(inL, inR, outL, outR, n);
}

template <int N> void RoomPartitions<N>::clear()
{
    zeroAccumulators();
    for (StereoBlock& block : blockOutput)
        for (Block& channel : block)
            channel.fill(0.0f);
    for (Block& channel : overlap)
        channel.fill(0.0f);
    blockFill = 0;
    ringIndex = 0;
    validSpectra = 0;
    groupsDone = 0;
    step = 0;
    bufferSelect = false;
    workPending = false;
    // Runs after ringIndex has been reset, so the product pointers follow the restarted ring.
    pointProducts();
}

// These explicit instantiations for the two sizes RoomImpulse uses match the extern declarations
// in the header.
template class RoomPartitions<256>;
template class RoomPartitions<2048>;
