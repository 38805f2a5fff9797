#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>

namespace morvik
{

// The block layout of juce::AudioProcessor::copyXmlToBinary, in which host state, sound
// snapshots and user preset files hold a tree: the magic number, the length n of the XML
// text (both 32-bit little-endian), n bytes of single-line UTF-8 XML, a zero byte.
constexpr std::uint32_t binaryXmlMagic = 0x21324356;
constexpr std::size_t binaryXmlHeaderBytes = 8;

// The tree written in that layout, byte for byte as copyXmlToBinary writes its XML.
// An invalid tree gives an empty block.
juce::MemoryBlock binaryFromTree(const juce::ValueTree& tree);

// Reads a block in that layout through the guarded reader. Refuses (invalid tree) a
// wrong magic number, a length of zero or beyond the block, text that is not UTF-8, and
// anything the guarded reader refuses. Bytes after the XML text are not looked at.
juce::ValueTree treeFromBinary(const void* data, std::size_t size);

} // namespace morvik
