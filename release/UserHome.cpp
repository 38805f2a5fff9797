/*
 * Reads the real user id's home folder from the user database through the given lookup, returning
 * an empty string on any failure.
 */
#include "UserHome.h"

#include <unistd.h>

#include <cstring>
#include <vector>

namespace novarilumex::paths
{

namespace
{
// Fixed scratch space for the entry's strings; an entry too large for it makes getpwuid_r fail,
// which yields the empty string.
constexpr size_t lookupBufferBytes = 16384;
}

juce::String homeFromUserDatabase(UserDatabaseLookup lookup)
{
    std::vector<char> buffer(lookupBufferBytes);
    passwd entry{};
    passwd* found = nullptr;
    if (lookup(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};

    const char* home = found->pw_dir;
    if (home == nullptr)
        return {};
    const auto length = static_cast<int>(std::strlen(home));
    if (!juce::CharPointer_UTF8::isValidString(home, length))
        return {};
    return juce::String::fromUTF8(home, length);
}

} // namespace novarilumex::paths
