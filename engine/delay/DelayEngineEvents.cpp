#include "DelayEngine.h"
#include "SliceQueue.h"

#include <algorithm>

namespace morvik
{

// One repeat event per interval walks the stages cyclically. The grid advances from the
// previous event time, not from now, so it never drifts.
void DelayEngine::fireRepeatEvent()
{
    const auto count = static_cast<std::uint32_t>(block.stageCount);
    const auto stage = static_cast<int>(eventCounter % count);
    report.lastEventSample = samplesWritten;
    report.stageIndex = stage;

    const int action = sliceActionOf(stage);
    if (action != actionReply)
        launchSlice(stage, action);

    const double shift = swingShift();
    ++eventCounter;
    nextEventTime += std::max(appliedDelay + shift, 1.0);
}

// The slice an event of this stage launches after the behaviour rules, or REPLY for none.
// The substitutions follow the parity of the stage number.
int DelayEngine::sliceActionOf(int stage) const
{
    const Stage& st = block.plan->stages[static_cast<std::size_t>(stage)];
    if (!(evolveRamp.current > 1e-4) || st.outputMuted)
        return actionReply;
    const bool odd = stage % 2 != 0;
    int action = st.action;
    if (block.behavior == behaviorGroove && action == actionReply)
        action = odd ? actionGhost : actionReply;
    if (block.behavior == behaviorFracture && action == actionReply && !block.hasNonReplyAction)
        action = odd ? actionReverse : actionStutter;
    const bool slices = action == actionGhost || action == actionStutter || action == actionReverse;
    return slices ? action : actionReply;
}

// A GHOST answers half an interval after the repeat; STUTTER and REVERSE start with it. The
// slice is taken around the audio the repeat plays now.
void DelayEngine::launchSlice(int stage, int action)
{
    const Stage& st = block.plan->stages[static_cast<std::size_t>(stage)];
    const double shift = action == actionGhost ? 0.5 : 0.0;
    // Limited so that an unsanitised offset cannot overflow the clock; a sanitised one stays
    // below 1.5 intervals.
    const double lead =
        std::min(std::max(0.0, (static_cast<double>(st.offset) + shift) * appliedDelay),
                 2.0 * block.maxDelay);

    SliceEvent slice;
    slice.active = true;
    slice.startSample = samplesWritten + static_cast<std::uint64_t>(lead);
    slice.action = action;
    slice.gain = st.intensity * 0.6f;
    slice.lengthMs = st.lengthMs;
    slice.sourceTime = static_cast<double>(samplesWritten) - appliedDelay;
    slice.stage = stage;
    queueSlice(events, pendingEvents, report.droppedSlices, slice);
    eventScanFrom = 0;
}

// GROOVE lengthens and shortens alternate intervals; the parity is the event's, not the
// stage's.
double DelayEngine::swingShift() const
{
    if (block.behavior != behaviorGroove)
        return 0.0;
    const double shift = static_cast<double>(block.swing) * appliedDelay *
                         static_cast<double>(evolveRamp.current) * 0.25;
    return eventCounter % 2 != 0 ? -shift : shift;
}

} // namespace morvik
