#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Uniformly partitioned FFT convolution of a stereo signal with a stereo
// impulse, at a fixed block size N. Both channels share one complex transform
// (left real, right imaginary). The head size (N = 256) works each block at its
// end; the tail size (N = 2048) spreads a block's work over the next block so no
// single callback carries a whole transform pair. Latency is N for the head and
// 2N for the tail. Construction allocates; tickBlock and clear never do.
template <int N> class RoomPartitions
{
public:
    static constexpr int blockSize = N;
    static constexpr int fftSize = 2 * N;
    static constexpr int fftStages = []
    {
        int stages = 0;
        for (int size = 1; size < fftSize; size *= 2)
            ++stages;
        return stages;
    }();
    // Blocks this long are worked in steps spread over the following block.
    static constexpr bool staged = N >= 1024;
    static constexpr int latency = staged ? 2 * N : N;
    static constexpr int spectrumSize = N + 4; // bins 0..N, then three zeros
    static constexpr int spectrumGroups = spectrumSize / 4;

    // Aligned so that whole vectors of four bins are read straight into the arithmetic.
    struct Spectrum
    {
        alignas(16) std::array<float, spectrumSize> re{};
        alignas(16) std::array<float, spectrumSize> im{};
    };

    // Transforms `length` samples of each channel starting at `offset`.
    RoomPartitions(const float* left, const float* right, int offset, int length);

    // Head size writes n output samples per channel, tail size adds to them.
    // n below 1 does nothing; outputs must not overlap the inputs.
    void tickBlock(const float* inL, const float* inR, float* outL, float* outR, int n);
    // Forgets the signal, keeps the impulse.
    void clear();

    int partitionCount() const { return partitions; }

private:
    using Block = std::array<float, N>;
    using StereoBlock = std::array<Block, 2>;

    // Transform pieces (RoomPartitionsTransform.h).
    void buildTables();
    void loadBlock(const StereoBlock& block);
    void forwardStage(int stage);
    void inverseStage(int stage);
    void runStage(int stage, const float* cosTable, const float* sinTable, float quarterTurn);
    void runFirstStages(float quarterTurn);
    void runStagePairAt(int stage, const float* cosTable, const float* sinTable);
    template <int m> void runStagePair(const float* cosTable, const float* sinTable);
    void runLastStage(int stage, const float* cosTable, const float* sinTable);
    void splitInto(Spectrum& left, Spectrum& right) const;
    void packAccumulators();
    void finishInto(StereoBlock& output);
    void transformForward(const StereoBlock& block, Spectrum& left, Spectrum& right);
    void accumulatePartitions(int first, int count, int fromGroup, int toGroup, bool fromZero);
    template <int groups>
    void accumulateChunk(int channel, int first, int count, int group, bool fromZero);
    void pointProducts();
    void zeroAccumulators();
    int ringSlot(int blocksAgo) const;

    // Schedules (RoomPartitionsSchedule.h).
    void tickImmediate(const float* inL, const float* inR, float* outL, float* outR, int n);
    void tickStaged(const float* inL, const float* inR, float* outL, float* outR, int n);
    void spreadOlderPartitions();
    void finishImmediateBlock();
    void runStep(int workStep);
    void accumulateSlice(int slice);
    void endStagedBlock();

    alignas(16) std::array<float, fftSize> forwardCos{};
    alignas(16) std::array<float, fftSize> forwardSin{};
    alignas(16) std::array<float, fftSize> inverseCos{};
    alignas(16) std::array<float, fftSize> inverseSin{};
    alignas(16) std::array<float, fftSize> fftReal{};
    alignas(16) std::array<float, fftSize> fftImag{};
    std::array<std::int32_t, fftSize> bitReverse{};
    std::array<std::vector<Spectrum>, 2> impulseSpectra;
    std::array<std::vector<Spectrum>, 2> inputSpectra;
    std::array<Spectrum, 2> accumulator{};
    // [channel][partition]: the input spectrum the partition multiplies (from the ring) and
    // the partition's impulse spectrum; renewed whenever the ring moves.
    std::array<std::vector<std::array<const Spectrum*, 2>>, 2> productPairs;
    alignas(16) std::array<StereoBlock, 2> blockInput{};  // [buffer set][channel]
    alignas(16) std::array<StereoBlock, 2> blockOutput{}; // [buffer set][channel]
    alignas(16) StereoBlock overlap{};
    std::int32_t blockFill = 0;
    std::int32_t ringIndex = 0;
    std::int32_t validSpectra = 0;
    std::int32_t groupsDone = 0; // head: groups of bins the older partitions have added
    std::int32_t partitions = 1;
    std::int32_t step = 0;
    bool bufferSelect = false;
    bool workPending = false;
};

extern template class RoomPartitions<256>;
extern template class RoomPartitions<2048>;
