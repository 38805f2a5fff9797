/*
 * Copies one block's clamped parameter values into the engine's record. Switch values become
 * booleans at the 0.5 threshold, the behaviour choice becomes a rounded integer, and timing values
 * become seconds through the tempo helpers.
 */
#include "BlockParameters.h"

#include <cmath>

namespace morvik
{

Parameters blockParameters(const ParameterValues& values, const HostTempo& tempo, bool hostBypassed)
{
    Parameters p;
    p.fracture = values[paramFractureAmount];
    p.evolve = values[paramEvolve];
    p.feedback = values[paramFeedback];
    p.tone = values[paramTone];
    p.space = values[paramSpace];
    p.mix = hostBypassed ? 0.0f : values[paramMix];
    p.duck = values[paramDuckAmount];
    p.swing = values[paramSwing];
    p.lowMonoHz = values[paramStereoLowMonoHz];
    p.inputTrimDb = values[paramInputTrimDb];
    p.outputTrimDb = hostBypassed ? 0.0f : values[paramOutputTrimDb];
    p.delaySeconds = repeatSeconds(values, tempo);
    p.throwWindowSeconds = throwWindowSeconds(values[paramThrowWindow], tempo.bpm);
    p.hold = values[paramHold] > 0.5f;
    p.safe = values[paramSafe] > 0.5f;
    p.bypass = values[paramInternalBypass] > 0.5f || hostBypassed;
    // The tail spills only while the bypass-tail value is below 0.5 and the host is not bypassing.
    p.spill = values[paramBypassTail] < 0.5f && !hostBypassed;
    p.throwFired = false;
    p.panicFired = false;
    p.behavior = static_cast<std::int32_t>(std::lround(values[paramBehavior]));
    return p;
}

} // namespace morvik
