/*
 * Scans each channel and stops at the first sample that is NaN, infinite or larger in magnitude
 * than wavMaxMagnitude.
 */
#include "WavSampleCheck.h"

#include <cmath>

namespace morvik
{

bool wavSamplesAreUsable(const float* const* channels, int numChannels, int64_t frames)
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        for (int64_t i = 0; i < frames; ++i)
        {
            const float x = channels[ch][i];
            // Written so that NaN fails too.
            if (!(std::fabs(x) <= wavMaxMagnitude))
                return false;
        }
    }
    return true;
}

} // namespace morvik
