/*
 * Tests treeFromHostState, which takes raw host bytes either as the binary block or as plain XML
 * text and gives the same tree from both. It refuses null, empty, zero-led and over-large input,
 * and markup declarations such as a DOCTYPE.
 */
#include "HostStateReader.h"
#include "BinaryXml.h"
#include "StateTrees.h"

#include <gtest/gtest.h>

#include <vector>

using namespace morvik;
using namespace morvik::testing;

TEST(HostStateReader, ReadsBinaryStateAndPlainXmlText)
{
    const auto tree = soundLikeTree();
    const auto block = binaryFromTree(tree);
    EXPECT_TRUE(
        treeFromHostState(block.getData(), block.getSize()).isEquivalentTo(throughJuceXml(tree)));

    const auto text = tree.createXml()->toString();
    const auto fromText = treeFromHostState(text.toRawUTF8(), text.getNumBytesAsUTF8());
    EXPECT_TRUE(fromText.isEquivalentTo(throughJuceXml(tree)));
}

TEST(HostStateReader, RefusesSizesAndFormsOutsideTheRules)
{
    const char xml[] = "<MORVIK/>";
    EXPECT_FALSE(treeFromHostState(xml, 0).isValid());
    EXPECT_FALSE(treeFromHostState(nullptr, 9).isValid());

    // The valid element sits at the front, and spaces pad the buffer to one byte past
    // maxHostStateBytes; the same buffer cut to exactly the limit is accepted.
    std::vector<char> tooLarge(maxHostStateBytes + 1, ' ');
    std::copy(xml, xml + 9, tooLarge.begin());
    EXPECT_FALSE(treeFromHostState(tooLarge.data(), tooLarge.size()).isValid());
    EXPECT_TRUE(treeFromHostState(tooLarge.data(), maxHostStateBytes).isValid());

    const char zeroFirst[] = "\0<MORVIK/>";
    EXPECT_FALSE(treeFromHostState(zeroFirst, sizeof(zeroFirst) - 1).isValid());

    const juce::String bomb("<!DOCTYPE a [<!ENTITY x \"xx\">]><MORVIK a=\"&x;\"/>");
    EXPECT_FALSE(treeFromHostState(bomb.toRawUTF8(), bomb.getNumBytesAsUTF8()).isValid());
}
