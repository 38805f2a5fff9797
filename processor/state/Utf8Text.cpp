/*
 * Checks bytes against strict UTF-8 before JUCE converts them. Each lead byte sets a sequence
 * length and a range for the second byte, and the remaining bytes must be continuations. A
 * sequence cut short at the end fails.
 */
#include "Utf8Text.h"

#include <limits>

namespace morvik
{

namespace
{

bool isContinuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// The length of the sequence a lead byte starts and the lowest and highest allowed
// second byte, which rule out overlong forms, surrogates and values above U+10FFFF.
struct SequenceRule
{
    int length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

bool ruleFor(unsigned char lead, SequenceRule& rule)
{
    // 0xC0, 0xC1 and 0xF5 and above reach the final else: the first two only start overlong forms,
    // and the rest lie above U+10FFFF.
    if (lead >= 0xc2 && lead <= 0xdf)
        rule = {2, 0x80, 0xbf};
    else if (lead == 0xe0)
        rule = {3, 0xa0, 0xbf};
    else if (lead == 0xed)
        rule = {3, 0x80, 0x9f};
    else if (lead >= 0xe1 && lead <= 0xef)
        rule = {3, 0x80, 0xbf};
    else if (lead == 0xf0)
        rule = {4, 0x90, 0xbf};
    else if (lead >= 0xf1 && lead <= 0xf3)
        rule = {4, 0x80, 0xbf};
    else if (lead == 0xf4)
        rule = {4, 0x80, 0x8f};
    else
        return false;
    return true;
}

} // namespace

bool isStrictUtf8(const char* bytes, std::size_t size)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size;)
    {
        const unsigned char lead = data[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        SequenceRule rule{};
        // The length check comes before any indexing, so a sequence cut off at the end never reads
        // past size.
        if (!ruleFor(lead, rule) || size - i < static_cast<std::size_t>(rule.length))
            return false;
        if (data[i + 1] < rule.secondLow || data[i + 1] > rule.secondHigh)
            return false;
        for (int k = 2; k < rule.length; ++k)
            if (!isContinuation(data[i + static_cast<std::size_t>(k)]))
                return false;
        i += static_cast<std::size_t>(rule.length);
    }
    return true;
}

bool textFromUtf8(const char* bytes, std::size_t size, juce::String& text)
{
    // JUCE takes an int length, so larger input is refused rather than cut short by the cast.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !isStrictUtf8(bytes, size))
        return false;
    text = juce::String::fromUTF8(bytes, static_cast<int>(size));
    return true;
}

} // namespace morvik
