#pragma once

#include "DelayEngineSlice.h"

#include <cstdint>
#include <span>

namespace morvik
{

// Puts a launched slice into the first free slot. With every slot taken the loss is counted
// once: a GHOST is lost; a STUTTER or REVERSE takes the place of the first waiting GHOST, or
// is lost when no GHOST waits.
void queueSlice(std::span<SliceEvent> events, std::int32_t& pending, std::int32_t& dropped,
                const SliceEvent& slice);

} // namespace morvik
