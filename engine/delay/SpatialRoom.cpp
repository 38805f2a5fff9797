#include "SpatialRoom.h"
#include "DelayEngineMath.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

namespace
{

using engine::flushed;

struct RoomConstants
{
    double rt60;
    double size;
    double dampingHz;
};

constexpr RoomConstants studioRoom{0.85, 0.61, 6200.0};
constexpr RoomConstants concertHall{2.6, 1.0, 3800.0};

constexpr std::array<double, SpatialRoom::numLines> lineSeconds{0.0239, 0.0301, 0.0379, 0.0437,
                                                                0.0521, 0.0607, 0.0719, 0.0871};
constexpr std::array<double, SpatialRoom::numAllpasses> allpassSeconds{0.0037, 0.006, 0.0083,
                                                                       0.0106};

// Room for the longest (Concert Hall) line and allpass at any rate, plus one.
constexpr double lineCapacitySeconds = 0.089;
constexpr double allpassCapacitySeconds = 0.012;

constexpr float allpassGain = 0.58f;

// Lines 0, 1, 4, 5 take the diffused input in phase, lines 2, 3, 6, 7 inverted; even lines
// take the left side, odd lines the right.
constexpr std::array<float, SpatialRoom::numLines> injectionGain{0.5f, 0.5f, -0.5f, -0.5f,
                                                                 0.5f, 0.5f, -0.5f, -0.5f};

const RoomConstants& constantsFor(int kind)
{
    return kind == 2 ? concertHall : studioRoom;
}

std::int32_t lengthInSamples(double sampleRate, double seconds, double size)
{
    return std::max(1, static_cast<int>(sampleRate * seconds * size));
}

// Gain that makes a line of this length lose 60 dB over the reverberation time.
float gainFor(std::int32_t length, double rt60, double sampleRate)
{
    return static_cast<float>(std::pow(0.001, length / (rt60 * sampleRate)));
}

std::int32_t advanced(std::int32_t index, std::int32_t length)
{
    const std::int32_t next = index + 1;
    return next < length ? next : 0;
}

template <bool filled> float passAllpass(SpatialRoom& room, int j, float v)
{
    float* const line = room.allpasses[j].data();
    const std::int32_t index = room.allpassIndex[j];
    const float delayed = !filled && room.age < room.allpassLength[j] ? 0.0f : line[index];
    const float y = delayed - allpassGain * v;
    line[index] = flushed(v + allpassGain * y);
    room.allpassIndex[j] = advanced(index, room.allpassLength[j]);
    return y;
}

template <bool filled> void readLines(const SpatialRoom& room, float (&o)[SpatialRoom::numLines])
{
    for (int k = 0; k < SpatialRoom::numLines; ++k)
        o[k] = !filled && room.age < room.lineLength[k] ? 0.0f
                                                        : room.lines[k].data()[room.lineIndex[k]];
}

// Householder feedback: every line gets its own output minus a quarter of the sum, through
// its damper and decay gain, plus its share of the diffused input. The arithmetic has a loop
// of its own over local arrays, so that the compiler can run it on several lines at once.
void feedLines(SpatialRoom& room, const float (&o)[SpatialRoom::numLines], float aL, float aR)
{
    constexpr int n = SpatialRoom::numLines;
    const float m = -0.25f * (o[0] + o[1] + o[2] + o[3] + o[4] + o[5] + o[6] + o[7]);
    const float damping = room.damping;
    const float side[n] = {aL, aR, aL, aR, aL, aR, aL, aR};
    std::array<float, n> state = room.dampState;
    const std::array<float, n> gain = room.lineGain;
    float written[n];
    for (int k = 0; k < n; ++k)
    {
        state[k] = flushed(state[k] + (m + o[k] - state[k]) * damping);
        written[k] = flushed(state[k] * gain[k] + injectionGain[k] * side[k]);
    }
    room.dampState = state;
    for (int k = 0; k < n; ++k)
        room.lines[k].data()[room.lineIndex[k]] = written[k];
    for (int k = 0; k < n; ++k)
        room.lineIndex[k] = advanced(room.lineIndex[k], room.lineLength[k]);
}

// `filled`: the room is at least as old as its longest line or allpass, so every read comes
// from the array and the age checks can be left out.
template <bool filled> std::pair<float, float> step(SpatialRoom& room, float left, float right)
{
    const float aL = passAllpass<filled>(room, 2, passAllpass<filled>(room, 0, left));
    const float aR = passAllpass<filled>(room, 3, passAllpass<filled>(room, 1, right));
    float o[SpatialRoom::numLines];
    readLines<filled>(room, o);
    feedLines(room, o, aL, aR);
    if (room.age < SpatialRoom::maxAge)
        ++room.age;
    return {0.5f * (o[0] + o[2]) - 0.5f * (o[4] + o[6]),
            0.5f * (o[1] + o[3]) - 0.5f * (o[5] + o[7])};
}

} // namespace

void SpatialRoom::prepare(double fs)
{
    sampleRate = fs;
    const auto lineSize = static_cast<std::size_t>(std::ceil(lineCapacitySeconds * fs)) + 1;
    const auto allpassSize = static_cast<std::size_t>(std::ceil(allpassCapacitySeconds * fs)) + 1;
    for (auto& line : lines)
        line.assign(lineSize, 0.0f);
    for (auto& allpass : allpasses)
        allpass.assign(allpassSize, 0.0f);
    mode = -1;
    setMode(0);
}

void SpatialRoom::reset()
{
    age = 0;
    lineIndex.fill(0);
    allpassIndex.fill(0);
    dampState.fill(0.0f);
}

void SpatialRoom::setMode(int kind)
{
    if (kind == mode)
        return;
    mode = kind;
    reset();
    const RoomConstants& c = constantsFor(kind);
    for (int k = 0; k < numLines; ++k)
    {
        lineLength[k] = lengthInSamples(sampleRate, lineSeconds[k], c.size);
        lineGain[k] = gainFor(lineLength[k], c.rt60, sampleRate);
    }
    for (int j = 0; j < numAllpasses; ++j)
        allpassLength[j] = lengthInSamples(sampleRate, allpassSeconds[j], c.size);
    filledAge = std::max(*std::max_element(lineLength.begin(), lineLength.end()),
                         *std::max_element(allpassLength.begin(), allpassLength.end()));
    damping = engine::onePoleCoefficient(c.dampingHz, sampleRate);
}

std::pair<float, float> SpatialRoom::tick(float left, float right)
{
    if (lines[0].empty())
        return {0.0f, 0.0f};
    return age >= filledAge ? step<true>(*this, left, right) : step<false>(*this, left, right);
}

void SpatialRoom::tickBlock(const float* left, const float* right, float* outLeft, float* outRight,
                            int n)
{
    if (lines[0].empty())
    {
        std::fill_n(outLeft, n, 0.0f);
        std::fill_n(outRight, n, 0.0f);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const auto [l, r] = age >= filledAge ? step<true>(*this, left[i], right[i])
                                             : step<false>(*this, left[i], right[i]);
        outLeft[i] = l;
        outRight[i] = r;
    }
}

} // namespace morvik
