/*
 * Runs the room convolution either at the host rate or, with a factor of 2, 4 or 8, as decimate,
 * convolve and interpolate over sub-blocks of at most 64 samples. The constructor clamps the
 * factor and designs the converter. It then splits the impulse into a head of 256-sample
 * partitions for the first 3840 samples and, if the impulse is longer, a tail of 2048-sample
 * partitions for the rest. Decimation and interpolation share one phase counter.
 */
#include "RoomImpulse.h"

#include <algorithm>

namespace
{

int supportedFactor(int factor)
{
    // Any other value, such as 0 or 3, falls back to 1, which means no rate conversion.
    return factor == 2 || factor == 4 || factor == 8 ? factor : 1;
}

} // namespace

// A negative length counts as 0 for lengthMs; for example, 4800 samples at 48000 Hz give 100 ms.
RoomImpulse::RoomImpulse(const float* left, const float* right, int length, int factorIn,
                         int channelsIn, double processingRate)
    : factor(supportedFactor(factorIn)),
      lengthMs(static_cast<float>(std::max(length, 0) * 1000.0 / processingRate)),
      channels(channelsIn)
{
    designConverter();
    // The head takes at most headLength samples; the tail exists only for longer impulses and
    // starts at offset headLength.
    head = std::make_unique<RoomPartitions<256>>(left, right, 0, std::min(length, headLength));
    if (length > headLength)
        tail = std::make_unique<RoomPartitions<2048>>(left, right, headLength, length - headLength);
}

RoomImpulse::~RoomImpulse() = default;

std::pair<float, float> RoomImpulse::tick(float left, float right)
{
    float outL = 0.0f;
    float outR = 0.0f;
    tickBlock(&left, &right, &outL, &outR, 1);
    return {outL, outR};
}

void RoomImpulse::tickBlock(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    if (n < 1)
        return;
    if (factor == 1)
    {
        convolve(inL, inR, outL, outR, n);
        return;
    }
    // Sub-blocks keep the stack arrays in tickConverted within subBlock samples; for example, n =
    // 150 runs as 64, 64 and 22.
    for (int done = 0; done < n; done += subBlock)
    {
        const int count = std::min(subBlock, n - done);
        tickConverted(inL + done, inR + done, outL + done, outR + done, count);
    }
}

void RoomImpulse::clear()
{
    head->clear();
    if (tail)
        tail->clear();
    // Phase returns to 0 so that the next sample both enters the decimator and takes a convolved
    // sample.
    phase = 0;
    decimatorIndex = 0;
    interpolatorIndex = 0;
    for (auto& ring : decimatorHistory)
        ring.fill(0.0f);
    for (auto& ring : interpolatorHistory)
        ring.fill(0.0f);
}

// The head writes, the tail (aligned to the head's latency) adds.
void RoomImpulse::convolve(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    head->tickBlock(inL, inR, outL, outR, n);
    if (tail)
        tail->tickBlock(inL, inR, outL, outR, n);
}

// One sub-block at the reduced rate: decimator and interpolator walk the same
// phases, so the sub-block consumes exactly the samples it produced.
void RoomImpulse::tickConverted(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    std::array<float, subBlock> downL;
    std::array<float, subBlock> downR;
    std::array<float, subBlock> convolvedL;
    std::array<float, subBlock> convolvedR;
    const int startPhase = phase;
    const int produced = decimate(inL, inR, downL.data(), downR.data(), n);
    // A sub-block shorter than the factor may meet no phase 0 and produce nothing. The convolved
    // arrays then stay unset, but interpolate reads them only at phase 0, which does not occur in
    // that sub-block.
    if (produced > 0)
        convolve(downL.data(), downR.data(), convolvedL.data(), convolvedR.data(), produced);
    phase = startPhase;
    interpolate(convolvedL.data(), convolvedR.data(), outL, outR, n);
}
