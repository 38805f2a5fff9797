/*
 * Reads channel 0 or 1 at position x; others give silence.
 */
#include "DelayEngineHeads.h"

namespace morvik
{

float DelayEngine::read(int channel, double x) const
{
    if (channel != 0 && channel != 1)
        return 0.0f;
    return valueAt(locate(x), channel);
}

} // namespace morvik
