#pragma once

namespace morvik
{

// What the reported tail length depends on.
struct TailInputs
{
    bool bypassCut = false; // internal bypass with the CUT tail
    bool hold = false;
    double delaySeconds = 0.375;
    float feedback = 0.35f;
    int room = 0;
    int algorithm = 0;
    float impulseLengthMs = 0.0f;
};

// Seconds until the echoes have died away below -100 dB, plus the room's and
// the engine's own decay; 3600 s stands for "until HOLD is released".
double tailLengthSeconds(const TailInputs& inputs);

} // namespace morvik
