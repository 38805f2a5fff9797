/*
 * Tests readUserPresetFile against the size limit and against files that are not plain regular
 * files. PresetFolder gives each test its own scratch folder, removed on destruction, and
 * presetOfSize builds a binary XML preset padded to an exact byte count so the limit can be met
 * and exceeded by one byte. The special-file cases run under a watchdog, so a read that blocks
 * fails the test instead of hanging it.
 */
#include "UserPresetRead.h"
#include "BinaryXml.h"
#include "UserPresetFile.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct PresetFolder
{
    // getNonexistentChildFile picks a name not yet in use, so a folder left by an earlier run is
    // not reused.
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("morvik-preset-read", "", false);
    PresetFolder() { folder.createDirectory(); }
    ~PresetFolder() { folder.deleteRecursively(false); }

    juce::File write(const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const auto file = folder.getChildFile(name);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        return file;
    }
};

// A valid preset file of exactly `size` bytes, filled out by one long attribute.
juce::MemoryBlock presetOfSize(std::size_t size)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <MORVIK "
                             "state_version=\"7\" stage_state_version=\"5\" pad=\"";
    const std::string tail = "\"/>";
    // The 9 bytes outside the text are the 4-byte magic, the 4-byte length and the trailing zero,
    // so the block is exactly size bytes; size must exceed 9 plus the head and tail or the count
    // wraps.
    const auto text = head + std::string(size - 9 - head.size() - tail.size(), 'p') + tail;
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(static_cast<int>(morvik::binaryXmlMagic));
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    out.flush();
    return block;
}

} // namespace

TEST(UserPresetRead, ReadsRegularFilesUpToFourMebibytes)
{
    PresetFolder scratch;
    const auto exact =
        scratch.write("exact.morvikpreset", presetOfSize(morvik::maxUserPresetBytes));
    // maxUserPresetBytes is 4 MiB, 4194304 bytes, and is accepted; 4194305 is refused below.
    ASSERT_EQ(exact.getSize(), 4194304);
    EXPECT_TRUE(morvik::readUserPresetFile(exact).isValid());

    const auto over =
        scratch.write("over.morvikpreset", presetOfSize(morvik::maxUserPresetBytes + 1));
    ASSERT_EQ(over.getSize(), 4194305);
    EXPECT_FALSE(morvik::readUserPresetFile(over).isValid());

    // A link to a good file is read like the file.
    const auto link = scratch.folder.getChildFile("link.morvikpreset");
    ASSERT_EQ(::symlink(exact.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()),
              0);
    EXPECT_TRUE(morvik::readUserPresetFile(link).isValid());
}

TEST(UserPresetRead, RefusesSpecialFilesQuickly)
{
    // Twenty seconds bounds the whole test; a FIFO or an endless device that blocked the read
    // would trip it.
    const morviktest::Watchdog watchdog("reading special preset files", std::chrono::seconds(20));
    PresetFolder scratch;
    const auto at = [&](const char* name) { return scratch.folder.getChildFile(name); };
    ASSERT_EQ(::mkfifo(at("fifo.morvikpreset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", at("zero.morvikpreset").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(::symlink(at("fifo.morvikpreset").getFullPathName().toRawUTF8(),
                        at("fifolink.morvikpreset").getFullPathName().toRawUTF8()),
              0);
    ASSERT_TRUE(at("x.morvikpreset").createDirectory());
    ASSERT_TRUE(at("empty.morvikpreset").create());

    const struct
    {
        const char* what;
        juce::File file;
    } cases[] = {
        {"no path", juce::File()},
        {"missing file", at("missing.morvikpreset")},
        {"empty file", at("empty.morvikpreset")},
        {"FIFO without a writer", at("fifo.morvikpreset")},
        {"link to a FIFO", at("fifolink.morvikpreset")},
        {"link to /dev/zero", at("zero.morvikpreset")},
        {"folder", at("x.morvikpreset")},
        // Claims a size of zero yet has content.
        {"file whose size is not its content", juce::File("/proc/self/status")},
    };
    // Each case must give an invalid tree.
    for (const auto& c : cases)
        EXPECT_FALSE(morvik::readUserPresetFile(c.file).isValid()) << c.what;
}
