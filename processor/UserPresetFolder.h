#pragma once

#include "UserPaths.h"

#include <juce_core/juce_core.h>

namespace morvik
{

// The user preset folder: "NOVARILUMEX/Morvik/User Presets" inside `applicationData` when
// that is an existing folder, otherwise the product's "Presets" folder in the maker's
// per-user tree (the empty juce::File when that cannot be determined). Creates nothing.
juce::File userPresetFolder(const juce::File& applicationData,
                            novarilumex::paths::UserDatabaseLookup lookup = ::getpwuid_r);

} // namespace morvik
