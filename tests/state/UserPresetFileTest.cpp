/*
 * Tests userPresetTreeFromBytes on hand-built blocks in the binary-XML layout: a 4-byte magic
 * value, a 4-byte declared text length, the XML text and a zero byte. The tests cover which
 * root-tag spellings are accepted and how they come back, which malformed, hostile or wrongly
 * versioned blocks are refused, and the size limit of maxUserPresetBytes. They then save a tree
 * with userPresetTree and binaryFromTree and read it back, and check how listUserPresetFiles picks
 * and orders files in a folder. A Watchdog ends the program if the refusals take longer than 30
 * seconds.
 */
#include "UserPresetFile.h"
#include "BinaryXml.h"
#include "PresetFileScratch.h"
#include "StateTrees.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace morvik;
using namespace morvik::testing;

namespace
{

// JUCE's writeInt writes little-endian 32-bit values; casting 0xffffffff to int writes the same
// bytes that a declared length of -1 would.
juce::MemoryBlock blockWithText(const std::string& text, std::uint32_t declaredLength)
{
    juce::MemoryBlock block;
    // False makes the stream write from the start of the empty block instead of appending.
    juce::MemoryOutputStream out(block, false);
    out.writeInt(static_cast<int>(binaryXmlMagic));
    out.writeInt(static_cast<int>(declaredLength));
    out.write(text.data(), text.size());
    out.writeByte(0);
    // The flush sets the block's size to the bytes actually written before the block is returned.
    out.flush();
    return block;
}

// Declares the length of the text alone, without the trailing zero byte.
juce::MemoryBlock blockWithText(const std::string& text)
{
    return blockWithText(text, static_cast<std::uint32_t>(text.size()));
}

// Always adds one PARAM child, which is why accepted trees are expected to have exactly one child.
std::string rootText(const std::string& tag, const std::string& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + tag + " " + attributes +
           "><PARAM id=\"mix\" value=\"0.5\"/></" + tag + ">";
}

// A valid preset file of exactly `size` bytes, filled out by one long attribute.
juce::MemoryBlock presetOfSize(std::size_t size)
{
    const auto head = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <MORVIK ") +
                      "state_version=\"7\" stage_state_version=\"5\" pad=\"";
    const std::string tail = "\"/>";
    // The fill is what remains after the header, the closing zero byte, and the fixed text before
    // and after the padding, so the whole block comes out at `size` bytes.
    const auto fill = size - binaryXmlHeaderBytes - 1 - head.size() - tail.size();
    return blockWithText(head + std::string(fill, 'p') + tail);
}

juce::ValueTree fromBytes(const juce::MemoryBlock& block)
{
    return userPresetTreeFromBytes(block.getData(), block.getSize());
}

// The version pair that the reader accepts, used by every case meant to pass version checks.
const std::string versions = "state_version=\"7\" stage_state_version=\"5\"";

} // namespace

// Root tags match either of two names ignoring case, and the tree gets one fixed spelling for each
// name, whatever the case in the file.
TEST(UserPresetFile, AcceptsTheRootTagInAnyCaseAndGivesItTheExactSpelling)
{
    const struct
    {
        const char* tag;
        const char* spelled;
    } cases[] = {
        {"MORVIK", "MORVIK"},         {"morvik", "MORVIK"},         {"MorVik", "MORVIK"},
        {"NVX_morvik", "NVX_morvik"}, {"nvx_MORVIK", "NVX_morvik"},
    };
    for (const auto& c : cases)
    {
        const auto tree = fromBytes(blockWithText(rootText(c.tag, versions)));
        ASSERT_TRUE(tree.isValid()) << c.tag;
        EXPECT_EQ(tree.getType().toString(), c.spelled);
        EXPECT_EQ(tree.getNumChildren(), 1);
        EXPECT_EQ(tree["state_version"].toString(), "7");
    }
}

TEST(UserPresetFile, RefusesBadBytesQuickly)
{
    const morviktest::Watchdog watchdog("refusing bad preset bytes", std::chrono::seconds(30));
    // Each entity repeats the one before it ten times: a is 10 characters, so g would expand to
    // 10^7; this must be refused quickly rather than expanded.
    const std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE MORVIK [<!ENTITY a \"aaaaaaaaaa\">"
                             "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
                             "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                             "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e "
                             "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                             "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g "
                             "\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>"
                             "<MORVIK " +
                             versions + " presetName=\"&g;\"/>";
    const auto good = blockWithText(rootText("MORVIK", versions));
    auto wrongMagic = good;
    // Changes only the first byte of the magic value, so this case differs from the good block in
    // that byte alone.
    static_cast<char*>(wrongMagic.getData())[0] = 'X';

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        {"empty", {}},
        {"8 bytes", juce::MemoryBlock("VC2!\0\0\0\0", 8)},
        {"wrong magic", wrongMagic},
        {"length beyond the block", blockWithText(rootText("MORVIK", versions), 100000)},
        {"negative length", blockWithText(rootText("MORVIK", versions), 0xffffffffu)},
        {"zero length", blockWithText(rootText("MORVIK", versions), 0)},
        {"entity bomb", blockWithText(bomb)},
        {"deep nesting", blockWithText("<MORVIK " + versions + ">" +
                                       nested(200000, true).toStdString() + "</MORVIK>")},
        {"invalid UTF-8", blockWithText(rootText("MORVIK", versions + " presetName=\"\xc0\xaf\""))},
        {"other root", blockWithText(rootText("PRESET", versions))},
        {"state_version 0",
         blockWithText(rootText("MORVIK", "state_version=\"0\" stage_state_version=\"5\""))},
        {"state_version 8",
         blockWithText(rootText("MORVIK", "state_version=\"8\" stage_state_version=\"5\""))},
        {"stage_state_version 0",
         blockWithText(rootText("MORVIK", "state_version=\"7\" stage_state_version=\"0\""))},
        {"stage_state_version 6",
         blockWithText(rootText("MORVIK", "state_version=\"7\" stage_state_version=\"6\""))},
        {"no stage_state_version", blockWithText(rootText("MORVIK", "state_version=\"7\""))},
        {"no versions", blockWithText(rootText("MORVIK", "a=\"1\""))},
        {"plain XML without the block", juce::MemoryBlock(rootText("MORVIK", versions).data(),
                                                          rootText("MORVIK", versions).size())},
    };
    // Accepting the unchanged block first shows that each refusal below comes from its one change,
    // not from a broken base block.
    EXPECT_TRUE(fromBytes(good).isValid());
    for (const auto& c : cases)
        EXPECT_FALSE(fromBytes(c.bytes).isValid()) << c.what;
}

TEST(UserPresetFile, TakesUpToFourMebibytes)
{
    // The size limit counts the whole block, header and trailing zero included: exactly
    // maxUserPresetBytes is read, and one byte more is refused.
    const auto exact = presetOfSize(maxUserPresetBytes);
    ASSERT_EQ(exact.getSize(), 4194304u);
    EXPECT_TRUE(fromBytes(exact).isValid());
    const auto over = presetOfSize(maxUserPresetBytes + 1);
    ASSERT_EQ(over.getSize(), 4194305u);
    EXPECT_FALSE(fromBytes(over).isValid());
}

TEST(UserPresetFile, SavedTreeIsNamedMarkedAndHasItsValuesAsBaseline)
{
    auto sound = soundLikeTree();
    // The fingerprint comes out as lowercase hex without leading zeros: 0x00ab12ff gives "ab12ff".
    const auto saved = userPresetTree(sound, "Dub Room", 0x00ab12ffULL);
    EXPECT_EQ(saved["presetName"].toString(), "Dub Room");
    EXPECT_EQ(saved["presetId"].toString(), "USER:Dub Room");
    EXPECT_EQ(saved["loadedFingerprint"].toString(), "ab12ff");
    // The Baseline is rebuilt from the current PARAM values (0.25), replacing the 0.28 that
    // soundLikeTree put there.
    const auto baseline = saved.getChildWithName("Baseline");
    for (const char* id : {"evolve", "mix", "throw_trigger"})
        EXPECT_EQ(static_cast<double>(baseline[id]), 0.25) << id;

    // A round trip through binaryFromTree must give bytes that the reader accepts.
    const auto bytes = binaryFromTree(saved);
    const auto read = fromBytes(bytes);
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read["presetName"].toString(), "Dub Room");
    // The file name is the preset name plus the ".morvikpreset" extension.
    EXPECT_EQ(userPresetFile(juce::File("/p"), "Dub Room").getFullPathName(),
              "/p/Dub Room.morvikpreset");
}

// Only regular files directly in the folder count, with the extension matched in any case; a
// directory with that name, a file in a subfolder, a FIFO and a symlink to /dev/zero are all left
// out.
TEST(UserPresetFile, ListsRegularPresetFilesSortedIgnoringCase)
{
    ScratchFolder scratch;
    const juce::MemoryBlock any("x", 1);
    for (const char* name : {"b.morvikpreset", "A.MORVIKPRESET", "a.morvikpreset", "c.txt",
                             "Dub.MorvikPreset", "d.morvikpreset.bak"})
        scratch.write(name, any);
    ASSERT_TRUE(scratch.folder.getChildFile("x.morvikpreset").createDirectory());
    ASSERT_TRUE(scratch.folder.getChildFile("sub").createDirectory());
    scratch.write("sub/e.morvikpreset", any);
    const auto fifo = scratch.folder.getChildFile("f.morvikpreset").getFullPathName();
    ASSERT_EQ(::mkfifo(fifo.toRawUTF8(), 0600), 0);
    const auto zero = scratch.folder.getChildFile("z.morvikpreset").getFullPathName();
    ASSERT_EQ(::symlink("/dev/zero", zero.toRawUTF8()), 0);

    juce::StringArray names;
    for (const auto& file : listUserPresetFiles(scratch.folder))
        names.add(file.getFileName());
    // Sorting ignores case, and the two names that differ only in case come out as A.MORVIKPRESET
    // and then a.morvikpreset.
    EXPECT_EQ(names.joinIntoString(","),
              "A.MORVIKPRESET,a.morvikpreset,b.morvikpreset,Dub.MorvikPreset");
    // An empty File and a missing folder both give an empty list, and an empty folder gives an
    // empty preset file.
    EXPECT_TRUE(listUserPresetFiles(juce::File()).isEmpty());
    EXPECT_TRUE(listUserPresetFiles(scratch.folder.getChildFile("missing")).isEmpty());
    EXPECT_EQ(userPresetFile(juce::File(), "x"), juce::File());
}
