#pragma once

#include <juce_core/juce_core.h>

namespace morvik
{

// The largest imported impulse and the largest A/B slot that a tree may carry.
constexpr int maxImpulseBytes = 2097152;
constexpr int maxCompareSlotBytes = 3145728;

// Checks memory-block text (juce::MemoryBlock::toBase64Encoding: the byte count, ".",
// then six bits per character) before decoding it into `out`. The empty text is the empty
// block. Refuses, leaving `out` untouched: no ".", a count that is not 1 to 8 decimal
// digits or exceeds `maxBytes`, a character count that does not match the byte count,
// and any character outside the encoding's alphabet (JUCE's decoder would skip it or
// read it as zero bits, so a damaged text would pass as different bytes).
bool decodeBlock(const juce::String& text, int maxBytes, juce::MemoryBlock& out);

} // namespace morvik
