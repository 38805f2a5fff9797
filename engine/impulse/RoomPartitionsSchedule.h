#pragma once

// Work schedules of RoomPartitions: included only by RoomPartitions.cpp.

#include "RoomPartitions.h"

#include "Float4.h"

#include <algorithm>

namespace room_partitions
{

// to[j] += from[j] for `count` samples.
inline void addInto(const float* from, float* to, int count)
{
    using morvik::Float4;
    int j = 0;
    for (; j + 4 <= count; j += 4)
        (Float4::load(to + j) + Float4::load(from + j)).store(to + j);
    for (; j < count; ++j)
        to[j] += from[j];
}

} // namespace room_partitions

// Head: the block's own transform and product run when it is full, so its
// output plays during the next block (latency N). Products of older partitions
// are spread over the block: the bins in proportion to the samples received,
// each share through every older partition.
template <int N>
void RoomPartitions<N>::tickImmediate(const float* inL, const float* inR, float* outL, float* outR,
                                      int n)
{
    for (int done = 0; done < n;)
    {
        const int count = std::min(n - done, N - blockFill);
        const float* playL = blockOutput[0][0].data() + blockFill;
        const float* playR = blockOutput[0][1].data() + blockFill;
        float* collectL = blockInput[0][0].data() + blockFill;
        float* collectR = blockInput[0][1].data() + blockFill;
        std::copy_n(playL, count, outL + done);
        std::copy_n(playR, count, outR + done);
        std::copy_n(inL + done, count, collectL);
        std::copy_n(inR + done, count, collectR);
        blockFill += count;
        done += count;
        spreadOlderPartitions();
        if (blockFill == N)
            finishImmediateBlock();
    }
}

template <int N> void RoomPartitions<N>::spreadOlderPartitions()
{
    constexpr int pairs = (spectrumGroups + 1) / 2;
    const int due = std::min(2 * (pairs * blockFill / N), spectrumGroups);
    if (groupsDone >= due)
        return;
    accumulatePartitions(1, std::min(partitions - 1, validSpectra), groupsDone, due, true);
    groupsDone = due;
}

template <int N> void RoomPartitions<N>::finishImmediateBlock()
{
    blockFill = 0;
    transformForward(blockInput[0], inputSpectra[0][ringIndex], inputSpectra[1][ringIndex]);
    // The older partitions' sums are in the accumulators unless there were none.
    const bool noOlder = std::min(partitions - 1, validSpectra) < 1;
    accumulatePartitions(0, 1, 0, spectrumGroups, noOlder);
    packAccumulators();
    for (int stage = 0; stage < fftStages; ++stage)
        inverseStage(stage);
    finishInto(blockOutput[0]);
    validSpectra = std::min(validSpectra + 1, partitions);
    ringIndex = (ringIndex + 1) % partitions;
    pointProducts();
    groupsDone = 0;
}

// Tail: while one buffer set collects and plays, the block held in the other is
// transformed, multiplied and transformed back in small steps, finishing
// exactly when the collecting block is full (latency 2N).
template <int N>
void RoomPartitions<N>::tickStaged(const float* inL, const float* inR, float* outL, float* outR,
                                   int n)
{
    const int totalSteps = partitions + 2 * fftStages + 4;
    for (int done = 0; done < n;)
    {
        const int count = std::min(n - done, N - blockFill);
        const int set = bufferSelect ? 1 : 0;
        const float* playL = blockOutput[set][0].data() + blockFill;
        const float* playR = blockOutput[set][1].data() + blockFill;
        float* collectL = blockInput[set][0].data() + blockFill;
        float* collectR = blockInput[set][1].data() + blockFill;
        room_partitions::addInto(playL, outL + done, count);
        room_partitions::addInto(playR, outR + done, count);
        std::copy_n(inL + done, count, collectL);
        std::copy_n(inR + done, count, collectR);
        blockFill += count;
        done += count;
        if (workPending)
        {
            const int target = blockFill == N ? totalSteps : totalSteps * blockFill / N;
            while (step < target)
                runStep(step++);
        }
        if (blockFill == N)
            endStagedBlock();
    }
}

// Steps: load, forward stages, split and store, one step per partition (each
// multiplies an equal share of the bins by every partition), pack, inverse
// stages, finish.
template <int N> void RoomPartitions<N>::runStep(int workStep)
{
    const int worked = bufferSelect ? 0 : 1;
    const int forwardEnd = 1 + fftStages;
    const int productsStart = forwardEnd + 1;
    const int packStep = productsStart + partitions;
    const int inverseEnd = packStep + 1 + fftStages;
    if (workStep == 0)
        loadBlock(blockInput[worked]);
    else if (workStep < forwardEnd)
        forwardStage(workStep - 1);
    else if (workStep == forwardEnd)
        splitInto(inputSpectra[0][ringIndex], inputSpectra[1][ringIndex]);
    else if (workStep < packStep)
        accumulateSlice(workStep - productsStart);
    else if (workStep == packStep)
        packAccumulators();
    else if (workStep < inverseEnd)
        inverseStage(workStep - packStep - 1);
    else
        finishInto(blockOutput[worked]);
}

// One of `partitions` equal shares of the bins (in pairs of groups of four), through
// every partition whose input spectrum exists yet.
template <int N> void RoomPartitions<N>::accumulateSlice(int slice)
{
    constexpr int pairs = (spectrumGroups + 1) / 2;
    const int from = 2 * (pairs * slice / partitions);
    const int to = std::min(2 * (pairs * (slice + 1) / partitions), spectrumGroups);
    accumulatePartitions(0, std::min(validSpectra + 1, partitions), from, to, true);
}

template <int N> void RoomPartitions<N>::endStagedBlock()
{
    if (workPending)
    {
        validSpectra = std::min(validSpectra + 1, partitions);
        ringIndex = (ringIndex + 1) % partitions;
        pointProducts();
    }
    workPending = true;
    bufferSelect = !bufferSelect;
    blockFill = 0;
    step = 0;
}
