/*
 * Tests writeFileThroughTemporary(target, bytes, replace), which writes the target through a
 * temporary file and leaves no other entry behind. It refuses an existing target unless replace is
 * set, replaces a symbolic link itself rather than the file it names, and after a failed write the
 * folder's entries are unchanged.
 */
#include "SafeFileWrite.h"
#include "PresetFileScratch.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace morvik;
using namespace morvik::testing;

namespace
{

// The block holds the characters without the terminating zero.
juce::MemoryBlock text(const char* s)
{
    return juce::MemoryBlock(s, std::strlen(s));
}

juce::MemoryBlock contentOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

} // namespace

TEST(SafeFileWrite, WritesANewFileAndLeavesNoTemporaryBehind)
{
    ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile("New.morvikpreset");
    EXPECT_TRUE(writeFileThroughTemporary(target, text("new"), false));
    EXPECT_EQ(contentOf(target), text("new"));
    EXPECT_EQ(scratch.names(), juce::StringArray("New.morvikpreset"));
}

TEST(SafeFileWrite, ReplacesOnlyWhenAllowed)
{
    ScratchFolder scratch;
    const auto target = scratch.write("Old.morvikpreset", text("old"));
    EXPECT_FALSE(writeFileThroughTemporary(target, text("new"), false));
    EXPECT_EQ(contentOf(target), text("old"));
    EXPECT_EQ(scratch.names(), juce::StringArray("Old.morvikpreset"));

    // With replace the content changes, yet the folder still holds a single entry under the same
    // name.
    EXPECT_TRUE(writeFileThroughTemporary(target, text("newer"), true));
    EXPECT_EQ(contentOf(target), text("newer"));
    EXPECT_EQ(scratch.names(), juce::StringArray("Old.morvikpreset"));
}

TEST(SafeFileWrite, ReplacingALinkReplacesTheLinkNotTheFileItNames)
{
    ScratchFolder scratch;
    const auto elsewhere = scratch.write("elsewhere", text("keep"));
    const auto target = scratch.folder.getChildFile("Linked.morvikpreset");
    ASSERT_EQ(
        ::symlink(elsewhere.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()),
        0);
    // A link already at the name counts as an existing target, so it takes replace to write there.
    EXPECT_FALSE(writeFileThroughTemporary(target, text("new"), false));
    EXPECT_TRUE(writeFileThroughTemporary(target, text("new"), true));
    EXPECT_EQ(contentOf(elsewhere), text("keep"));
    EXPECT_FALSE(target.isSymbolicLink());
    EXPECT_EQ(contentOf(target), text("new"));
}

TEST(SafeFileWrite, FailuresWriteNothing)
{
    ScratchFolder scratch;
    const auto folder = scratch.folder.getChildFile("x.morvikpreset");
    ASSERT_TRUE(folder.createDirectory());
    const auto inner = folder.getChildFile("inside");
    ASSERT_TRUE(inner.create());

    juce::String longName;
    for (int i = 0; i < 100; ++i)
        longName += juce::String::fromUTF8("\xe6\xbc\xa2"); // 300 bytes: beyond 255 per name

    // Each case must fail, keep x.morvikpreset as the only entry and leave the file inside that
    // folder in place, so a failed replace never removes a folder that is in the way. Empty bytes
    // are refused outright.
    const struct
    {
        const char* what;
        juce::File target;
        bool replace;
        juce::MemoryBlock bytes;
    } cases[] = {
        {"folder in the way", folder, true, text("x")},
        {"folder in the way, no replace", folder, false, text("x")},
        {"name too long", scratch.folder.getChildFile(longName + ".morvikpreset"), true, text("x")},
        {"missing folder", scratch.folder.getChildFile("no").getChildFile("a.morvikpreset"), true,
         text("x")},
        {"no path", juce::File(), true, text("x")},
        {"no bytes", scratch.folder.getChildFile("empty.morvikpreset"), true, {}},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(writeFileThroughTemporary(c.target, c.bytes, c.replace)) << c.what;
        EXPECT_EQ(scratch.names(), juce::StringArray("x.morvikpreset")) << c.what;
        EXPECT_TRUE(inner.existsAsFile()) << c.what;
    }
}
