/*
 * Checks how userProductData and settingsRoot derive folders from the home field of a
 * user-database lookup, using fakeLookup in place of the real database. fakeLookup answers from
 * the global `answer` and records the uid and buffer size it was asked with, so each test sets
 * `answer` before every call. Only an absolute home folder of valid UTF-8 gives a folder; every
 * other answer, including lookup errors and missing entries, gives an empty path.
 */
#include "UserPaths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace novarilumex::paths;

namespace
{

// The answer the fake user database gives; tests never read the real one.
struct FakeAnswer
{
    // A non-zero value is returned as the lookup's error code, with no entry.
    int error = 0;
    // False means the user was not found: return code 0 and a null result.
    bool found = true;
    // Null leaves pw_dir null in an entry that is otherwise found.
    const char* home = "/home/ann";
};

FakeAnswer answer;
uid_t askedUid = 0;
size_t askedBufferBytes = 0;

// Same signature as getpwuid_r: the entry's strings live in the caller's buffer, and *result
// points at the entry only on success.
int fakeLookup(uid_t uid, passwd* entry, char* buffer, size_t bytes, passwd** result)
{
    askedUid = uid;
    askedBufferBytes = bytes;
    *result = nullptr;
    if (answer.error != 0)
        return answer.error;
    if (!answer.found)
        return 0;
    // A found entry with no recorded home keeps pw_dir null, not a pointer left from an earlier
    // call.
    entry->pw_dir = nullptr;
    if (answer.home != nullptr)
    {
        // Copies at most bytes - 1 characters and ends the buffer with a zero byte on the next
        // line, so pw_dir is terminated even when the home is longer than the buffer.
        std::strncpy(buffer, answer.home, bytes - 1);
        buffer[bytes - 1] = 0;
        entry->pw_dir = buffer;
    }
    *result = entry;
    return 0;
}

// Stores `given` in the shared `answer` before the lookup runs, which is the order fakeLookup
// needs.
juce::String presetFolderWith(const FakeAnswer& given)
{
    answer = given;
    return userProductData("Morvik", "Presets", fakeLookup).getFullPathName();
}

} // namespace

TEST(UserPaths, FolderFollowsTheUserDatabaseHome)
{
    struct Case
    {
        const char* what;
        FakeAnswer given;
        const char* expected;
    };
    // A trailing slash gives the same folder as without one, and the filesystem root gives
    // /.config directly under "/".
    const Case cases[] = {
        {"absolute home", {0, true, "/home/ann"}, "/home/ann/.config/NOVARILUMEX/Morvik/Presets"},
        {"trailing slash", {0, true, "/home/ann/"}, "/home/ann/.config/NOVARILUMEX/Morvik/Presets"},
        {"filesystem root", {0, true, "/"}, "/.config/NOVARILUMEX/Morvik/Presets"},
        {"relative home", {0, true, "home/ann"}, ""},
        {"tilde home", {0, true, "~ann"}, ""},
        {"empty home", {0, true, ""}, ""},
        {"no home recorded", {0, true, nullptr}, ""},
        {"home not UTF-8", {0, true, "/home/\xff"}, ""},
        {"no entry", {0, false, nullptr}, ""},
        {"lookup error", {EIO, true, "/home/ann"}, ""},
        {"buffer too small", {ERANGE, true, "/home/ann"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presetFolderWith(c.given), juce::String(c.expected)) << c.what;
}

// With the default FakeAnswer, this checks that the lookup is asked for getuid() with a 16384-byte
// buffer.
TEST(UserPaths, AsksForTheCurrentUserWithASixteenKilobyteBuffer)
{
    presetFolderWith({});
    EXPECT_EQ(askedUid, getuid());
    EXPECT_EQ(askedBufferBytes, 16384u);
}

TEST(UserPaths, EmptySubFolderGivesTheProductFolderAndSharedIsTheSettingsRoot)
{
    answer = {0, true, "/home/ann"};
    EXPECT_EQ(userProductData("Morvik", {}, fakeLookup).getFullPathName(),
              "/home/ann/.config/NOVARILUMEX/Morvik");
    EXPECT_EQ(settingsRoot(fakeLookup).getFullPathName(), "/home/ann/.config/NOVARILUMEX/Shared");
    // A relative home makes settingsRoot give an empty File, just as it does for userProductData.
    answer = {0, true, "relative"};
    EXPECT_EQ(settingsRoot(fakeLookup), juce::File());
}

// Uses a real, freshly made temporary folder as home, so the check on .config existing runs
// against an actual filesystem.
TEST(UserPaths, NamesFoldersWithoutCreatingThem)
{
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("morvik-home", "");
    ASSERT_TRUE(home.createDirectory());
    const auto homeText = home.getFullPathName().toStdString();
    // `answer.home` points into homeText, so homeText must stay alive until the lookups below are
    // done.
    answer = {0, true, homeText.c_str()};

    const auto folder = userProductData("Morvik", "Presets", fakeLookup);
    const auto shared = settingsRoot(fakeLookup);
    EXPECT_TRUE(folder.isAChildOf(home));
    EXPECT_TRUE(shared.isAChildOf(home));
    // Naming the preset and shared folders must not create .config under the home folder.
    EXPECT_FALSE(home.getChildFile(".config").exists());

    home.deleteRecursively();
}
