#pragma once

#include "UserHome.h"

#include <juce_core/juce_core.h>

namespace novarilumex::paths
{

// The per-user folder of a product inside the maker's folder tree ("NOVARILUMEX" under
// the user's ~/.config), then `sub` when it is not empty. The empty juce::File when the
// home folder cannot be determined: callers must test for it before asking for a child,
// since a child of the empty file lies at the filesystem root. Nothing is created here.
juce::File userProductData(const juce::String& product, const juce::String& sub,
                           UserDatabaseLookup lookup = ::getpwuid_r);

// The folder "Shared" that all of the maker's plug-ins share.
juce::File settingsRoot(UserDatabaseLookup lookup = ::getpwuid_r);

} // namespace novarilumex::paths
