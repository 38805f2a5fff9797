#pragma once

#include <juce_core/juce_core.h>

#include <pwd.h>

namespace novarilumex::paths
{

// The reentrant user-database lookup by user id, as getpwuid_r; tests pass their own.
using UserDatabaseLookup = int (*)(uid_t, passwd*, char*, size_t, passwd**);

// The current user's home folder as the user database records it, deliberately not $HOME
// so that a changed environment does not move the folders. Empty when the lookup fails,
// finds no entry, or the entry holds no home folder that is valid UTF-8.
juce::String homeFromUserDatabase(UserDatabaseLookup lookup = ::getpwuid_r);

} // namespace novarilumex::paths
