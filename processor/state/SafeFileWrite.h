#pragma once

#include <juce_core/juce_core.h>

namespace morvik
{

// Writes `bytes` as the file `target` so that the target is either the complete new
// content or exactly what it was before: the bytes go to a temporary file beside it,
// which must open, take every byte, flush to disk and show the expected size before it is
// moved into place. With `replace` false an existing target (of any kind) is never
// touched and the write fails. Any failure removes the temporary file and returns false.
bool writeFileThroughTemporary(const juce::File& target, const juce::MemoryBlock& bytes,
                               bool replace);

} // namespace morvik
