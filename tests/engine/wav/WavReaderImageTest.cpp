/*
 * Checks buildWavReaderImage: from a file's bytes and its layout from readWavLayout it yields a
 * plain RIFF file with only fmt and data, equal to what the builder makes directly.
 */
#include "WavReaderImage.h"
#include "WavBuilder.h"
#include "WavLayout.h"

#include <gtest/gtest.h>

using namespace wavtest;

namespace
{

// Bytes i * 7 + 1 taken mod 256, so a misplaced or shifted copy shows as a mismatch.
Bytes pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

TEST(WavReaderImage, KeepsOnlyFormatAndDataOfAnRf64File)
{
    const Format format{.channels = 2, .bits = 24};
    const Bytes data = pattern(600);
    const Bytes file = rf64(
        {{"JUNK", {}}, {"fmt ", fmtBody(format)}, {"LIST", pattern(9)}, {"data", data, 0xFFFFFFFF}},
        {.dataSize = 600});
    const auto layout = morvik::readWavLayout(file.data(), file.size());
    ASSERT_TRUE(layout);
    // RF64 input comes out as plain RIFF, with the JUNK and LIST chunks dropped.
    EXPECT_EQ(morvik::buildWavReaderImage(file.data(), *layout), wav(format, data));
}

TEST(WavReaderImage, KeepsTheWholeFormatAndPadsOddData)
{
    const Format format{.bits = 8, .subFormat = 1, .extensionSize = 24, .bodySize = 42};
    const Bytes data = pattern(101);
    const Bytes file = riff({{"fmt ", fmtBody(format)}, {"data", data}});
    const auto layout = morvik::readWavLayout(file.data(), file.size());
    ASSERT_TRUE(layout);
    const Bytes image = morvik::buildWavReaderImage(file.data(), *layout);

    // All 42 fmt bytes are kept and the 101 data bytes get a pad byte, leaving the image even in
    // size.
    EXPECT_EQ(image, riff({{"fmt ", fmtBody(format)}, {"data", data}}));
    EXPECT_EQ(image.size() % 2, 0u);
    const auto again = morvik::readWavLayout(image.data(), image.size());
    ASSERT_TRUE(again);
    // The pad is not counted: parsing the image again still gives 101 frames.
    EXPECT_EQ(again->frames, 101u);
}

} // namespace
