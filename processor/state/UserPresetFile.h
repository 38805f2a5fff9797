#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>

namespace morvik
{

// A user preset file is the sound state tree as one binary XML block (BinaryXml.h),
// named after the preset with this extension, at most this many bytes long.
inline constexpr const char* userPresetExtension = ".morvikpreset";
constexpr std::size_t maxUserPresetBytes = 4194304;

// The tree a user preset file's bytes hold, ready for restoreTree; an invalid tree when
// they must be refused: more than maxUserPresetBytes, not a binary XML block the guarded
// reader accepts, a root that is not the sound tree in any letter case, or a
// state_version outside 1..7 or stage_state_version outside 1..5 (a missing one counts
// as 0). The root's type is given its exact spelling, since restoreTree takes only that.
juce::ValueTree userPresetTreeFromBytes(const void* data, std::size_t size);

// The sound tree as a user preset stores it: named `name`, identified as "USER:" + name,
// marked as loaded with `fingerprint`, with a baseline equal to its parameter values.
// `soundTree` is the processor's sound tree and is changed in place.
juce::ValueTree userPresetTree(juce::ValueTree soundTree, const juce::String& name,
                               std::uint64_t fingerprint);

// The file a preset of the cleaned name `name` is saved as in `folder`; no file when the
// folder is unknown (a child of the empty file would lie at the filesystem root).
juce::File userPresetFile(const juce::File& folder, const juce::String& name);

// The user presets in `folder`: the regular files directly in it (links followed) whose
// extension is userPresetExtension in any letter case, sorted by name ignoring case. Empty
// when the folder is unknown, missing or unreadable.
juce::Array<juce::File> listUserPresetFiles(const juce::File& folder);

} // namespace morvik
