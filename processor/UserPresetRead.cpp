/*
 * Reads a user preset file into memory under a size cap and turns its bytes into a checked preset
 * tree.
 */
#include "UserPresetRead.h"

#include "ImpulseFileRead.h"
#include "UserPresetFile.h"

namespace morvik
{

juce::ValueTree readUserPresetFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!readRegularFile(file, static_cast<std::int64_t>(maxUserPresetBytes), bytes))
        return {};
    return userPresetTreeFromBytes(bytes.getData(), bytes.getSize());
}

} // namespace morvik
