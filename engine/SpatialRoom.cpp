#include "SpatialRoom.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

namespace
{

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

constexpr double pi = 3.14159265358979323846;

// Decaying states are stored as 0 before they could turn denormal.
float flushed(float v)
{
    return std::fabs(v) < 1e-25f ? 0.0f : v;
}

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

void advance(std::int32_t& index, std::int32_t length)
{
    if (++index >= length)
        index = 0;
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
    damping = static_cast<float>(1.0 - std::exp(-2.0 * pi * c.dampingHz / sampleRate));
}

std::pair<float, float> SpatialRoom::tick(float left, float right)
{
    if (lines[0].empty())
        return {0.0f, 0.0f};
    const float aL = passAllpass(2, passAllpass(0, left));
    const float aR = passAllpass(3, passAllpass(1, right));
    const std::array<float, numLines> o = readLines();
    feedLines(o, aL, aR);
    if (age < maxAge)
        ++age;
    return {0.5f * (o[0] + o[2]) - 0.5f * (o[4] + o[6]),
            0.5f * (o[1] + o[3]) - 0.5f * (o[5] + o[7])};
}

float SpatialRoom::passAllpass(int j, float v)
{
    std::vector<float>& line = allpasses[j];
    std::int32_t& index = allpassIndex[j];
    const float delayed = age < allpassLength[j] ? 0.0f : line[index];
    const float y = delayed - allpassGain * v;
    line[index] = flushed(v + allpassGain * y);
    advance(index, allpassLength[j]);
    return y;
}

std::array<float, SpatialRoom::numLines> SpatialRoom::readLines() const
{
    std::array<float, numLines> o{};
    for (int k = 0; k < numLines; ++k)
        o[k] = age < lineLength[k] ? 0.0f : lines[k][lineIndex[k]];
    return o;
}

// Householder feedback: every line gets its own output minus a quarter of the sum, through
// its damper and decay gain, plus its share of the diffused input.
void SpatialRoom::feedLines(const std::array<float, numLines>& o, float aL, float aR)
{
    const float m = -0.25f * (o[0] + o[1] + o[2] + o[3] + o[4] + o[5] + o[6] + o[7]);
    for (int k = 0; k < numLines; ++k)
    {
        dampState[k] = flushed(dampState[k] + (m + o[k] - dampState[k]) * damping);
        const float injection = injectionGain[k] * (k % 2 == 0 ? aL : aR);
        lines[k][lineIndex[k]] = flushed(dampState[k] * lineGain[k] + injection);
        advance(lineIndex[k], lineLength[k]);
    }
}

} // namespace morvik
