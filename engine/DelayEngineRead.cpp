/*
 * Reads channel's sample at position x by locating x first.
 */
#include "DelayEngineHeads.h"

namespace morvik
{

float DelayEngine::read(int channel, double x) const
{
    return valueAt(locate(x), channel);
}

} // namespace morvik
