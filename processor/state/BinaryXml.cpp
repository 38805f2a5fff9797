/*
 * Converts trees to and from the length-prefixed XML block layout. It writes a placeholder length
 * and patches it once the text size is known, and reads back through the guarded XML reader.
 */
#include "BinaryXml.h"

#include "GuardedXml.h"

namespace morvik
{

juce::MemoryBlock binaryFromTree(const juce::ValueTree& tree)
{
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return {};

    // The stream has its own scope so that it is finished before the block size is read.
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out(block, false);
        out.writeInt(static_cast<int>(binaryXmlMagic));
        out.writeInt(0);
        xml->writeTo(out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte(0);
    }
    const auto textBytes = juce::ByteOrder::swapIfBigEndian(
        static_cast<std::uint32_t>(block.getSize() - binaryXmlHeaderBytes - 1));
    block.copyFrom(&textBytes, 4, sizeof(textBytes));
    return block;
}

juce::ValueTree treeFromBinary(const void* data, std::size_t size)
{
    if (data == nullptr || size <= binaryXmlHeaderBytes)
        return {};
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != binaryXmlMagic)
        return {};
    const std::size_t textBytes = juce::ByteOrder::littleEndianInt(bytes + 4);
    if (textBytes == 0 || textBytes > size - binaryXmlHeaderBytes)
        return {};

    return treeFromUtf8Xml(bytes + binaryXmlHeaderBytes, textBytes);
}

} // namespace morvik
