/*
 * Tests SpatialRoom, a stereo reverb in which each input channel runs through two allpasses and
 * feeds eight damped delay lines that a Householder matrix mixes back. prepare sets the rate and
 * kind 0, setMode changes the kind, and tick or tickBlock process samples. The tests read the
 * room's public arrays and counters directly. Expected constants come from the per-kind columns
 * below, and output is checked against a double-precision ReferenceRoom. Further tests cover decay
 * time, how reset, setMode and prepare empty the state, the age cap, flushing of tiny values and
 * block processing.
 */
#include "SpatialRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace
{

using morvik::SpatialRoom;

constexpr double pi = 3.14159265358979323846;
// Nominal delay times in seconds; samples() scales each one by the kind's size and by the rate.
constexpr double lineSeconds[8] = {0.0239, 0.0301, 0.0379, 0.0437, 0.0521, 0.0607, 0.0719, 0.0871};
constexpr double allpassSeconds[4] = {0.0037, 0.006, 0.0083, 0.0106};
// The coefficient each input allpass uses on both its feedback and its feedforward path.
constexpr double allpassGain = 0.58;

// Per-kind reverberation time in seconds, delay length scale, and damper corner frequency in
// hertz.
struct Column
{
    double rt60;
    double size;
    double dampingHz;
};

constexpr Column studio{0.85, 0.61, 6200.0};
constexpr Column hall{2.6, 1.0, 3800.0};

// Kind 2 is the hall. Every other kind, including 0, 1, 3 and the out-of-range −7 tested below,
// uses the studio column.
Column columnFor(int kind)
{
    return kind == 2 ? hall : studio;
}

int samples(double fs, double seconds, double size)
{
    return std::max(1, static_cast<int>(fs * seconds * size));
}

SpatialRoom preparedRoom(double fs, int kind)
{
    SpatialRoom room;
    room.prepare(fs);
    room.setMode(kind);
    return room;
}

struct Stereo
{
    std::vector<float> left, right;
};

Stereo run(SpatialRoom& room, const Stereo& input)
{
    Stereo out;
    for (std::size_t i = 0; i < input.left.size(); ++i)
    {
        const auto [l, r] = room.tick(input.left[i], input.right[i]);
        out.left.push_back(l);
        out.right.push_back(r);
    }
    return out;
}

Stereo impulse(std::size_t n, float left = 1.0f, float right = 1.0f)
{
    Stereo s{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    s.left[0] = left;
    s.right[0] = right;
    return s;
}

Stereo noise(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    Stereo s;
    for (std::size_t i = 0; i < n; ++i)
    {
        s.left.push_back(dist(rng));
        s.right.push_back(dist(rng));
    }
    return s;
}

// Returns the index of the first non-zero sample, or −1 for an all-zero vector.
int firstNonZero(const std::vector<float>& v)
{
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0.0f)
            return static_cast<int>(i);
    return -1;
}

// Impulse response of two allpasses in series, as the room's input diffusion defines them.
std::vector<double> allpassPairResponse(int first, int second, int n)
{
    std::vector<double> out(n), line1(first, 0.0), line2(second, 0.0);
    for (int i = 0; i < n; ++i)
    {
        // Each allpass outputs its stored value minus 0.58 times its input, then stores the input
        // plus 0.58 times that output. At i = 0 the pair gives −0.58 and then 0.58², which is why
        // the first reflection is 0.25 × 0.58².
        const double v = i == 0 ? 1.0 : 0.0;
        const double y1 = line1[i % first] - allpassGain * v;
        line1[i % first] = v + allpassGain * y1;
        const double y2 = line2[i % second] - allpassGain * y1;
        line2[i % second] = y1 + allpassGain * y2;
        out[i] = y2;
    }
    return out;
}

// The room's equations in double precision, written out directly: delays as plain rings read
// once their length has passed, the Householder mix, one-pole dampers and decay gains.
class ReferenceRoom
{
public:
    ReferenceRoom(double fs, int kind)
    {
        const Column c = columnFor(kind);
        damping = 1.0 - std::exp(-2.0 * pi * c.dampingHz / fs);
        for (int k = 0; k < 8; ++k)
        {
            lines[k].assign(samples(fs, lineSeconds[k], c.size), 0.0);
            gains[k] = std::pow(0.001, lines[k].size() / (c.rt60 * fs));
        }
        for (int j = 0; j < 4; ++j)
            allpasses[j].assign(samples(fs, allpassSeconds[j], c.size), 0.0);
    }

    // All eight outputs are read before any line is written, so the mix sees one consistent set.
    // Each line then gets its output minus a quarter of their sum (the Householder step for eight
    // lines), smoothed by its damper, scaled by its gain, plus half its signed injection.
    std::pair<double, double> tick(double left, double right)
    {
        const double aL = allpass(2, allpass(0, left));
        const double aR = allpass(3, allpass(1, right));
        double o[8];
        for (int k = 0; k < 8; ++k)
            o[k] = delayed(lines[k]);
        double sum = 0.0;
        for (double v : o)
            sum += v;
        // Left feeds the even lines and right the odd ones, with the sign flipping on every second
        // line. The outputs take the same lines back with signs +, +, −, −, so the two channels
        // use disjoint line sets.
        const double injection[8] = {aL, aR, -aL, -aR, aL, aR, -aL, -aR};
        for (int k = 0; k < 8; ++k)
        {
            damp[k] += (o[k] - 0.25 * sum - damp[k]) * damping;
            lines[k][now % lines[k].size()] = damp[k] * gains[k] + 0.5 * injection[k];
        }
        ++now;
        return {0.5 * (o[0] + o[2] - o[4] - o[6]), 0.5 * (o[1] + o[3] - o[5] - o[7])};
    }

private:
    double delayed(const std::vector<double>& line) const
    {
        // A line read before `now` has reached its length contributes nothing, whatever the ring
        // holds.
        return now < line.size() ? 0.0 : line[now % line.size()];
    }

    double allpass(int j, double v)
    {
        std::vector<double>& line = allpasses[j];
        const double y = delayed(line) - allpassGain * v;
        line[now % line.size()] = v + allpassGain * y;
        return y;
    }

    std::vector<double> lines[8], allpasses[4];
    double gains[8] = {}, damp[8] = {}, damping = 0.0;
    std::size_t now = 0;
};

void expectConstantsOf(const SpatialRoom& room, double fs, const Column& c)
{
    for (int k = 0; k < 8; ++k)
    {
        const int length = samples(fs, lineSeconds[k], c.size);
        EXPECT_EQ(room.lineLength[k], length) << "line " << k;
        EXPECT_NEAR(room.lineGain[k], std::pow(0.001, length / (c.rt60 * fs)), 1e-6)
            << "line " << k;
    }
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(room.allpassLength[j], samples(fs, allpassSeconds[j], c.size)) << "allpass " << j;
    EXPECT_NEAR(room.damping, 1.0 - std::exp(-2.0 * pi * c.dampingHz / fs), 1e-6);
}

// Checks only the age, the ring positions and the damper states, not the line contents, since an
// emptied room may still hold old samples in its lines.
bool emptied(const SpatialRoom& room)
{
    bool still = room.age == 0;
    for (int k = 0; k < 8; ++k)
        still = still && room.lineIndex[k] == 0 && room.dampState[k] == 0.0f;
    for (int j = 0; j < 4; ++j)
        still = still && room.allpassIndex[j] == 0;
    return still;
}

TEST(SpatialRoom, NeverPreparedOutputsSilenceAndStaysPut)
{
    SpatialRoom room;
    EXPECT_EQ(room.mode, -1);
    for (int i = 0; i < 100; ++i)
    {
        const auto [l, r] = room.tick(1.0f, -1.0f);
        EXPECT_EQ(l, 0.0f);
        EXPECT_EQ(r, 0.0f);
    }
    EXPECT_EQ(room.age, 0);
}

// The line rings are sized for every kind at this rate: ceil(0.089 × 48000) + 1 = 4273, which
// holds the longest hall line of 4180. The allpass rings are ceil(0.012 × 48000) + 1 = 577.
TEST(SpatialRoom, KnownLengthsGainsAndSizesAt48k)
{
    SpatialRoom room;
    room.prepare(48000.0);
    EXPECT_EQ(room.mode, 0);
    const std::int32_t studioLines[8] = {699, 881, 1109, 1279, 1525, 1777, 2105, 2550};
    const float studioGains[8] = {0.8884f, 0.8614f, 0.8288f, 0.8053f,
                                  0.7724f, 0.7402f, 0.7002f, 0.6494f};
    const std::int32_t studioAllpasses[4] = {108, 175, 243, 310};
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(room.lineLength[k], studioLines[k]);
        EXPECT_NEAR(room.lineGain[k], studioGains[k], 5e-5);
        EXPECT_EQ(room.lines[k].size(), 4273u);
    }
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ(room.allpassLength[j], studioAllpasses[j]);
        EXPECT_EQ(room.allpasses[j].size(), 577u);
    }
    EXPECT_NEAR(room.damping, 0.5558, 1e-4);

    room.setMode(2);
    const std::int32_t hallLines[8] = {1147, 1444, 1819, 2097, 2500, 2913, 3451, 4180};
    const std::int32_t hallAllpasses[4] = {177, 288, 398, 508};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(room.lineLength[k], hallLines[k]);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(room.allpassLength[j], hallAllpasses[j]);
}

struct KindAtRate
{
    double fs;
    int kind;
};

class SpatialRoomConstants : public testing::TestWithParam<KindAtRate>
{
};

TEST_P(SpatialRoomConstants, FollowTheKindsColumnAndFitTheArrays)
{
    // Ring sizes depend only on the rate, so they must match for every kind. The last check raises
    // each gain to the number of passes in one rt60, which must give 0.001.
    const auto [fs, kind] = GetParam();
    SpatialRoom room = preparedRoom(fs, kind);
    EXPECT_EQ(room.mode, kind);
    expectConstantsOf(room, fs, columnFor(kind));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(room.lines[k].size(), static_cast<std::size_t>(std::ceil(0.089 * fs)) + 1);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(room.allpasses[j].size(), static_cast<std::size_t>(std::ceil(0.012 * fs)) + 1);
    // Each line loses 60 dB over the reverberation time.
    const Column c = columnFor(kind);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(
            std::pow(static_cast<double>(room.lineGain[k]), c.rt60 * fs / room.lineLength[k]),
            0.001, 1e-5);
}

// Rates span 8 kHz to 384 kHz, and kinds 3 and −7 check the studio fallback.
INSTANTIATE_TEST_SUITE_P(RatesAndKinds, SpatialRoomConstants,
                         testing::Values(KindAtRate{8000.0, 1}, KindAtRate{8000.0, 2},
                                         KindAtRate{44100.0, 0}, KindAtRate{44100.0, 2},
                                         KindAtRate{48000.0, 3}, KindAtRate{96000.0, 2},
                                         KindAtRate{384000.0, 1}, KindAtRate{384000.0, 2},
                                         KindAtRate{48000.0, -7}));

TEST(SpatialRoom, FirstReflectionsFollowLineAndAllpassLengths)
{
    for (const KindAtRate& c : {KindAtRate{48000.0, 1}, KindAtRate{44100.0, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.fs << " Hz, kind " << c.kind);
        SpatialRoom room = preparedRoom(c.fs, c.kind);
        const auto& L = room.lineLength;
        const auto& A = room.allpassLength;
        // The impulse runs until just past L[3], so the windows of both channels are covered.
        const Stereo out = run(room, impulse(static_cast<std::size_t>(L[3]) + 10));

        // Left hears line 0 (fed by allpasses 0 then 2) alone until line 2 arrives; right hears
        // line 1 (allpasses 1 then 3) alone until line 3. Each path carries 0.5 x 0.5.
        EXPECT_EQ(firstNonZero(out.left), L[0]);
        EXPECT_EQ(firstNonZero(out.right), L[1]);
        EXPECT_NEAR(out.left[L[0]], 0.25 * allpassGain * allpassGain, 1e-7);
        const std::vector<double> aL = allpassPairResponse(A[0], A[2], L[2]);
        const std::vector<double> aR = allpassPairResponse(A[1], A[3], L[3]);
        for (int t = L[0]; t < L[2]; ++t)
            ASSERT_NEAR(out.left[t], 0.25 * aL[t - L[0]], 1e-6) << "t " << t;
        for (int t = L[1]; t < L[3]; ++t)
            ASSERT_NEAR(out.right[t], 0.25 * aR[t - L[1]], 1e-6) << "t " << t;
    }
}

TEST(SpatialRoom, LeftInputReachesTheRightOnlyThroughTheFeedbackMix)
{
    const double fs = 48000.0;
    SpatialRoom room = preparedRoom(fs, 1);
    const auto& L = room.lineLength;
    const Stereo out = run(room, impulse(static_cast<std::size_t>(L[0] + L[1]) + 10, 1.0f, 0.0f));

    // Line 0's first output o = 0.5 x 0.58^2 is mixed into line 1 as -0.25 o, passes its
    // damper (one step of the coefficient) and its gain, and leaves through right's 0.5.
    const double o = 0.5 * allpassGain * allpassGain;
    const double damping = 1.0 - std::exp(-2.0 * pi * studio.dampingHz / fs);
    const double gain1 = std::pow(0.001, L[1] / (studio.rt60 * fs));
    EXPECT_EQ(firstNonZero(out.right), L[0] + L[1]);
    EXPECT_NEAR(out.right[L[0] + L[1]], 0.5 * gain1 * damping * -0.25 * o, 1e-7);
}

TEST(SpatialRoom, FollowsTheNetworkEquations)
{
    for (const KindAtRate& c : {KindAtRate{48000.0, 1}, KindAtRate{44100.0, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.fs << " Hz, kind " << c.kind);
        SpatialRoom room = preparedRoom(c.fs, c.kind);
        ReferenceRoom reference(c.fs, c.kind);
        // Uses one second of seeded noise; the tolerance allows for float rounding against the
        // double reference over that run.
        const Stereo input = noise(static_cast<std::size_t>(c.fs), 8);
        for (std::size_t i = 0; i < input.left.size(); ++i)
        {
            const auto [l, r] = room.tick(input.left[i], input.right[i]);
            const auto [expectedL, expectedR] = reference.tick(input.left[i], input.right[i]);
            ASSERT_NEAR(l, expectedL, 1e-4) << "sample " << i;
            ASSERT_NEAR(r, expectedR, 1e-4) << "sample " << i;
        }
    }
}

// Decay in dB per second of the impulse response's energy, fitted over 50 ms windows.
double decayRate(const std::vector<float>& v, double fs, double from, double to)
{
    // Each window is 50 ms long, starting at from. Each window's energy is taken in dB, and the
    // least-squares slope over the window start times is returned, negative for a decay. For the
    // studio, 0.1 s to 0.95 s at 48 kHz gives 17 windows.
    const int window = static_cast<int>(0.05 * fs);
    std::vector<double> t, db;
    for (int start = static_cast<int>(from * fs); start + window <= static_cast<int>(to * fs);
         start += window)
    {
        double energy = 0.0;
        for (int i = start; i < start + window; ++i)
            energy += static_cast<double>(v[i]) * v[i];
        t.push_back(start / fs);
        db.push_back(10.0 * std::log10(energy));
    }
    // Least-squares slope of level against time.
    const double n = static_cast<double>(t.size());
    double sumT = 0, sumDb = 0, sumTT = 0, sumTDb = 0;
    for (std::size_t i = 0; i < t.size(); ++i)
    {
        sumT += t[i];
        sumDb += db[i];
        sumTT += t[i] * t[i];
        sumTDb += t[i] * db[i];
    }
    return (n * sumTDb - sumT * sumDb) / (n * sumTT - sumT * sumT);
}

TEST(SpatialRoom, ImpulseDecaysSixtyDecibelsInAboutTheReverberationTime)
{
    const double fs = 48000.0;
    for (int kind : {1, 2})
    {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        const double rt60 = columnFor(kind).rt60;
        SpatialRoom room = preparedRoom(fs, kind);
        const Stereo out = run(room, impulse(static_cast<std::size_t>((rt60 + 0.2) * fs)));
        // The dampers only take energy away, and the lowest frequencies lose exactly 60 dB
        // per reverberation time, so the measured time is at most the nominal one.
        for (const auto* channel : {&out.left, &out.right})
        {
            // Dividing −60 by the slope turns dB per second into seconds per 60 dB; for example,
            // −70.6 dB/s gives 0.85 s.
            const double t60 = -60.0 / decayRate(*channel, fs, 0.1, 0.1 + rt60);
            EXPECT_GT(t60, 0.8 * rt60);
            EXPECT_LT(t60, 1.02 * rt60);
        }
        // The two channels read different lines, so their outputs must differ.
        EXPECT_NE(out.left, out.right);
    }
}

TEST(SpatialRoom, SetModeWithTheCurrentKindChangesNothing)
{
    // One room gets setMode with its current kind every 37 samples while its twin runs untouched.
    // The two must stay identical sample for sample, and age must not restart.
    SpatialRoom twin = preparedRoom(48000.0, 2);
    SpatialRoom room = preparedRoom(48000.0, 2);
    const Stereo input = noise(6000, 1);
    for (std::size_t i = 0; i < input.left.size(); ++i)
    {
        if (i % 37 == 0)
        {
            const std::int32_t age = room.age;
            room.setMode(2);
            ASSERT_EQ(room.age, age);
        }
        const auto a = room.tick(input.left[i], input.right[i]);
        const auto b = twin.tick(input.left[i], input.right[i]);
        ASSERT_EQ(a, b) << "sample " << i;
    }
}

TEST(SpatialRoom, SetModeRecomputesConstantsAndEmptiesOnEveryChange)
{
    const double fs = 48000.0;
    SpatialRoom room;
    room.prepare(fs);
    const Stereo input = noise(3000, 2);

    run(room, input);
    room.setMode(1); // same constants as kind 0, but still a change of kind
    EXPECT_EQ(room.mode, 1);
    EXPECT_TRUE(emptied(room));
    expectConstantsOf(room, fs, studio);

    run(room, input);
    room.setMode(2);
    EXPECT_TRUE(emptied(room));
    expectConstantsOf(room, fs, hall);

    run(room, input);
    room.setMode(1);
    EXPECT_TRUE(emptied(room));
    expectConstantsOf(room, fs, studio);
}

// After an emptying the room must sound exactly like a freshly prepared one, whatever its
// arrays still hold: silent until the shortest line comes round, then identical.
TEST(SpatialRoom, EmptiedRoomSoundsLikeAFreshOne)
{
    const double fs = 48000.0;
    struct Case
    {
        const char* name;
        int kindBefore;
        int kindAfter;
        bool byReset;
    };
    for (const Case& c :
         {Case{"reset", 2, 2, true}, Case{"setMode", 2, 1, false}, Case{"setMode", 1, 2, false}})
    {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.kindBefore << " -> " << c.kindAfter);
        SpatialRoom room = preparedRoom(fs, c.kindBefore);
        run(room, noise(20000, 3));
        if (c.byReset)
            room.reset();
        else
            room.setMode(c.kindAfter);
        EXPECT_TRUE(emptied(room));
        const bool memoryKept = std::any_of(room.lines[7].begin(), room.lines[7].end(),
                                            [](float v) { return v != 0.0f; });
        EXPECT_TRUE(memoryKept);

        SpatialRoom fresh = preparedRoom(fs, c.kindAfter);
        const Stereo input = noise(12000, 4);
        const Stereo a = run(room, input);
        const Stereo b = run(fresh, input);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.right, b.right);
        EXPECT_EQ(std::min(firstNonZero(a.left), firstNonZero(a.right)), room.lineLength[0]);
    }
}

TEST(SpatialRoom, ResetSilencesAtOnce)
{
    SpatialRoom room = preparedRoom(48000.0, 2);
    run(room, noise(20000, 5));
    room.reset();
    // A full second of zero input, well past every line length at this rate, must give exact
    // zeros, even though the lines still hold the old tail.
    const Stereo out = run(room, impulse(48000, 0.0f, 0.0f));
    EXPECT_EQ(firstNonZero(out.left), -1);
    EXPECT_EQ(firstNonZero(out.right), -1);
}

TEST(SpatialRoom, PreparingAgainForgetsEverything)
{
    for (int kindBefore : {0, 2})
    {
        SCOPED_TRACE(testing::Message() << "kind before " << kindBefore);
        SpatialRoom room = preparedRoom(44100.0, kindBefore);
        run(room, noise(20000, 6));
        // Preparing at a new rate returns to kind 0 and empties the room, whatever kind was set
        // before.
        room.prepare(48000.0);
        EXPECT_EQ(room.mode, 0);
        EXPECT_TRUE(emptied(room));
        expectConstantsOf(room, 48000.0, studio);

        SpatialRoom fresh;
        fresh.prepare(48000.0);
        const Stereo input = noise(8000, 7);
        const Stereo a = run(room, input);
        const Stereo b = run(fresh, input);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.right, b.right);
    }
}

TEST(SpatialRoom, AgeStopsAtOneMillion)
{
    SpatialRoom room = preparedRoom(8000.0, 1);
    // Runs ten ticks past the cap; age must stay at 1000000 rather than keep counting.
    for (int i = 0; i < 1000010; ++i)
        room.tick(0.0f, 0.0f);
    EXPECT_EQ(room.age, 1000000);
}

bool flushedOrNormal(float v)
{
    // A value passes only if it is exactly zero or at least 1e-25 in size. That is far above the
    // float denormal range near 1.2e-38, so tiny values must be flushed well before they would
    // turn denormal.
    return v == 0.0f || std::fabs(v) >= 1e-25f;
}

bool everyStateFlushed(const SpatialRoom& room)
{
    // Checks every slot of every ring, including slots beyond the current lengths.
    bool ok = std::all_of(room.dampState.begin(), room.dampState.end(), flushedOrNormal);
    for (const auto& line : room.lines)
        ok = ok && std::all_of(line.begin(), line.end(), flushedOrNormal);
    for (const auto& allpass : room.allpasses)
        ok = ok && std::all_of(allpass.begin(), allpass.end(), flushedOrNormal);
    return ok;
}

bool everyStateZero(const SpatialRoom& room)
{
    auto zero = [](float v) { return v == 0.0f; };
    bool ok = std::all_of(room.dampState.begin(), room.dampState.end(), zero);
    for (const auto& line : room.lines)
        ok = ok && std::all_of(line.begin(), line.end(), zero);
    for (const auto& allpass : room.allpasses)
        ok = ok && std::all_of(allpass.begin(), allpass.end(), zero);
    return ok;
}

TEST(SpatialRoom, DecayingTailIsFlushedToZeroInsteadOfTurningDenormal)
{
    const double fs = 48000.0;
    SpatialRoom room = preparedRoom(fs, 2);
    // One impulse, then 30 s of silence, with the whole state checked after each second.
    room.tick(1.0f, 1.0f);
    for (int second = 1; second <= 30; ++second)
    {
        for (int i = 0; i < static_cast<int>(fs); ++i)
            room.tick(0.0f, 0.0f);
        ASSERT_TRUE(everyStateFlushed(room)) << "after " << second << " s";
    }
    // 500 dB below the impulse the whole network holds exact zeros and stays silent.
    EXPECT_TRUE(everyStateZero(room));
    EXPECT_EQ(room.tick(0.0f, 0.0f), std::make_pair(0.0f, 0.0f));
}

} // namespace

// The block path works runs of samples a stage at a time; it must give exactly what the
// sample-by-sample path gives, from an empty room on, at any rate and for any block size,
// including blocks that straddle the moment the room has filled and runs that wrap the lines.
TEST(SpatialRoom, BlocksGiveExactlyTheSamplesOfSingleTicks)
{
    struct Case
    {
        double fs;
        int kind;
        int block;
    };
    // Block sizes include 1, 5 and 37, which do not divide the run, so the last block is short.
    // Half a second at each rate runs past every ring length, so the lines wrap.
    for (const Case c : {Case{48000.0, 1, 64}, Case{48000.0, 2, 64}, Case{44100.0, 2, 37},
                         Case{96000.0, 1, 512}, Case{22050.0, 1, 64}, Case{8000.0, 2, 5},
                         Case{192000.0, 2, 1}})
    {
        SpatialRoom single = preparedRoom(c.fs, c.kind);
        SpatialRoom blocks = preparedRoom(c.fs, c.kind);
        const Stereo input = noise(static_cast<std::size_t>(0.5 * c.fs), 3);
        const Stereo expected = run(single, input);
        const auto total = static_cast<int>(input.left.size());
        std::vector<float> left(input.left.size()), right(input.right.size());
        for (int start = 0; start < total; start += c.block)
        {
            const int n = std::min(c.block, total - start);
            blocks.tickBlock(input.left.data() + start, input.right.data() + start,
                             left.data() + start, right.data() + start, n);
        }
        ASSERT_EQ(left, expected.left) << c.fs << " Hz, kind " << c.kind << ", block " << c.block;
        ASSERT_EQ(right, expected.right) << c.fs << " Hz, kind " << c.kind << ", block " << c.block;
        // Beyond the output, the damper states, ring positions and age must also end up equal.
        EXPECT_EQ(blocks.dampState, single.dampState);
        EXPECT_EQ(blocks.lineIndex, single.lineIndex);
        EXPECT_EQ(blocks.allpassIndex, single.allpassIndex);
        EXPECT_EQ(blocks.age, single.age);
    }
}
