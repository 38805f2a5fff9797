#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace morvik
{

// Small stereo reverberator behind the Studio Room and Concert Hall: four input allpasses
// feeding an eight-line feedback delay network with a Householder mix, per-line damping and
// per-line gains derived from a reverberation time.
//
// Lines are never cleared on the audio thread: `age` counts samples since the last emptying,
// and a line or allpass reads as silent until `age` has covered its length, by which time
// every position it reads was written after the emptying.
class SpatialRoom
{
public:
    static constexpr int numLines = 8;
    static constexpr int numAllpasses = 4;
    static constexpr std::int32_t maxAge = 1000000;

    // Sizes every array for the longest kind at this rate and selects the Studio constants.
    // May allocate.
    void prepare(double sampleRate);

    // Empties the room: age, positions and damping states to 0. Array contents are kept.
    void reset();

    // Takes over the constants of a room kind (2 Concert Hall, anything else Studio Room) and
    // empties the room. Does nothing when the kind is already current.
    void setMode(int kind);

    // One stereo sample through the room; (0, 0) when never prepared.
    std::pair<float, float> tick(float left, float right);

    // `n` stereo samples through the room, as `tick` on each in turn; zeros when never prepared.
    void tickBlock(const float* left, const float* right, float* outLeft, float* outRight, int n);

    double sampleRate = 48000.0;
    std::int32_t mode = -1;
    std::int32_t age = 0;
    float damping = 0.0f;
    std::array<std::vector<float>, numLines> lines;
    std::array<std::vector<float>, numAllpasses> allpasses;
    std::array<std::int32_t, numLines> lineLength{};
    std::array<std::int32_t, numLines> lineIndex{};
    std::array<std::int32_t, numAllpasses> allpassLength{};
    std::array<std::int32_t, numAllpasses> allpassIndex{};
    std::array<float, numLines> lineGain{};
    std::array<float, numLines> dampState{};

private:
    // `age` from which no line or allpass reads as silent any more (the longest length).
    std::int32_t filledAge = 0;
    // The shortest line or allpass: a run of samples no longer than this reads only values
    // written before it started, so the run can be worked a stage at a time.
    std::int32_t shortestLength = 1;
};

} // namespace morvik
