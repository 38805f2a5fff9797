/*
 * Turns decoded file channels into a ShapedImpulse. It picks the factor, sizes both buffers to the
 * resampled length, resamples into them, then normalises. A result too quiet to normalise yields
 * nullopt instead of an impulse.
 */
#include "ImpulseShaper.h"

#include "ImpulseNormaliser.h"
#include "ImpulseProcessingRate.h"
#include "ImpulseResampler.h"

namespace morvik
{

std::optional<ShapedImpulse> shapeImpulse(const float* const* channels, int numChannels,
                                          int64_t frames, double fileRate, double hostRate)
{
    ShapedImpulse shaped;
    shaped.factor = impulseProcessingFactor(fileRate, hostRate);
    shaped.processingRate = hostRate / shaped.factor;
    const int64_t length = impulseProcessingLength(frames, fileRate, shaped.processingRate);
    shaped.left.assign(static_cast<size_t>(length), 0.0f);
    shaped.right.assign(static_cast<size_t>(length), 0.0f);

    // A mono file feeds channel 0 to both sides; numChannels must be at least 1.
    const float* const input[2] = {channels[0], channels[numChannels > 1 ? 1 : 0]};
    float* const output[2] = {shaped.left.data(), shaped.right.data()};
    resampleImpulse(input, frames, fileRate, shaped.processingRate, output, length);
    // Normalising after resampling sets unit energy at the processing rate that the convolution
    // actually uses.
    if (!normaliseImpulse(output[0], output[1], length))
        return std::nullopt;
    return shaped;
}

} // namespace morvik
