/*
 * Table-driven accept-or-refuse tests for RoomImpulse::decode. Each Case builds its bytes lazily
 * through a lambda with the wavtest builders, and may carry its own host rate. The single
 * parameterised test checks only whether decode returns non-null. The rows cover the overall size
 * and host-rate bounds, RIFF and RF64 size fields (including sums that wrap), the chunk walk and
 * its padding, the format fields, the three-second length limit, the sample value limits and the
 * minimum energy. PrintTo and the name generator label each row by its name.
 */
#include "RoomImpulse.h"
#include "WavBuilder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace wavtest;

namespace
{

std::unique_ptr<RoomImpulse> decode(const Bytes& b, double hostRate = 48000.0)
{
    return RoomImpulse::decode(juce::MemoryBlock(b.data(), b.size()), hostRate);
}

// An audible decay, the same in every format.
double decayAt(size_t i)
{
    // The magnitude decays from 0.8 by a factor of exp(-0.05) per frame, and the sign alternates.
    // So frame 0 is 0.8 and frame 1 is about -0.761.
    return 0.8 * std::exp(-0.05 * static_cast<double>(i)) * (i % 2 ? -1 : 1);
}

Bytes samplesFor(const Format& f, size_t frames)
{
    // An extensible format is judged by its sub-format, and any other format by its tag. The value
    // 3 marks IEEE float.
    const bool isFloat = (f.subFormat ? *f.subFormat : f.tag) == 3;
    std::vector<double> values(frames * f.channels);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = decayAt(i / f.channels);
    // Only 32-bit float is written as floats. Every other combination, including float tags with
    // 16 or 64 bits, goes through pcm with the declared bit depth.
    if (isFloat && f.bits == 32)
        return float32(std::vector<float>(values.begin(), values.end()));
    return pcm(values, f.bits);
}

Bytes file(const Format& f, size_t frames = 100)
{
    return wav(f, samplesFor(f, frames));
}

// The default mono 16-bit format, its fmt chunk and a 100-frame (200-byte) data chunk, shared by
// the container rows.
const Format mono16{};
const Chunk fmt16{"fmt ", fmtBody(mono16)};
const Chunk data16{"data", samplesFor(mono16, 100)};

// Appends zero bytes after a valid file. The RIFF size still covers only the original file, so
// these rows test the total byte limit alone: 2097152 bytes are accepted and one more is refused.
Bytes sizedFile(size_t total)
{
    Bytes b = file(mono16);
    b.resize(total, 0);
    return b;
}

// Fifty samples of 0.1, with sample 7 replaced. This probes the per-sample limits: ±16 is
// accepted, while 16.5, NaN and infinity are refused.
Bytes floatFileWith(float value)
{
    std::vector<float> s(50, 0.1f);
    s[7] = value;
    return monoFloat(48000, s);
}

struct Case
{
    const char* name;
    std::function<Bytes()> build;
    bool accepted;
    double hostRate = 48000.0;
};

// Lets GoogleTest print a failing parameter by its name.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

const Case cases[] = {
    // Size, form type and host rate.
    {"plain 16-bit mono", [] { return file(mono16); }, true},
    {"11 bytes", [] { return Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}; }, false},
    {"exactly 2 MiB", [] { return sizedFile(2097152); }, true},
    {"2 MiB and one byte", [] { return sizedFile(2097153); }, false},
    {"truncated by one byte",
     []
     {
         Bytes b = file(mono16);
         b.pop_back();
         return b;
     },
     false},
    {"form type WAVX",
     []
     {
         Bytes b = file(mono16);
         // Byte 11 is the last letter of the form type at offsets 8 to 11, so WAVE becomes WAVX.
         b[11] = 'X';
         return b;
     },
     false},
    {"host rate 7999", [] { return file(mono16); }, false, 7999.0},
    {"host rate 8000", [] { return file(mono16); }, true, 8000.0},
    {"host rate 384000", [] { return file(mono16); }, true, 384000.0},
    {"host rate 384001", [] { return file(mono16); }, false, 384001.0},
    {"host rate NaN", [] { return file(mono16); }, false, std::nan("")},
    // Container.
    {"RIFX",
     [] {
         return riff({fmt16, data16}, {}, "RIFX");
     },
     false},
    {"RF64 with data size in ds64",
     [] {
         // A data size field of 0xFFFFFFFF defers to the ds64 size. The ds64 size of 200 is 100
         // frames of 2 bytes.
         return rf64({fmt16, {"data", data16.body, 0xFFFFFFFF}}, {.dataSize = 200});
     },
     true},
    {"RF64 with equal data size field",
     [] {
         return rf64({fmt16, data16}, {.dataSize = 200});
     },
     true},
    {"RF64 with other data size field",
     [] {
         // The chunk still carries 200 bytes, but its size field says 100 while ds64 says 200. Two
         // sizes that disagree are refused.
         return rf64({fmt16, {"data", data16.body, 100}}, {.dataSize = 200});
     },
     false},
    // A zero ds64 data size leaves the size to the chunk; the reader alone would
    // find no frames in this file.
    {"RF64 with zero ds64 data size",
     [] {
         return rf64({fmt16, data16}, {.dataSize = 0});
     },
     true},
    {"RF64 ds64 body 27",
     [] {
         // A ds64 body of 28 bytes is the smallest accepted. An odd body of 29 is also accepted.
         return rf64({fmt16, data16}, {.ds64Size = 27});
     },
     false},
    {"RF64 ds64 body 28",
     [] {
         return rf64({fmt16, data16}, {.ds64Size = 28});
     },
     true},
    {"RF64 odd ds64 body 29",
     [] {
         return rf64({fmt16, data16}, {.ds64Size = 29});
     },
     true},
    {"RF64 RIFF size past the file",
     [] {
         // The sum is 4 for the form type, 36 for the ds64 chunk, 24 for the fmt chunk and 208 for
         // the data chunk, plus one byte beyond the file.
         return rf64({fmt16, data16}, {.riffSize = 4 + 36 + 24 + 208 + 1});
     },
     false},
    // Sizes that wrap 32-bit or 64-bit sums.
    {"RF64 data size near 2^64",
     [] {
         // ~0 - 7 overflows when it is added to the data offset in 64 bits.
         return rf64({fmt16, {"data", data16.body, 0xFFFFFFFF}}, {.dataSize = ~0ull - 7});
     },
     false},
    {"RF64 data size 2^32 + 200",
     [] {
         // The low 32 bits of this size are exactly 200. A reader that truncated the size to 32
         // bits would find it matching the real data, but the row must still be refused.
         return rf64({fmt16, {"data", data16.body, 0xFFFFFFFF}}, {.dataSize = (1ull << 32) + 200});
     },
     false},
    {"RF64 RIFF size 2^64 - 1",
     [] {
         return rf64({fmt16, data16}, {.riffSize = ~0ull});
     },
     false},
    {"chunk size 0xFFFFFFFF",
     [] {
         // The odd size 0xFFFFFFFF plus its pad byte wraps 32 bits, and 0xFFFFFFF8 plus the 8-byte
         // header wraps to zero.
         return riff({{"JUNK", {}, 0xFFFFFFFF}, fmt16, data16});
     },
     false},
    {"chunk size 0xFFFFFFF8",
     [] {
         return riff({{"JUNK", {}, 0xFFFFFFF8}, fmt16, data16});
     },
     false},
    // RIFF size and chunk walk.
    {"RIFF size past the file",
     [] {
         // The RIFF size is the form type plus the fmt and data chunks, plus one byte that the
         // file lacks.
         return riff({fmt16, data16}, 4 + 24 + 208 + 1);
     },
     false},
    {"RIFF size shorter than the file",
     []
     {
         Bytes b = file(mono16);
         b.insert(b.end(), 300, 0xEE);
         return b;
     },
     true},
    {"chunk header cut by the RIFF end",
     [] {
         // The declared RIFF size leaves four bytes after the data chunk, fewer than an 8-byte
         // chunk header.
         return riff({fmt16, data16}, 4 + 24 + 208 + 4);
     },
     false},
    {"skipped chunk past the RIFF end",
     [] {
         // The JUNK chunk declares 3 bytes but carries 2, so it reaches past the RIFF end.
         return riff({fmt16, data16, {"JUNK", {1, 2}, 3}});
     },
     false},
    // The reader alone stops at an empty chunk and would miss the format.
    {"empty chunk before fmt",
     [] {
         return riff({{"JUNK", {}}, fmt16, data16});
     },
     true},
    {"metadata chunks around",
     []
     {
         return riff({{"LIST", Bytes(30, 'a')},
                      fmt16,
                      {"bext", Bytes(5, 0)},
                      data16,
                      {"cue ", Bytes(4, 0)}});
     },
     true},
    {"odd chunk padded",
     [] {
         return riff({{"JUNK", Bytes(3, 1)}, fmt16, data16});
     },
     true},
    {"odd chunk not padded",
     [] {
         // Without the pad byte the fmt chunk starts one byte early and is misread. Row 441 is
         // accepted because its odd 101-byte data chunk is last, with nothing after it to shift.
         return riff({{"JUNK", Bytes(3, 1), {}, false}, fmt16, data16});
     },
     false},
    {"odd data last, not padded",
     []
     {
         return riff(
             {{"fmt ", fmtBody({.bits = 8})}, {"data", samplesFor({.bits = 8}, 101), {}, false}});
     },
     true},
    {"data before fmt",
     [] {
         // The fmt chunk must precede data, and neither chunk may appear twice.
         return riff({data16, fmt16});
     },
     false},
    {"second fmt",
     [] {
         return riff({fmt16, fmt16, data16});
     },
     false},
    {"second data",
     [] {
         return riff({fmt16, data16, data16});
     },
     false},
    {"no data", [] { return riff({fmt16}); }, false},
    {"empty data",
     [] {
         return riff({fmt16, {"data", {}}});
     },
     false},
    {"data not whole frames",
     [] {
         // 199 bytes is not a whole number of 2-byte frames.
         return riff({fmt16, {"data", Bytes(data16.body.begin(), data16.body.end() - 1)}});
     },
     false},
    // Format values.
    {"fmt body 15", [] { return file({.bodySize = 15}); }, false},
    {"fmt body 16", [] { return file({.bodySize = 16}); }, true},
    {"8-bit PCM", [] { return file({.bits = 8}); }, true},
    {"16-bit PCM stereo", [] { return file({.channels = 2}); }, true},
    {"24-bit PCM", [] { return file({.bits = 24}); }, true},
    {"32-bit PCM", [] { return file({.bits = 32}); }, true},
    {"32-bit float stereo", [] { return file({.tag = 3, .channels = 2, .bits = 32}); }, true},
    {"64-bit float", [] { return file({.tag = 3, .bits = 64}); }, false},
    {"16-bit float", [] { return file({.tag = 3, .bits = 16}); }, false},
    {"A-law", [] { return file({.tag = 6, .bits = 8}); }, false},
    {"mu-law", [] { return file({.tag = 7, .bits = 8}); }, false},
    {"24-bit in 4-byte slots", [] { return file({.channels = 2, .bits = 24, .blockAlign = 8}); },
     false},
    {"no channels", [] { return file({.channels = 0}); }, false},
    {"three channels", [] { return file({.channels = 3}); }, false},
    {"7999 Hz", [] { return file({.rate = 7999}); }, false},
    {"8000 Hz", [] { return file({.rate = 8000}); }, true},
    {"192000 Hz", [] { return file({.rate = 192000}); }, true},
    {"192001 Hz", [] { return file({.rate = 192001}); }, false},
    {"extensible 24-bit PCM", [] { return file({.bits = 24, .subFormat = 1}); }, true},
    {"extensible float", [] { return file({.bits = 32, .subFormat = 3}); }, true},
    {"extensible extension size 10", [] { return file({.subFormat = 1, .extensionSize = 10}); },
     false},
    {"extensible extension size 21", [] { return file({.subFormat = 1, .extensionSize = 21}); },
     false},
    {"extensible extension size 22", [] { return file({.subFormat = 1, .extensionSize = 22}); },
     true},
    {"extensible body 39", [] { return file({.subFormat = 1, .bodySize = 39}); }, false},
    {"extensible MPEG sub-format", [] { return file({.subFormat = 0x55}); }, false},
    // Length.
    {"3 s at 48 kHz", [] { return file({.bits = 8}, 144000); }, true},
    {"3 s and a frame at 48 kHz", [] { return file({.bits = 8}, 144001); }, false},
    {"3 s at 192 kHz", [] { return file({.rate = 192000, .bits = 8}, 576000); }, true},
    {"3 s and a frame at 192 kHz", [] { return file({.rate = 192000, .bits = 8}, 576001); }, false},
    // Sample values.
    {"sample 16", [] { return floatFileWith(16.0f); }, true},
    {"sample -16", [] { return floatFileWith(-16.0f); }, true},
    {"sample 16.5", [] { return floatFileWith(16.5f); }, false},
    {"sample NaN", [] { return floatFileWith(std::numeric_limits<float>::quiet_NaN()); }, false},
    {"sample infinity", [] { return floatFileWith(std::numeric_limits<float>::infinity()); },
     false},
    {"all zero", [] { return monoFloat(48000, std::vector<float>(100, 0.0f)); }, false},
    {"energy below 1e-12",
     [] {
         // (5e-7)^2 is 2.5e-13, below the 1e-12 energy floor, while the next row's (2e-6)^2 is
         // 4e-12, above it.
         return monoFloat(48000, {5e-7f, 0.0f});
     },
     false},
    {"energy above 1e-12",
     [] {
         return monoFloat(48000, {2e-6f, 0.0f});
     },
     true},
};

class ImpulseDecodeCases : public testing::TestWithParam<Case>
{
};

TEST_P(ImpulseDecodeCases, AcceptsOrRefuses)
{
    const auto& c = GetParam();
    // Only acceptance is checked here. The decoded shape is tested in ImpulseDecodeShapeTest.
    EXPECT_EQ(decode(c.build(), c.hostRate) != nullptr, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Files, ImpulseDecodeCases, testing::ValuesIn(cases),
                         [](const auto& info)
                         {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_'. For example, "RF64 ds64 body 27"
                             // becomes "RF64_ds64_body_27". The names must stay distinct after
                             // this change.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
