#pragma once

#include "BlockTiming.h"
#include "ParameterSpecs.h"
#include "Parameters.h"

namespace morvik
{

// The engine's record for one block from the clamped parameter values. The
// trigger flags are left false; the caller sets them from the trigger edges.
// When the host bypasses, the engine is told to cut the wet tail and pass the
// dry signal at unity gain.
Parameters blockParameters(const ParameterValues& values, const HostTempo& tempo,
                           bool hostBypassed);

} // namespace morvik
