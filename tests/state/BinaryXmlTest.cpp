/*
 * Tests binaryFromTree and treeFromBinary, which store a ValueTree as a block: four magic bytes, a
 * little-endian length, single-line UTF-8 XML text and a closing zero byte. blockWithText builds
 * such blocks by hand with whatever length the caller declares, so the reader's refusals can be
 * probed. Each refusal shows up as an invalid tree.
 */
#include "BinaryXml.h"
#include "StateTrees.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace morvik;
using namespace morvik::testing;

namespace
{

// Writes the header fields with JUCE's little-endian writeInt and never derives the length from
// the text, so a caller can declare a length that disagrees with the bytes that follow.
juce::MemoryBlock blockWithText(const juce::String& text, std::uint32_t declaredLength)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(static_cast<int>(binaryXmlMagic));
    out.writeInt(static_cast<int>(declaredLength));
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
    // Flushing sets the block's size to the bytes written so far, before the block is returned.
    out.flush();
    return block;
}

juce::ValueTree read(const juce::MemoryBlock& block)
{
    return treeFromBinary(block.getData(), block.getSize());
}

} // namespace

TEST(BinaryXml, WritesTheHostBlockLayout)
{
    const auto block = binaryFromTree(soundLikeTree());
    const auto* bytes = static_cast<const char*>(block.getData());
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::memcmp(bytes, "VC2!", 4), 0);
    // The stored length leaves out the 9 framing bytes (4 magic, 4 length and the final zero), so
    // 100 bytes of text give a 109-byte block.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    const juce::String text(juce::CharPointer_UTF8(bytes + 8));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <MORVIK "));
    EXPECT_FALSE(text.containsChar('\n'));
}

TEST(BinaryXml, ReadsBackWhatItWrites)
{
    const auto tree = soundLikeTree();
    const auto read =
        treeFromBinary(binaryFromTree(tree).getData(), binaryFromTree(tree).getSize());
    ASSERT_TRUE(read.isValid());
    EXPECT_TRUE(read.isEquivalentTo(throughJuceXml(tree)));
    // Writing the read tree again must give identical bytes, so repeated save and load cycles
    // cannot drift.
    EXPECT_EQ(binaryFromTree(read), binaryFromTree(tree));
}

TEST(BinaryXml, RefusesBadLengthsAndHeaders)
{
    const juce::String text("<MORVIK state_version=\"7\"/>");
    const auto exact = static_cast<std::uint32_t>(text.getNumBytesAsUTF8());
    EXPECT_TRUE(read(blockWithText(text, exact)).isValid());

    struct Case
    {
        const char* what;
        std::uint32_t length;
    };
    const Case cases[] = {
        {"zero length", 0},
        {"length past the block", exact + 2},
        {"largest length", 0xffffffffu},
        {"negative as a signed length", 0x80000000u},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(read(blockWithText(text, c.length)).isValid()) << c.what;

    // The length may include the zero byte: the text stops at it.
    EXPECT_TRUE(read(blockWithText(text, exact + 1)).isValid());
    // A shorter length cuts the element and so refuses it.
    EXPECT_FALSE(read(blockWithText(text, exact - 3)).isValid());

    auto wrongMagic = blockWithText(text, exact);
    wrongMagic[0] = 'W';
    EXPECT_FALSE(read(wrongMagic).isValid());

    const auto whole = blockWithText(text, exact);
    // Size 0 holds no header, 4 ends inside it and 8 ends right after it, so none of them leaves
    // any text to read.
    for (size_t size : {0, 4, 8})
        EXPECT_FALSE(treeFromBinary(whole.getData(), size).isValid()) << size;
    EXPECT_FALSE(treeFromBinary(nullptr, 100).isValid());
}

TEST(BinaryXml, RefusesTextThatIsNotUtf8OrNotGuarded)
{
    const auto badUtf8 = juce::String::fromUTF8("<MORVIK a=\"x\"/>");
    auto block = blockWithText(badUtf8, static_cast<std::uint32_t>(badUtf8.getNumBytesAsUTF8()));
    // Offset 8 skips the header, and index 11 of the text is the x inside the quotes; it is
    // overwritten with 0xff, a byte that is never valid in UTF-8.
    block[8 + 11] = static_cast<char>(0xff);
    EXPECT_FALSE(read(block).isValid());

    // The nesting goes far deeper than the sixteen levels GuardedXmlTest accepts, and a binary
    // block must be refused for depth just as plain text is.
    const juce::String deep = nested(5000, true);
    EXPECT_FALSE(
        read(blockWithText(deep, static_cast<std::uint32_t>(deep.getNumBytesAsUTF8()))).isValid());
}
