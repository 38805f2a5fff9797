/*
 * Reports no position when hasPosition is false, and otherwise a playing position with whichever
 * of tempo and meter are set.
 */
#include "FixedPlayHead.h"

namespace morvik::host
{

juce::Optional<juce::AudioPlayHead::PositionInfo> FixedPlayHead::getPosition() const
{
    if (!hasPosition)
        return {};
    PositionInfo info;
    if (bpm)
        info.setBpm(*bpm);
    if (meter)
        info.setTimeSignature(*meter);
    info.setIsPlaying(true);
    return info;
}

} // namespace morvik::host
