/*
 * Checks isStrictUtf8 against a table of valid and malformed byte sequences, and checks that
 * textFromUtf8 writes its output string only when the bytes pass.
 */
#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace morvik;

TEST(Utf8Text, AcceptsOnlyStrictUtf8)
{
    struct Case
    {
        const char* what;
        const char* bytes;
        bool strict;
    };
    const Case cases[] = {
        {"ASCII", "plain <text>", true},
        {"two bytes", "\xc3\xa9", true},
        {"three bytes", "\xe2\x82\xac", true},
        {"four bytes", "\xf0\x9f\x8e\xb8", true},
        {"highest code point", "\xf4\x8f\xbf\xbf", true},
        {"overlong quote", "\xc0\xa2", false},
        {"overlong three bytes", "\xe0\x80\xbc", false},
        {"overlong four bytes", "\xf0\x80\x80\xbc", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"above the highest code point", "\xf4\x90\x80\x80", false},
        {"cut sequence", "\xe2\x82", false},
        {"lone continuation byte", "\xa2", false},
        {"continuation missing", "\xe2\x41\x41", false},
        {"invalid lead byte", "\xff", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isStrictUtf8(c.bytes, std::strlen(c.bytes)), c.strict) << c.what;
}

TEST(Utf8Text, MakesTextOnlyFromStrictBytes)
{
    juce::String text("kept");
    // A refused sequence returns false and leaves the earlier text unchanged.
    EXPECT_FALSE(textFromUtf8("\xc0\xa2", 2, text));
    EXPECT_EQ(text, "kept");
    // The length 5 counts bytes, not characters: four ASCII bytes plus a two-byte sequence.
    EXPECT_TRUE(textFromUtf8("caf\xc3\xa9", 5, text));
    EXPECT_EQ(text, juce::String::fromUTF8("caf\xc3\xa9"));
}
