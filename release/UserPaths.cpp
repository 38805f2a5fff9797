#include "UserPaths.h"

namespace novarilumex::paths
{

namespace
{

// Only an absolute home is trusted: anything else would resolve against the host's
// working folder.
juce::File makerRoot(UserDatabaseLookup lookup)
{
    const auto home = homeFromUserDatabase(lookup);
    if (!home.startsWithChar('/'))
        return {};
    return juce::File(home).getChildFile(".config").getChildFile("NOVARILUMEX");
}

} // namespace

juce::File userProductData(const juce::String& product, const juce::String& sub,
                           UserDatabaseLookup lookup)
{
    const auto root = makerRoot(lookup);
    if (root.getFullPathName().isEmpty())
        return {};
    const auto folder = root.getChildFile(product);
    return sub.isEmpty() ? folder : folder.getChildFile(sub);
}

juce::File settingsRoot(UserDatabaseLookup lookup)
{
    return userProductData("Shared", {}, lookup);
}

} // namespace novarilumex::paths
