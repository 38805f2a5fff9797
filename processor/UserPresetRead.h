#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace morvik
{

// The tree a user preset file holds, ready for restoreTree: the file is read only when it
// is a regular file of at most maxUserPresetBytes (never blocking on a FIFO, never reading
// past the cap), then checked by userPresetTreeFromBytes. An invalid tree when anything
// fails.
juce::ValueTree readUserPresetFile(const juce::File& file);

} // namespace morvik
