#include "DelayEngine.h"

namespace morvik
{

void DelayEngine::resetSlices()
{
    players.fill(SlicePlayer{});
    events.fill(SliceEvent{});
    pendingEvents = 0;
    activePlayers = 0;
}

// Captured slices are laid over the wet pair here, before the width stage. No slice is
// launched until the repeat story fires events.
void DelayEngine::playSlices(Frame&) {}

} // namespace morvik
