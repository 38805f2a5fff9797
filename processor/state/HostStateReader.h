#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace morvik
{

// The largest host state the plug-in accepts.
constexpr std::size_t maxHostStateBytes = 16777216;

// The tree in bytes a host hands back: binary XML, or else (when the first byte is not
// zero) plain XML text of exactly `size` bytes, as a host or an earlier build may have
// stored it. Both go through the guarded reader. Refuses (invalid tree) a null pointer,
// sizes outside 1..maxHostStateBytes and everything neither form accepts.
juce::ValueTree treeFromHostState(const void* data, std::size_t size);

} // namespace morvik
