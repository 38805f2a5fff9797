/*
 * Tests which folder userPresetFolder picks, given an application data folder and a home directory
 * read through an injected user-database lookup. The fixture builds a scratch tree under a
 * temporary file and points fakeHome at a home inside it, so the real account is never read;
 * TearDown deletes the tree and clears fakeHome again.
 */
#include "UserPresetFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The user database's answer; the real home is never looked at.
const char* fakeHome = nullptr;

// Has the shape of getpwuid_r: with no home it returns 0 and a null result, otherwise it copies
// the home into the caller's buffer, truncated to fit, and points pw_dir at that copy.
int fakeLookup(uid_t, passwd* entry, char* buffer, size_t bytes, passwd** result)
{
    *result = nullptr;
    if (fakeHome == nullptr)
        return 0;
    std::strncpy(buffer, fakeHome, bytes - 1);
    buffer[bytes - 1] = 0;
    entry->pw_dir = buffer;
    *result = entry;
    return 0;
}

class UserPresetFolderTest : public ::testing::Test
{
protected:
    juce::TemporaryFile scratch;
    juce::File root = scratch.getFile();
    juce::File appData = root.getChildFile("appdata");
    juce::File userPresets =
        appData.getChildFile("NOVARILUMEX").getChildFile("Morvik").getChildFile("User Presets");
    // home must outlive each lookup, because fakeHome points into its UTF-8 text.
    juce::String home = root.getChildFile("home").getFullPathName();
    juce::File productPresets = juce::File(home)
                                    .getChildFile(".config")
                                    .getChildFile("NOVARILUMEX")
                                    .getChildFile("Morvik")
                                    .getChildFile("Presets");

    void SetUp() override
    {
        ASSERT_TRUE(root.createDirectory());
        fakeHome = home.toRawUTF8();
    }
    void TearDown() override
    {
        root.deleteRecursively();
        fakeHome = nullptr;
    }
};

} // namespace

TEST_F(UserPresetFolderTest, PrefersAnExistingUserPresetsFolder)
{
    ASSERT_TRUE(userPresets.createDirectory());
    EXPECT_EQ(morvik::userPresetFolder(appData, fakeLookup), userPresets);
}

TEST_F(UserPresetFolderTest, FallsBackToTheProductFolderWithoutCreatingIt)
{
    EXPECT_EQ(morvik::userPresetFolder(appData, fakeLookup), productPresets);
    ASSERT_TRUE(userPresets.create()); // a file of that name is not a folder
    EXPECT_EQ(morvik::userPresetFolder(appData, fakeLookup), productPresets);
    EXPECT_FALSE(productPresets.exists());
    EXPECT_EQ(morvik::userPresetFolder(juce::File(), fakeLookup), productPresets)
        << "no application data folder: never a path at the filesystem root";
}

TEST_F(UserPresetFolderTest, NoFolderWhenTheHomeIsUnknownOrRelative)
{
    fakeHome = nullptr;
    // A missing home and a relative home both give an empty File, so no folder is offered at all.
    EXPECT_EQ(morvik::userPresetFolder(appData, fakeLookup), juce::File());
    fakeHome = "home/ann";
    EXPECT_EQ(morvik::userPresetFolder(appData, fakeLookup), juce::File());
}
