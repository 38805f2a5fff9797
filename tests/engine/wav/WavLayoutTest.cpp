/*
 * Tests readWavLayout on byte images made by the WavBuilder helpers. A table of named cases each
 * builds a file and states whether it must be accepted, and the table runs as one parameterized
 * suite. Further tests cover RF64 files with a ds64 chunk, the offsets, sizes and format fields a
 * layout reports, the frame limit at 48 kHz and a null pointer.
 */
#include "WavLayout.h"
#include "WavBuilder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

using namespace wavtest;

namespace
{

// Passes the whole buffer; an empty optional is how every test below reads a refusal.
std::optional<morvik::WavLayout> layoutOf(const Bytes& b)
{
    return morvik::readWavLayout(b.data(), b.size());
}

Bytes silence(size_t n)
{
    return Bytes(n, 0);
}

// Default format: ReportsWhereTheSamplesAre shows it gives one channel at 48000 Hz with tag 1, and
// 200 data bytes make 100 frames, so a frame is 2 bytes.
const Format mono16{};
// A 16-byte fmt body: the offsets in ReportsWhereTheSamplesAre count 16 bytes between the fmt and
// data headers.
const Chunk fmt16{"fmt ", fmtBody(mono16)};
const Chunk data16{"data", silence(200)};

// One row: name labels the case in output and test names, build makes the bytes fresh for each
// run, and accepted is the expected has_value.
struct Case
{
    const char* name;
    std::function<Bytes()> build;
    bool accepted;
};

// gtest finds this overload by argument lookup and prints a failing case by its name instead of
// its bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Pads or cuts a file to an exact byte count while its RIFF size covers only the head.
Bytes sizedFile(size_t total)
{
    // The header's RIFF size still describes only 200 data bytes; resize pads with zeros or cuts,
    // so only the total length changes.
    Bytes b = wav(mono16, silence(200));
    b.resize(total, 0);
    return b;
}

Bytes withFormat(Format f, size_t dataBytes)
{
    return wav(f, silence(dataBytes));
}

// The rows fix the limits: files up to 2097152 bytes; sample rates from 8000 to 8000 through
// 192000 Hz inclusive; at most 24000 frames at 8 kHz, three seconds; data a whole number of
// block-align units, so 202 bytes fail for 16-bit stereo (4-byte frames) but 101 pass for 8-bit
// mono; block align equal to channels times bits over 8, so 24-bit stereo in 8-byte frames fails;
// an extensible fmt body must hold 18 bytes plus its extension, as 18 + 24 = 42 shows.
const Case cases[] = {
    {"plain 16-bit mono", [] { return wav(mono16, silence(200)); }, true},
    {"11 bytes", [] { return Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}; }, false},
    {"12-byte header only", [] { return riff({}); }, false},
    {"exactly 2 MiB", [] { return sizedFile(2097152); }, true},
    {"2 MiB and one byte", [] { return sizedFile(2097153); }, false},
    {"form type not WAVE",
     []
     {
         Bytes b = wav(mono16, silence(200));
         // Byte 8 is the first letter of the form type, after "RIFF" and the 4-byte size.
         b[8] = 'A';
         return b;
     },
     false},
    {"big-endian RIFX",
     [] {
         // The third argument puts RIFX in place of the RIFF id.
         return riff({fmt16, data16}, {}, "RIFX");
     },
     false},
    {"RIFF size past the file",
     [] {
         // 4 for WAVE, 8 + 16 for fmt, 8 + 200 for data make 236; 201 claims one byte more than
         // the file has.
         return riff({fmt16, data16}, 4 + 8 + 16 + 8 + 201);
     },
     false},
    {"RIFF size exactly the file",
     [] {
         return riff({fmt16, data16}, 4 + 8 + 16 + 8 + 200);
     },
     true},
    {"RIFF size smaller than the file, tail ignored",
     []
     {
         Bytes b = wav(mono16, silence(200));
         // Eight bytes past the RIFF end that look like a chunk header with size 0xFFFFFFFF;
         // acceptance shows bytes past the RIFF size are not parsed.
         b.insert(b.end(), {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF});
         return b;
     },
     true},
    {"RIFF size 3",
     [] {
         // Three bytes cannot hold even the 4-byte form type.
         return riff({fmt16, data16}, 3);
     },
     false},
    {"RIFF size 4: no chunk inside",
     [] {
         // Four bytes hold only the form type.
         return riff({fmt16, data16}, 4);
     },
     false},
    {"RIFF end cuts a chunk header",
     [] {
         // 4 + 8 + 16 + 4 = 32 ends halfway through the data chunk's 8-byte header.
         return riff({fmt16, data16}, 4 + 8 + 16 + 4);
     },
     false},
    {"data before fmt",
     [] {
         return riff({data16, fmt16});
     },
     false},
    {"no data", [] { return riff({fmt16}); }, false},
    {"second fmt",
     [] {
         // A repeated fmt is refused, as a repeated data is below.
         return riff({fmt16, fmt16, data16});
     },
     false},
    {"second data",
     [] {
         return riff({fmt16, data16, data16});
     },
     false},
    {"empty data",
     [] {
         // A data chunk with no bytes.
         return riff({fmt16, {"data", {}}});
     },
     false},
    {"skipped chunk before fmt",
     [] {
         return riff({{"LIST", silence(10)}, fmt16, data16});
     },
     true},
    {"empty skipped chunk",
     [] {
         return riff({{"JUNK", {}}, fmt16, data16});
     },
     true},
    {"odd skipped chunk with pad",
     [] {
         return riff({{"JUNK", silence(7)}, fmt16, data16});
     },
     true},
    {"odd skipped chunk without pad",
     [] {
         // The fourth field set to false drops the pad byte after the 7-byte body, so the fmt
         // header begins one byte early.
         return riff({{"JUNK", silence(7), {}, false}, fmt16, data16});
     },
     false},
    {"odd last chunk ending at the RIFF end without pad",
     [] {
         // A missing pad is allowed when the odd chunk ends exactly at the RIFF end.
         return riff({fmt16, data16, {"JUNK", silence(7), {}, false}});
     },
     true},
    {"skipped chunk running past the RIFF end",
     [] {
         // The header claims 9 bytes where the builder writes 8, so the chunk ends past the RIFF
         // end.
         return riff({fmt16, data16, {"JUNK", silence(8), 9}});
     },
     false},
    {"skipped chunk with size 0xFFFFFFFF",
     [] {
         return riff({{"JUNK", silence(8), 0xFFFFFFFF}, fmt16, data16});
     },
     false},
    {"data size 0xFFFFFFFF in RIFF",
     [] {
         // In a plain RIFF file 0xFFFFFFFF is a real size; only RF64 reads it as a marker, as the
         // ds64 tests show.
         return riff({fmt16, {"data", silence(200), 0xFFFFFFFF}});
     },
     false},
    {"data size past the end",
     [] {
         return riff({fmt16, {"data", silence(200), 202}});
     },
     false},
    {"fmt body of 15 bytes", [] { return withFormat({.bodySize = 15}, 200); }, false},
    {"fmt body of 18 bytes", [] { return withFormat({.bodySize = 18}, 200); }, true},
    {"8-bit PCM", [] { return withFormat({.bits = 8}, 100); }, true},
    {"24-bit PCM stereo", [] { return withFormat({.channels = 2, .bits = 24}, 600); }, true},
    {"32-bit PCM", [] { return withFormat({.bits = 32}, 400); }, true},
    {"32-bit float", [] { return withFormat({.tag = 3, .bits = 32}, 400); }, true},
    {"12-bit PCM", [] { return withFormat({.bits = 12, .blockAlign = 2}, 400); }, false},
    {"64-bit float", [] { return withFormat({.tag = 3, .bits = 64}, 400); }, false},
    {"16-bit float", [] { return withFormat({.tag = 3, .bits = 16}, 400); }, false},
    {"A-law", [] { return withFormat({.tag = 6, .bits = 8}, 400); }, false},
    {"mu-law", [] { return withFormat({.tag = 7, .bits = 8}, 400); }, false},
    {"24-bit in 4-byte slots",
     [] { return withFormat({.channels = 2, .bits = 24, .blockAlign = 8}, 800); }, false},
    {"block align 0", [] { return withFormat({.blockAlign = 0}, 200); }, false},
    {"no channels", [] { return withFormat({.channels = 0}, 200); }, false},
    {"three channels", [] { return withFormat({.channels = 3}, 600); }, false},
    {"7999 Hz", [] { return withFormat({.rate = 7999}, 200); }, false},
    {"8000 Hz", [] { return withFormat({.rate = 8000}, 200); }, true},
    {"192000 Hz", [] { return withFormat({.rate = 192000}, 200); }, true},
    {"192001 Hz", [] { return withFormat({.rate = 192001}, 200); }, false},
    {"rate 0xFFFFFFFF", [] { return withFormat({.rate = 0xFFFFFFFF}, 200); }, false},
    {"data not a multiple of the block align", [] { return withFormat({.channels = 2}, 202); },
     false},
    {"odd data size for 8-bit mono", [] { return withFormat({.bits = 8}, 101); }, true},
    {"3 seconds at 8 kHz", [] { return withFormat({.rate = 8000, .bits = 8}, 24000); }, true},
    {"3 seconds and a frame at 8 kHz", [] { return withFormat({.rate = 8000, .bits = 8}, 24001); },
     false},
    {"extensible PCM", [] { return withFormat({.bits = 24, .subFormat = 1}, 300); }, true},
    {"extensible float", [] { return withFormat({.bits = 32, .subFormat = 3}, 400); }, true},
    {"extensible A-law", [] { return withFormat({.bits = 8, .subFormat = 6}, 400); }, false},
    {"extensible extension size 10",
     [] { return withFormat({.bits = 16, .subFormat = 1, .extensionSize = 10}, 200); }, false},
    {"extensible extension size 21",
     [] { return withFormat({.bits = 16, .subFormat = 1, .extensionSize = 21}, 200); }, false},
    {"extensible extension larger than the body",
     [] { return withFormat({.bits = 16, .subFormat = 1, .extensionSize = 23}, 200); }, false},
    {"extensible extension filling a longer body",
     []
     { return withFormat({.bits = 16, .subFormat = 1, .extensionSize = 24, .bodySize = 42}, 200); },
     true},
    // The sub-format lies in bytes 24..25: a 39-byte body must be refused before
    // anything past the plain 16 bytes is trusted.
    {"extensible body of 39 bytes",
     [] { return withFormat({.bits = 16, .subFormat = 1, .bodySize = 39}, 200); }, false},
};

// Holds no state; it only gives the suite its parameter type.
class WavLayoutCases : public testing::TestWithParam<Case>
{
};

TEST_P(WavLayoutCases, AcceptsOrRefuses)
{
    const Bytes b = GetParam().build();
    // Only acceptance is checked here; the fields of a layout are checked by the tests after the
    // table.
    EXPECT_EQ(layoutOf(b).has_value(), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Files, WavLayoutCases, testing::ValuesIn(cases),
                         [](const auto& info)
                         {
                             // gtest allows only letters, digits and underscores in test names, so
                             // "11 bytes" becomes "11_bytes".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// RF64 ---------------------------------------------------------------------

Bytes rf64File(Rf64Fields f, std::vector<Chunk> list = {fmt16, data16})
{
    // Defaults to one fmt and one 200-byte data chunk after the ds64 chunk.
    return rf64(list, f);
}

TEST(WavLayoutRf64, AcceptsDataSizeFromDs64WithMarkerOrEqualField)
{
    // The data chunk's own size may be the 0xFFFFFFFF marker or equal the ds64 value; 198
    // disagrees with 200 and is refused.
    EXPECT_TRUE(layoutOf(rf64File({.dataSize = 200}, {fmt16, {"data", silence(200), 0xFFFFFFFF}})));
    EXPECT_TRUE(layoutOf(rf64File({.dataSize = 200})));
    EXPECT_FALSE(layoutOf(rf64File({.dataSize = 200}, {fmt16, {"data", silence(200), 198}})));
}

TEST(WavLayoutRf64, ZeroDs64DataSizeLeavesTheChunkSize)
{
    // A zero in ds64 falls back to the chunk's 200; with the marker as well, no size is left and
    // the file is refused.
    const auto layout = layoutOf(rf64File({.dataSize = 0}));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->dataSize, 200u);
    EXPECT_FALSE(layoutOf(rf64File({.dataSize = 0}, {fmt16, {"data", silence(200), 0xFFFFFFFF}})));
}

TEST(WavLayoutRf64, UsesDs64DataSizeOverTheChunkField)
{
    const auto layout =
        layoutOf(rf64File({.dataSize = 100}, {fmt16, {"data", silence(100), 0xFFFFFFFF}}));
    ASSERT_TRUE(layout);
    // 100 bytes of 2-byte mono frames give 50 frames.
    EXPECT_EQ(layout->dataSize, 100u);
    EXPECT_EQ(layout->frames, 50u);
}

TEST(WavLayoutRf64, RefusesSizesThatWouldWrap)
{
    // Sizes near 2^64: a fit test written as pos + 8 + size <= end would wrap.
    const uint64_t huge = 0xFFFFFFFFFFFFFFF0ull;
    EXPECT_FALSE(
        layoutOf(rf64File({.dataSize = huge}, {fmt16, {"data", silence(200), 0xFFFFFFFF}})));
    EXPECT_FALSE(layoutOf(rf64File({.riffSize = huge})));
    EXPECT_FALSE(layoutOf(rf64File({.riffSize = ~0ull})));
    // 2^32 + 200: the data size must not be cut to 32 bits (200 would fit).
    EXPECT_FALSE(layoutOf(
        rf64File({.dataSize = (1ull << 32) + 200}, {fmt16, {"data", silence(200), 0xFFFFFFFF}})));
}

TEST(WavLayoutRf64, ChecksTheDs64Chunk)
{
    // A ds64 body of 27 bytes is refused and one of 29 accepted.
    EXPECT_FALSE(layoutOf(rf64File({.ds64Size = 27})));
    EXPECT_TRUE(layoutOf(rf64File({.ds64Size = 29})));
    Bytes noDs64 = rf64File({});
    // Byte 12 is the first letter of the first chunk id, so the file no longer starts with ds64.
    noDs64[12] = 'J';
    EXPECT_FALSE(layoutOf(noDs64));
    // A ds64 body size reaching past the file.
    Bytes longDs64 = rf64File({});
    // Offset 16 is the ds64 size field and its body starts at 20, so size - 19 is one byte more
    // than remains.
    set32(longDs64, 16, longDs64.size() - 19);
    EXPECT_FALSE(layoutOf(longDs64));
}

TEST(WavLayoutRf64, NeedsFortyEightBytes)
{
    Bytes b = rf64File({}, {});
    // 12 header bytes, 8 of ds64 header and 28 of ds64 body, with no chunk after.
    ASSERT_EQ(b.size(), 48u);
    EXPECT_FALSE(layoutOf(b)); // no chunk after ds64
    b.pop_back();
    EXPECT_FALSE(layoutOf(b));
}

TEST(WavLayout, ShortExtensibleFormatAtTheFileEndIsNotReadPast)
{
    // The extension fields would lie past the last byte of the file.
    Bytes b = riff({{"fmt ", fmtBody({.bits = 16, .subFormat = 1, .bodySize = 18})}});
    // Drops spare capacity, so a read past the last byte leaves the allocation.
    b.shrink_to_fit();
    EXPECT_FALSE(layoutOf(b));
}

TEST(WavLayout, ReportsWhereTheSamplesAre)
{
    const Bytes b = riff({{"JUNK", silence(3)}, fmt16, {"data", silence(200)}});
    const auto layout = layoutOf(b);
    ASSERT_TRUE(layout);
    // 12 for RIFF, 8 + 4 for JUNK (3 bytes padded to 4), 8 for the fmt header give 32; data adds
    // 16 + 8 for 56.
    EXPECT_EQ(layout->fmtOffset, 12u + 8 + 4 + 8);
    EXPECT_EQ(layout->dataOffset, 12u + 8 + 4 + 8 + 16 + 8);
    EXPECT_EQ(layout->dataSize, 200u);
    EXPECT_EQ(layout->frames, 100u);
    EXPECT_EQ(layout->channels, 1);
    EXPECT_EQ(layout->sampleRate, 48000);
    EXPECT_EQ(layout->formatTag, 1);
}

TEST(WavLayout, FrameLimitAt48kHz)
{
    // 8-bit mono at 48000 Hz: 144000 frames, three seconds, is the most accepted.
    EXPECT_TRUE(layoutOf(withFormat({.bits = 8}, 144000)));
    EXPECT_FALSE(layoutOf(withFormat({.bits = 8}, 144001)));
}

TEST(WavLayout, RefusesNull)
{
    // A null pointer with a non-zero size is refused rather than read.
    EXPECT_FALSE(morvik::readWavLayout(nullptr, 100));
}

} // namespace
