#include "SpatialRoom.h"
#include "BlockAllpass.h"
#include "DelayEngineMath.h"
#include "Float4.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

namespace
{

using engine::advancedBy;
using engine::flushed;
using engine::forEachPiece;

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

// The block path: a run of samples no longer than the shortest line or allpass reads only
// values written before the run, so each allpass and the line network work the whole run as
// one stage, four samples at a time. The arithmetic is the per-sample step's, operation for
// operation, so the result does not depend on how samples are grouped.
constexpr int longestRun = 64;

void allpassRun(SpatialRoom& room, int j, const float* in, float* out, int n)
{
    const std::int32_t length = room.allpassLength[j];
    const std::int32_t index = room.allpassIndex[j];
    engine::allpassRun(room.allpasses[j].data(), length, index, in, out, n, allpassGain);
    room.allpassIndex[j] = advancedBy(index, n, length);
}

// Per line a row of the run's samples, padded with zeros to whole groups of four.
using LineRows = float[SpatialRoom::numLines][longestRun];

void readLineRows(SpatialRoom& room, LineRows& rows, int n, int padded)
{
    for (int k = 0; k < SpatialRoom::numLines; ++k)
    {
        float* row = rows[k];
        forEachPiece(room.lines[k].data(), room.lineLength[k], room.lineIndex[k], n,
                     [row](float* slot, int at, int count) { std::copy_n(slot, count, row + at); });
        std::fill(row + n, row + padded, 0.0f);
    }
}

void writeLineRows(SpatialRoom& room, const LineRows& rows, int n)
{
    for (int k = 0; k < SpatialRoom::numLines; ++k)
    {
        const float* row = rows[k];
        const std::int32_t length = room.lineLength[k];
        const std::int32_t index = room.lineIndex[k];
        forEachPiece(room.lines[k].data(), length, index, n,
                     [row](float* slot, int at, int count) { std::copy_n(row + at, count, slot); });
        room.lineIndex[k] = advancedBy(index, n, length);
    }
}

// The room's output, then each row turned into the damper's input: the line's own output
// plus the Householder term (minus a quarter of the sum of all lines).
void mixLineRows(LineRows& rows, float* outL, float* outR, int padded)
{
    const Float4 half = Float4::all(0.5f);
    const Float4 quarter = Float4::all(-0.25f);
    for (int i = 0; i < padded; i += 4)
    {
        Float4 o[SpatialRoom::numLines];
#pragma GCC unroll 8
        for (int k = 0; k < SpatialRoom::numLines; ++k)
            o[k] = Float4::load(rows[k] + i);
        const Float4 m = quarter * (o[0] + o[1] + o[2] + o[3] + o[4] + o[5] + o[6] + o[7]);
        (half * (o[0] + o[2]) - half * (o[4] + o[6])).store(outL + i);
        (half * (o[1] + o[3]) - half * (o[5] + o[7])).store(outR + i);
#pragma GCC unroll 8
        for (int k = 0; k < SpatialRoom::numLines; ++k)
            (m + o[k]).store(rows[k] + i);
    }
}

// The dampers run across the lines, four lines in a vector, one sample after the other; rows
// are turned into columns and back four samples at a time. `injected` holds per sample the
// diffused input as lines 0 to 3 (and again 4 to 7) take it.
struct Dampers
{
    Float4 stateLow, stateHigh; // lines 0 to 3, 4 to 7
    Float4 gainLow, gainHigh;
    Float4 damping;

    void step(Float4 inLow, Float4 inHigh, Float4 injected, Float4& writtenLow, Float4& writtenHigh)
    {
        stateLow = flushed(stateLow + (inLow - stateLow) * damping);
        stateHigh = flushed(stateHigh + (inHigh - stateHigh) * damping);
        writtenLow = flushed(stateLow * gainLow + injected);
        writtenHigh = flushed(stateHigh * gainHigh + injected);
    }
};

// Four samples (fewer only at the end of a run) from the rows at `i`.
template <int count>
void dampGroup(Dampers& dampers, LineRows& rows, int i, const float* aL, const float* aR)
{
    Float4 columns[2][4];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h)
    {
        columns[h][0] = Float4::load(rows[4 * h] + i);
        columns[h][1] = Float4::load(rows[4 * h + 1] + i);
        columns[h][2] = Float4::load(rows[4 * h + 2] + i);
        columns[h][3] = Float4::load(rows[4 * h + 3] + i);
        transpose(columns[h][0], columns[h][1], columns[h][2], columns[h][3]);
    }
    const Float4 left = Float4::load(aL + i);
    const Float4 right = Float4::load(aR + i);
    Float4 injected[4] = {Float4::all(0.5f) * left, Float4::all(0.5f) * right,
                          Float4::all(-0.5f) * left, Float4::all(-0.5f) * right};
    transpose(injected[0], injected[1], injected[2], injected[3]);

    Float4 written[2][4] = {};
#pragma GCC unroll 4
    for (int t = 0; t < count; ++t)
        dampers.step(columns[0][t], columns[1][t], injected[t], written[0][t], written[1][t]);
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h)
    {
        transpose(written[h][0], written[h][1], written[h][2], written[h][3]);
        written[h][0].store(rows[4 * h] + i);
        written[h][1].store(rows[4 * h + 1] + i);
        written[h][2].store(rows[4 * h + 2] + i);
        written[h][3].store(rows[4 * h + 3] + i);
    }
}

void dampLineRows(SpatialRoom& room, LineRows& rows, const float* aL, const float* aR, int n)
{
    Dampers dampers{Float4::load(room.dampState.data()), Float4::load(room.dampState.data() + 4),
                    Float4::load(room.lineGain.data()), Float4::load(room.lineGain.data() + 4),
                    Float4::all(room.damping)};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        dampGroup<4>(dampers, rows, i, aL, aR);
    switch (n - i)
    {
    case 1:
        dampGroup<1>(dampers, rows, i, aL, aR);
        break;
    case 2:
        dampGroup<2>(dampers, rows, i, aL, aR);
        break;
    case 3:
        dampGroup<3>(dampers, rows, i, aL, aR);
        break;
    default:
        break;
    }
    dampers.stateLow.store(room.dampState.data());
    dampers.stateHigh.store(room.dampState.data() + 4);
}

// One run of at most `longestRun` samples, no longer than the shortest line or allpass, in a
// room at least as old as its longest.
void runFilled(SpatialRoom& room, const float* left, const float* right, float* outLeft,
               float* outRight, int n)
{
    const int padded = (n + 3) & ~3;
    float aL[longestRun], aR[longestRun];
    allpassRun(room, 0, left, aL, n);
    allpassRun(room, 2, aL, aL, n);
    allpassRun(room, 1, right, aR, n);
    allpassRun(room, 3, aR, aR, n);
    std::fill(aL + n, aL + padded, 0.0f);
    std::fill(aR + n, aR + padded, 0.0f);

    LineRows rows;
    readLineRows(room, rows, n, padded);
    float outL[longestRun], outR[longestRun];
    mixLineRows(rows, outL, outR, padded);
    dampLineRows(room, rows, aL, aR, n);
    writeLineRows(room, rows, n);
    std::copy_n(outL, n, outLeft);
    std::copy_n(outR, n, outRight);
    room.age = std::min(room.age + n, SpatialRoom::maxAge);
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
    shortestLength = std::min(*std::min_element(lineLength.begin(), lineLength.end()),
                              *std::min_element(allpassLength.begin(), allpassLength.end()));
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
    for (int done = 0; done < n;)
    {
        if (age < filledAge) // while the room fills, sample by sample
        {
            const auto [l, r] = step<false>(*this, left[done], right[done]);
            outLeft[done] = l;
            outRight[done] = r;
            ++done;
            continue;
        }
        const int count = std::min({n - done, longestRun, shortestLength});
        runFilled(*this, left + done, right + done, outLeft + done, outRight + done, count);
        done += count;
    }
}

} // namespace morvik
