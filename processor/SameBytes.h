#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace morvik
{

// Byte equality of two blocks. juce::MemoryBlock's own comparison hands memcmp the null
// data pointer of an empty block, which is undefined even for a length of zero.
inline bool sameBytes(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() &&
           (a.isEmpty() || std::memcmp(a.getData(), b.getData(), a.getSize()) == 0);
}

} // namespace morvik
