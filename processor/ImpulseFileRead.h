#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace morvik
{

// The most bytes an imported impulse file may hold (2 MiB).
constexpr std::int64_t maxImpulseFileBytes = 2097152;

// Reads a whole regular file of 1..maxBytes bytes into `bytes`. Anything else (a
// folder, a FIFO or device, a missing or unreadable path, a file of the wrong size
// or one that changed size while being read) gives false and leaves `bytes` empty.
// The type and size are checked before the file is opened, and the open cannot
// block, so a FIFO named like a WAV file never stalls the caller.
bool readRegularFile(const juce::File& file, std::int64_t maxBytes, juce::MemoryBlock& bytes);

} // namespace morvik
