/*
 * Pins down the text the product shows for each plug-in format: the label formatName gives, the
 * three-line summary productSummary builds around it, the CRLF support report supportReport fills
 * in, and the byte escaping percentEncode does. Every test compares exact strings, so a change to
 * wording, spacing or line endings must be made here as well.
 */
#include "ProductTexts.h"

#include <gtest/gtest.h>

using namespace novarilumex::release;
using Wrapper = juce::AudioProcessor::WrapperType;

TEST(ProductTextsTest, FormatNamesCoverEveryWrapper)
{
    // Only VST3 and AudioUnit get a real label. Every other wrapper type, Undefined included,
    // falls back to one shared placeholder. The loop checks that whichever label is chosen reaches
    // both the summary and the report.
    const std::pair<Wrapper, const char*> table[] = {
        {juce::AudioProcessor::wrapperType_VST3, "VST3"},
        {juce::AudioProcessor::wrapperType_AudioUnit, "AUv2"},
        {juce::AudioProcessor::wrapperType_Undefined, "Format unavailable"},
        {juce::AudioProcessor::wrapperType_VST, "Format unavailable"},
        {juce::AudioProcessor::wrapperType_Standalone, "Format unavailable"},
        {juce::AudioProcessor::wrapperType_AudioUnitv3, "Format unavailable"},
        {juce::AudioProcessor::wrapperType_LV2, "Format unavailable"},
    };
    for (const auto& [wrapper, name] : table)
    {
        EXPECT_EQ(formatName(wrapper), name);
        // The test uses startsWith rather than equality because the later summary lines do not
        // depend on the format. The double spaces around each bar are part of the expected text.
        EXPECT_TRUE(productSummary(wrapper).startsWith(juce::String("Morvik 1.0.0  |  ") + name +
                                                       "  |  x86_64\n"));
        EXPECT_TRUE(
            supportReport(wrapper).contains(juce::String("\r\nPlugin format: ") + name + "\r\n"));
    }
}

TEST(ProductTextsTest, SummaryIsThreeLinesWithoutATrailingBreak)
{
    EXPECT_EQ(productSummary(juce::AudioProcessor::wrapperType_VST3),
              "Morvik 1.0.0  |  VST3  |  x86_64\n"
              "Shape rhythmic delay and spatial motion.\n"
              "NOVARILUMEX  |  Free to create. Pay if you love it.");
}

TEST(ProductTextsTest, ReportEndsEveryLineWithCrLf)
{
    // The operating-system line comes from the running machine, so it is the only line that varies
    // between machines. The Message heading is followed by an empty CRLF line for the user to fill
    // in.
    const juce::String expected = "Plugin: Morvik\r\n"
                                  "Version/build: 1.0.0\r\n"
                                  "Operating system: " +
                                  juce::SystemStats::getOperatingSystemName() +
                                  "\r\n"
                                  "Architecture: x86_64\r\n"
                                  "Plugin format: AUv2\r\n"
                                  "Host and version: [fill in]\r\n"
                                  "Type: [Feedback / Bug report]\r\n"
                                  "\r\n"
                                  "Message:\r\n"
                                  "\r\n"
                                  "Steps to reproduce (optional):\r\n"
                                  "Expected behaviour:\r\n"
                                  "Actual behaviour:\r\n";
    const auto report = supportReport(juce::AudioProcessor::wrapperType_AudioUnit);
    EXPECT_EQ(report, expected);
    // No bare line feed anywhere.
    EXPECT_EQ(report.replace("\r\n", "").indexOfChar('\n'), -1);
}

TEST(ProductTextsTest, PercentEncodeTable)
{
    // Letters, digits and ~_.- pass through unchanged. Every other byte becomes % plus two
    // uppercase hex digits, so '%' itself becomes %25. A multibyte UTF-8 character gives one
    // escape per byte, as the two fromUTF8 rows show.
    const std::pair<juce::String, const char*> table[] = {
        {"", ""},
        {"a b&c", "a%20b%26c"},
        {" ", "%20"},
        {"\n", "%0A"},
        {"\r\n", "%0D%0A"},
        {juce::String::fromUTF8("\xe2\x80\x93"), "%E2%80%93"},
        {"~_.-", "~_.-"},
        {"AZaz09", "AZaz09"},
        {"[x]/?=+%", "%5Bx%5D%2F%3F%3D%2B%25"},
        {juce::String::fromUTF8("\xc3\xbf"), "%C3%BF"},
    };
    for (const auto& [text, encoded] : table)
        EXPECT_EQ(percentEncode(text), encoded) << text;
}
