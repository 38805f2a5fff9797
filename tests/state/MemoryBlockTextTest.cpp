/*
 * Tests decodeBlock, which reads the text JUCE's toBase64Encoding writes into a MemoryBlock: a
 * decimal byte count, a full stop, then characters from JUCE's own alphabet. Text that breaks this
 * form, or a count above maxBytes, is refused, and a refusal leaves the output block unchanged.
 */
#include "MemoryBlockText.h"

#include <gtest/gtest.h>

using namespace morvik;

namespace
{

juce::String textOf(int bytes)
{
    // Each byte is set to i * 37 + 11 cut to a char, so neighbouring bytes differ and the text is
    // not one repeated character.
    juce::MemoryBlock block(static_cast<size_t>(bytes), true);
    for (int i = 0; i < bytes; ++i)
        block[i] = static_cast<char>(i * 37 + 11);
    return block.toBase64Encoding();
}

} // namespace

TEST(MemoryBlockText, AcceptsAndRefusesByTheCheckedForm)
{
    struct Case
    {
        const char* what;
        juce::String text;
        int maxBytes;
        bool accepted;
        size_t bytes;
    };
    // Three bytes hold 24 bits, exactly four 6-bit characters, so three or five characters are
    // refused. Leading zeros count as digits, so nine digits fail even though their value is 3.
    const Case cases[] = {
        {"empty text", "", 16, true, 0},
        {"empty block", "0.", 16, true, 0},
        {"three bytes, four characters", "3.ABCD", 16, true, 3},
        {"three bytes, three characters", "3.ABC", 16, false, 0},
        {"three bytes, five characters", "3.ABCDE", 16, false, 0},
        {"leading zeros in the count", "003.ABCD", 16, true, 3},
        {"nine digits", "000000003.ABCD", 16, false, 0},
        {"starts with the full stop", ".ABCD", 16, false, 0},
        {"no full stop", "3ABCD", 16, false, 0},
        {"sign in the count", "+3.ABCD", 16, false, 0},
        {"space in the count", " 3.ABCD", 16, false, 0},
        {"count above the limit", "3.ABCD", 2, false, 0},
        {"character outside the alphabet", "3.AB-D", 16, false, 0},
        {"standard base64 padding", "3.AB==", 16, false, 0},
        {"non-ASCII character", juce::String::fromUTF8("3.AB\xc3\xa9"), 16, false, 0},
        {"full stop and plus are in the alphabet", "3..+.+", 16, true, 3},
        {"real block of 1000 bytes", textOf(1000), 1000, true, 1000},
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock out;
        EXPECT_EQ(decodeBlock(c.text, c.maxBytes, out), c.accepted) << c.what;
        if (c.accepted)
        {
            EXPECT_EQ(out.getSize(), c.bytes) << c.what;
        }
    }
}

TEST(MemoryBlockText, DecodesWhatJuceEncodes)
{
    juce::MemoryBlock original;
    // Appends one byte of each int, 257 bytes in all, matching the limit passed below.
    for (int i = 0; i < 257; ++i)
        original.append(&i, 1);
    juce::MemoryBlock out;
    ASSERT_TRUE(decodeBlock(original.toBase64Encoding(), 257, out));
    EXPECT_EQ(out, original);
}

TEST(MemoryBlockText, ImpulseAndSlotLimitsDifferAtTheBoundary)
{
    const auto text = textOf(maxImpulseBytes + 1);
    juce::MemoryBlock out;
    EXPECT_FALSE(decodeBlock(text, maxImpulseBytes, out));
    // The slot limit is larger than the impulse limit, so a block one byte past the impulse limit
    // still decodes under the slot limit.
    EXPECT_TRUE(decodeBlock(text, maxCompareSlotBytes, out));
    EXPECT_EQ(out.getSize(), static_cast<size_t>(maxImpulseBytes + 1));
}

TEST(MemoryBlockText, RefusalLeavesTheOutputUntouched)
{
    juce::MemoryBlock out("abc", 3);
    EXPECT_FALSE(decodeBlock("3.AB", 16, out));
    EXPECT_EQ(out, juce::MemoryBlock("abc", 3));
}
