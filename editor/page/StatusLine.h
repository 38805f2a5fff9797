#pragma once

#include "BlockTiming.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{

// What the status line tells, read from the processor in one refresh pass.
struct StatusInputs
{
    bool sidechainMissing = false;
    bool timeLimited = false;
    bool bypassOn = false;
    float bypassTail = 0.0f; // raw `bypass_tail`
    bool holding = false;
    bool throwOpen = false;
    bool throwOnly = false;
    double bpm = 120.0;
    bool tempoFallback = true;
    double wantedMs = 0.0;
    bool hostIdle = true;
    double delayMs = 0.0; // the engine's current delay
};

struct StatusLine
{
    juce::String text;
    bool warning = false;
};

// The delay the controls ask for, in ms, at most the 16-second history: the note at
// the host tempo with SYNC on (the division rounded half away from zero), else TIME / Free.
inline double wantedDelayMs(float sync, float timeDivision, float timeFreeMs, double bpm,
                            double beatsPerBar)
{
    const float syncValue = std::isfinite(sync) ? std::clamp(sync, 0.0f, 1.0f) : 1.0f;
    double seconds = 0.0;
    if (syncValue > 0.5f)
    {
        const float division =
            std::isfinite(timeDivision) ? std::clamp(timeDivision, 0.0f, 19.0f) : 10.0f;
        seconds = morvik::noteLengthBeats(std::round(division), beatsPerBar) * 60.0 / bpm;
    }
    else
    {
        const float freeMs =
            std::isfinite(timeFreeMs) ? std::clamp(timeFreeMs, 1.0f, 4000.0f) : 328.47f;
        seconds = static_cast<double>(freeMs) * 0.001;
    }
    return std::min(seconds, 16.0) * 1000.0;
}

inline juce::String statusMode(const StatusInputs& in)
{
    if (in.bypassOn)
        return in.bypassTail < 0.5f ? "BYPASS / SPILL" : "BYPASS / CUT";
    if (in.holding)
        return "HOLD";
    if (in.throwOpen)
        return "THROW CAPTURE";
    if (in.throwOnly)
        return "THROW ONLY / READY";
    return "RUN";
}

// The status line; the first rule that applies wins.
inline StatusLine composeStatus(const StatusInputs& in)
{
    if (in.sidechainMissing)
        return {"SIDECHAIN MISSING  |  Connect a host sidechain or choose INPUT.", true};
    if (in.timeLimited)
        return {"TIME LIMITED  |  Requested interval exceeds the 16-second history.", true};
    juce::String line = statusMode(in) + "  |  " + juce::String(in.bpm, 2) + " BPM" +
                        (in.tempoFallback ? " / FALLBACK" : " / HOST") + "  |  " +
                        juce::String(in.wantedMs, 2) + " ms";
    if (in.hostIdle)
        line << "  |  HOST IDLE";
    else if (std::abs(in.delayMs - in.wantedMs) > 1.0)
        line << "  |  TRANSITION " << juce::String(in.delayMs, 1) << " ms";
    return {line, false};
}

} // namespace
