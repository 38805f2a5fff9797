#include "UserPresetFolder.h"

namespace morvik
{

juce::File userPresetFolder(const juce::File& applicationData,
                            novarilumex::paths::UserDatabaseLookup lookup)
{
    // A child of the empty file would lie at the filesystem root.
    if (applicationData.getFullPathName().isNotEmpty())
    {
        const auto folder = applicationData.getChildFile("NOVARILUMEX")
                                .getChildFile("Morvik")
                                .getChildFile("User Presets");
        if (folder.isDirectory())
            return folder;
    }
    return novarilumex::paths::userProductData("Morvik", "Presets", lookup);
}

} // namespace morvik
