#pragma once

#include "ParameterSpecs.h"

namespace morvik
{

// The host's tempo and meter as one block uses them.
struct HostTempo
{
    double bpm = 120.0;
    double beatsPerBar = 4.0; // quarter notes per bar
    bool fallback = true;     // no usable host tempo: 120 BPM stands in
};

// Length in beats of a `time_division` value: 18 is one bar, 19 two bars.
double noteLengthBeats(float timeDivision, double beatsPerBar);

// The repeat interval: a note length at the host tempo with SYNC on, else TIME / Free.
double repeatSeconds(const ParameterValues& values, const HostTempo& tempo);

// The THROW capture window at the host tempo, at most 16 s.
double throwWindowSeconds(float throwWindow, double bpm);

} // namespace morvik
