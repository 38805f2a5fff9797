/*
 * Tests the desktop boundary: openLinkWithDesktop and the replaceable Outside table returned by
 * outside(). OpenLinkTest writes a recording xdg-open script into a scratch bin folder and narrows
 * PATH to it, so a launch leaves its argument count and first argument in a file that
 * waitForRecord polls for. Other tests check which addresses are refused, that ScopedOutside
 * restores the real functions, and the shape of the built-in addresses.
 */
#include "Outside.h"
#include "Addresses.h"

#include <gtest/gtest.h>

#include <cstdlib>

using novarilumex::release::openLinkWithDesktop;
using novarilumex::release::Outside;
using novarilumex::release::outside;
using novarilumex::release::ScopedOutside;

namespace
{

// Points PATH at a private folder for one test, so the only `xdg-open` that can start is a
// recorder written there.
class PrivatePath
{
public:
    explicit PrivatePath(const juce::File& folder)
    {
        // An unset PATH is saved as empty and comes back empty, not unset.
        if (const char* old = std::getenv("PATH"))
            saved = old;
        ::setenv("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~PrivatePath() { ::setenv("PATH", saved.toRawUTF8(), 1); }

private:
    juce::String saved;
};

class OpenLinkTest : public ::testing::Test
{
protected:
    juce::TemporaryFile scratch;
    juce::File bin = scratch.getFile();
    juce::File record = bin.getChildFile("arguments.txt");

    void SetUp() override { ASSERT_TRUE(bin.createDirectory()); }
    void TearDown() override { bin.deleteRecursively(); }

    void writeRecorder()
    {
        const auto opener = bin.getChildFile("xdg-open");
        // The script writes a .part file and renames it, so the test never reads a half-written
        // record.
        ASSERT_TRUE(opener.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" +
                                               record.getFullPathName() + ".part\"\n/bin/mv \"" +
                                               record.getFullPathName() + ".part\" \"" +
                                               record.getFullPathName() + "\"\n",
                                           false, false, "\n"));
        ASSERT_TRUE(opener.setExecutePermission(true));
    }

    juce::StringArray waitForRecord()
    {
        // Polls up to 500 × 10 ms, five seconds in all, because the record may appear after
        // openLinkWithDesktop returns.
        for (int i = 0; i < 500 && !record.existsAsFile(); ++i)
            juce::Thread::sleep(10);
        juce::StringArray lines;
        lines.addLines(record.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }
};

} // namespace

TEST_F(OpenLinkTest, HandsTheAddressOverAsOneArgumentWithoutAShell)
{
    writeRecorder();
    PrivatePath path(bin);
    // Characters a shell would act on must arrive unchanged.
    const juce::String address = "https://a.example/x?q=%20&b=$(touch%20owned);`id`|x'\"";
    ASSERT_TRUE(openLinkWithDesktop(address));
    const auto lines = waitForRecord();
    ASSERT_EQ(lines.size(), 2);
    // Exactly one argument, equal to the address character for character, and the substitution in
    // it never ran.
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], address);
    EXPECT_FALSE(bin.getChildFile("owned").exists());
}

TEST_F(OpenLinkTest, ReportsAMissingOpener)
{
    PrivatePath path(bin);
    // No xdg-open exists on the private PATH, so the launch reports failure.
    EXPECT_FALSE(openLinkWithDesktop("https://a.example/"));
}

TEST_F(OpenLinkTest, RefusesWhatIsNotAPlainAddress)
{
    writeRecorder();
    PrivatePath path(bin);
    // Empty text, option-like text, plain paths, missing or malformed schemes, a space, a newline
    // and non-ASCII bytes are each refused before any launch.
    for (const char* address :
         {"", "--help", "-x:y", "/etc/passwd", "file name:x", ":x", "http:", "1http://a.example",
          "https://a.example/a b", "https://a.example/\n", "mailto:\xc3\xa9@a.example"})
        EXPECT_FALSE(openLinkWithDesktop(address)) << address;
    // A short wait gives any opener that did start time to write its record.
    juce::Thread::sleep(50);
    EXPECT_FALSE(record.exists());
}

TEST(OutsideTest, ScopedReplacementIsRestored)
{
    int opened = 0;
    {
        Outside fake;
        fake.openLink = [&](const juce::String&)
        {
            ++opened;
            return true;
        };
        // nowMs is replaced too, so the scope swaps the whole table and restores every entry.
        fake.nowMs = [] { return juce::int64{42}; };
        ScopedOutside scope(std::move(fake));
        EXPECT_TRUE(outside().openLink("https://a.example/"));
        EXPECT_EQ(outside().nowMs(), 42);
    }
    EXPECT_EQ(opened, 1);
    // The real clock is back.
    EXPECT_GT(outside().nowMs(), juce::int64{1'600'000'000'000});
    EXPECT_TRUE(outside().copyText);
    // The restored userDatabase is the system getpwuid_r, whose signature fakeLookup in the preset
    // folder tests copies.
    EXPECT_EQ(outside().userDatabase, &::getpwuid_r);
}

TEST(OutsideTest, AddressesHaveTheShapeTheLinksNeed)
{
    const juce::String site = novarilumex::release::siteAddress;
    const juce::String mail = novarilumex::release::supportEmail;
    EXPECT_TRUE(site.startsWith("https://"));
    // No trailing slash, because the links append paths that begin with one.
    EXPECT_FALSE(site.endsWithChar('/'));
    EXPECT_TRUE(mail.containsChar('@'));
}
