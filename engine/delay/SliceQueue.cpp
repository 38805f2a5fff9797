#include "SliceQueue.h"

namespace morvik
{

void queueSlice(std::span<SliceEvent> events, std::int32_t& pending, std::int32_t& dropped,
                const SliceEvent& slice)
{
    for (SliceEvent& slot : events)
        if (!slot.active)
        {
            slot = slice;
            ++pending;
            return;
        }

    ++dropped;
    if (slice.action == actionGhost)
        return;
    // A GHOST is only an echo of the repeat; the rhythmic slices matter more.
    for (SliceEvent& slot : events)
        if (slot.action == actionGhost)
        {
            slot = slice;
            return;
        }
}

} // namespace morvik
