#pragma once

#include "RoomPartitions.h"
#include "WetImpulse.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

namespace juce
{
class MemoryBlock;
}

// The imported impulse response of the convolution room. Long impulses at high
// host rates run at host rate / factor: a linear-phase decimator feeds the head
// and tail convolvers and a polyphase interpolator returns to the host rate.
// Output is the convolution delayed by 256 host samples at factor 1 and by
// (256 + 32) x factor host samples otherwise.
class RoomImpulse : public morvik::WetImpulse
{
public:
    static constexpr int headLength = 3840; // impulse samples the head convolves
    static constexpr int maxFactor = 8;
    static constexpr int maxTaps = 32 * maxFactor + 1;
    static constexpr int subBlock = 64;

    // Validates a WAV file and builds the impulse for the host rate; null when
    // the file is rejected. Never call it on the audio thread.
    static std::unique_ptr<RoomImpulse> decode(const juce::MemoryBlock& bytes,
                                               double hostSampleRate);

    // Builds a ready impulse from the normalised two-channel impulse of `length`
    // samples (at least 1) at the processing rate hostRate / factor. `factor` is
    // 1, 2, 4 or 8; `channels` is the WAV file's channel count. Designs the
    // converter and transforms the partitions: allocates, never on the audio thread.
    RoomImpulse(const float* left, const float* right, int length, int factor, int channels,
                double processingRate);
    ~RoomImpulse() override;

    std::pair<float, float> tick(float left, float right) override;
    void tickBlock(const float* inL, const float* inR, float* outL, float* outR, int n) override;
    void clear() override;

    int processingFactor() const { return factor; }
    bool hasTail() const { return tail != nullptr; }

private:
    // Fills the converter filters from `factor`.
    void designConverter();
    void tickConverted(const float* inL, const float* inR, float* outL, float* outR, int n);
    int decimate(const float* inL, const float* inR, float* downL, float* downR, int n);
    void convolve(const float* inL, const float* inR, float* outL, float* outR, int n);
    void interpolate(const float* convolvedL, const float* convolvedR, float* outL, float* outR,
                     int n);

    std::unique_ptr<RoomPartitions<256>> head;
    std::unique_ptr<RoomPartitions<2048>> tail;
    std::int32_t factor = 1;
    std::int32_t phase = 0;
    std::int32_t decimatorIndex = 0;
    std::int32_t interpolatorIndex = 0;
    std::int32_t taps = 1;
    // Four products at a time run up to three past `taps`; those stay 0.
    std::array<float, maxTaps + 3> decimatorTaps{};
    std::array<std::array<float, 36>, maxFactor> interpolatorTaps{};
    std::array<std::int32_t, maxFactor> phaseTaps{};
    std::array<std::array<float, 2 * (maxTaps + 2)>, 2> decimatorHistory{};
    std::array<std::array<float, 2 * 33 + 4>, 2> interpolatorHistory{};

public:
    const float lengthMs;        // duration of the resampled impulse
    const std::int32_t channels; // channel count of the imported WAV (1 or 2)
};
