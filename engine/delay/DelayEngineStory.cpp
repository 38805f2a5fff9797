#include "DelayEngine.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

// A new behaviour reads the stages differently, so the slices queued under the old one are
// dropped; slices already playing finish.
void DelayEngine::applyBehaviourChange(int behavior)
{
    if (behavior == lastBehavior)
        return;
    for (SliceEvent& event : events)
        event.active = false;
    pendingEvents = 0;
    lastBehavior = behavior;
}

// The first audible input that may enter the loop starts the event clock; from then on it
// runs until the wet sound is forgotten, whether or not input continues.
void DelayEngine::startStory(const Frame& fr)
{
    const Parameters& p = *block.parameters;
    const bool captureClosed = block.plan->throwOnly && samplesWritten >= throwEnd;
    const double loudest = std::max(std::fabs(fr.inL), std::fabs(fr.inR));
    if (!(loudest > 1e-6) || captureClosed || p.hold || p.bypass)
        return;
    eventCounter = 0;
    storyRunning = true;
    nextEventTime = static_cast<double>(samplesWritten) + appliedDelay;
}

} // namespace morvik
