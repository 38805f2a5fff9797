/*
 * Checks the shape of the impulse that RoomImpulse::decode builds from WAV bytes: integer samples
 * are scaled by their full scale, the result is normalised so the louder channel has unit energy,
 * the stereo balance is kept, other file rates are resampled to the processing rate, and the
 * result does not depend on the input bytes. Each test builds bytes with the wavtest builders,
 * decodes them through a juce::MemoryBlock, and plays a unit sample through tickBlock with
 * impulseOf. The expected output is computed separately, from the stored values, with normalised
 * and energyOf.
 */
#include "RoomImpulse.h"
#include "WavBuilder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace wavtest;

namespace
{

constexpr int convolverLatency = 256; // at factor 1

// The MemoryBlock is a temporary that dies when decode returns, so anything the room plays
// afterwards must be its own copy; ResultDoesNotReferToTheBytes checks this directly.
std::unique_ptr<RoomImpulse> decode(const Bytes& b, double hostRate)
{
    return RoomImpulse::decode(juce::MemoryBlock(b.data(), b.size()), hostRate);
}

struct Stereo
{
    std::vector<float> left, right;
};

// The impulse as the room plays it: a unit sample in, `count` samples out after the
// convolver's latency (factor 1 only).
Stereo impulseOf(RoomImpulse& room, int count)
{
    // The block is longer than the wanted samples by the latency, so that `count` samples are left
    // after the delayed start. For example, count 8 gives a 264-sample block, and output samples
    // 256 to 263 are returned.
    const int total = convolverLatency + count;
    std::vector<float> in(total, 0.0f), outL(total), outR(total);
    in[0] = 1.0f;
    // The same input buffer feeds both inputs, so a mono unit sample drives both channels at once.
    room.tickBlock(in.data(), in.data(), outL.data(), outR.data(), total);
    return {{outL.begin() + convolverLatency, outL.end()},
            {outR.begin() + convolverLatency, outR.end()}};
}

// Scales each value by 1/sqrt(energy), which gives unit energy when `energy` is the vector's own
// sum of squares. For example, {0.6, 0.8} has energy 1 and is returned unchanged. Callers pass the
// energy of a nonzero vector.
std::vector<double> normalised(const std::vector<double>& v, double energy)
{
    std::vector<double> out;
    for (double x : v)
        out.push_back(x / std::sqrt(energy));
    return out;
}

double energyOf(const std::vector<double>& v)
{
    double sum = 0.0;
    for (double x : v)
        sum += x * x;
    return sum;
}

// One row of the integer-format test: the WAV format, the raw values written to the file, and the
// divisor that maps them to floats.
struct SampleFormat
{
    const char* name;
    Format format;
    std::vector<int64_t> stored; // raw integer sample values as written
    double fullScale;            // the reader's divisor
};

// Writes the samples little-endian, in bits/8 bytes each. 8-bit data is unsigned with an offset of
// 128, so -128 is written as 0 and 127 as 255. Wider samples are cut from the two's-complement
// value, so -7 in 16 bits becomes the bytes 0xF9, 0xFF.
Bytes rawSamples(const SampleFormat& s)
{
    Bytes b;
    for (int64_t v : s.stored)
    {
        if (s.format.bits == 8)
            b.push_back(static_cast<uint8_t>(v + 128));
        else
            for (uint32_t shift = 0; shift < s.format.bits; shift += 8)
                b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> shift));
    }
    return b;
}

TEST(ImpulseDecodeShape, EveryIntegerFormatReadsSignedSamplesAtFullScale)
{
    // Each fullScale is 2^(bits-1), so the most negative value reads as exactly -1 and the largest
    // positive value reads just below 1. The extensible row with sub-format 1 must read the same
    // way as plain 24-bit PCM.
    const SampleFormat formats[] = {
        {"8-bit", {.bits = 8}, {127, -128, 5, -3, 0}, 128.0},
        {"16-bit", {.bits = 16}, {32767, -32768, 1000, -7, 0}, 32768.0},
        {"24-bit", {.bits = 24}, {8388607, -8388608, 70000, -1, 0}, 8388608.0},
        {"32-bit", {.bits = 32}, {2147483647, -2147483647 - 1, 123456789, -5, 0}, 2147483648.0},
        {"extensible 24-bit",
         {.bits = 24, .subFormat = 1},
         {-8388608, 8388607, 1, 0, 2},
         8388608.0},
    };
    for (const auto& s : formats)
    {
        auto room = decode(wav({s.format}, rawSamples(s)), 48000);
        ASSERT_TRUE(room) << s.name;
        std::vector<double> values;
        for (int64_t v : s.stored)
            values.push_back(static_cast<double>(v) / s.fullScale);
        const auto expected = normalised(values, energyOf(values));
        const auto played = impulseOf(*room, 8);
        for (size_t i = 0; i < 8; ++i)
        {
            // Only five values are stored, so played samples 5 to 7 must be silent. A mono file
            // must come out identically on both outputs.
            const double want = i < expected.size() ? expected[i] : 0.0;
            EXPECT_NEAR(played.left[i], want, 1e-5) << s.name << " sample " << i;
            EXPECT_NEAR(played.right[i], want, 1e-5) << s.name << " mono doubled " << i;
        }
    }
}

TEST(ImpulseDecodeShape, StereoKeepsItsBalanceAndTheLouderSideHasUnitEnergy)
{
    const std::vector<float> left{0.5f, -0.25f, 0.125f}, right{0.0f, 0.1f, 0.0f};
    auto room = decode(stereoFloat(48000, left, right), 48000);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->channels, 2);
    const auto played = impulseOf(*room, 3);
    // The energy is the left channel's sum of squares, 0.328125; the right channel holds only
    // 0.01. Both channels are divided by the same sqrt(0.328125), so the louder side gets unit
    // energy and the ratio between the channels stays as it was.
    const double energy = 0.25 + 0.0625 + 0.015625;
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(played.left[i], left[i] / std::sqrt(energy), 1e-5) << i;
        EXPECT_NEAR(played.right[i], right[i] / std::sqrt(energy), 1e-5) << i;
    }
}

TEST(ImpulseDecodeShape, SilentRightChannelIsNormalisedByTheLeft)
{
    // The left channel already has energy 0.36 + 0.64 = 1, so it must play unchanged, and the
    // all-zero right channel must stay zero.
    auto room = decode(stereoFloat(48000, {0.0f, 0.6f, 0.8f}, {0.0f, 0.0f, 0.0f}), 48000);
    ASSERT_TRUE(room);
    const auto played = impulseOf(*room, 3);
    EXPECT_NEAR(played.left[1], 0.6, 1e-5);
    EXPECT_NEAR(played.left[2], 0.8, 1e-5);
    EXPECT_NEAR(played.right[2], 0.0, 1e-6);
}

TEST(ImpulseDecodeShape, SineAt44kHzIsResampledTo48kHz)
{
    // 100 ms of a 997 Hz sine with a Hann fade, so the ends carry no edge.
    const int frames = 4410;
    std::vector<double> sine(frames);
    for (int i = 0; i < frames; ++i)
    {
        const double fade = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (frames - 1));
        sine[i] = 0.5 * fade * std::sin(2 * std::numbers::pi * 997.0 * i / 44100.0);
    }
    auto room = decode(monoFloat(44100, std::vector<float>(sine.begin(), sine.end())), 48000);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->processingFactor(), 1);
    // The 4410 frames at 44.1 kHz span 100 ms, so the head is 4800 samples long at 48 kHz with
    // factor 1.
    EXPECT_NEAR(room->lengthMs, 100.0, 1e-4); // 4800 samples at 48 kHz

    // The same faded sine evaluated at 48 kHz, normalised.
    std::vector<double> expected(4800);
    for (int k = 0; k < 4800; ++k)
    {
        // This is the fractional source frame that lines up with output sample k. For example, k =
        // 48 maps to i = 44.1. Evaluating the analytic signal there gives the ideal resampled
        // value, and the 2e-4 tolerance leaves room for the resampler's error.
        const double i = k * 44100.0 / 48000.0;
        const double fade = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (frames - 1));
        expected[k] = 0.5 * fade * std::sin(2 * std::numbers::pi * 997.0 * i / 44100.0);
    }
    expected = normalised(expected, energyOf(expected));
    const auto played = impulseOf(*room, 4800);
    for (int k = 0; k < 4800; ++k)
        ASSERT_NEAR(played.left[k], expected[k], 2e-4) << k;
}

// A row of the rate table: the file rate, the host rate, the frames in the file, the expected
// processing factor, the length in milliseconds and whether the impulse has a tail beyond the
// head.
struct Shape
{
    double fileRate;
    double hostRate;
    int frames;
    int factor;
    double lengthMs;
    bool tail;
};

TEST(ImpulseDecodeShape, ProcessingRateLengthAndTail)
{
    // In these rows the length is always frames/fileRate in milliseconds. The factor is the host
    // rate divided by a 48 kHz or 44.1 kHz processing rate, for example 384000 gives 8 and 88200
    // gives 2. At 48 kHz a head of 3840 samples (80 ms) needs no tail, and one more sample makes
    // hasTail true.
    const Shape shapes[] = {
        {48000, 96000, 480, 2, 10.0, false},        // copied at 48 kHz
        {44100, 48000, 441, 1, 10.0, false},        // 480 samples at 48 kHz
        {96000, 48000, 960, 1, 10.0, false},        // 480 samples at 48 kHz
        {44100, 384000, 441, 8, 10.0, false},       // processing at 48 kHz
        {8000, 88200, 80, 2, 10.0, false},          // 441 samples at 44.1 kHz
        {48000, 48000, 3840, 1, 80.0, false},       // head only
        {48000, 48000, 3841, 1, 3841 / 48.0, true}, // one tail sample
    };
    for (const auto& s : shapes)
    {
        std::vector<float> samples(s.frames, 0.0f);
        samples[0] = 0.5f;
        auto room = decode(monoFloat(static_cast<uint32_t>(s.fileRate), samples), s.hostRate);
        ASSERT_TRUE(room) << s.fileRate << " at " << s.hostRate;
        EXPECT_EQ(room->processingFactor(), s.factor) << s.fileRate << " at " << s.hostRate;
        EXPECT_NEAR(room->lengthMs, s.lengthMs, 1e-3) << s.fileRate << " at " << s.hostRate;
        EXPECT_EQ(room->hasTail(), s.tail) << s.fileRate << " at " << s.hostRate;
        EXPECT_EQ(room->channels, 1);
    }
}

TEST(ImpulseDecodeShape, ResultDoesNotReferToTheBytes)
{
    Bytes b = monoFloat(48000, {1.0f, 0.0f, 0.0f});
    auto block = std::make_unique<juce::MemoryBlock>(b.data(), b.size());
    auto room = RoomImpulse::decode(*block, 48000);
    ASSERT_TRUE(room);
    // The source block is overwritten and freed before playback. A single unit sample has energy
    // 1, so the first played sample must still be 1.0.
    block->fillWith(0xFF);
    block.reset();
    EXPECT_NEAR(impulseOf(*room, 1).left[0], 1.0, 1e-5);
}

} // namespace
