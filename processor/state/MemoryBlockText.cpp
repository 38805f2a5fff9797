/*
 * Checks the text form of a memory block byte by byte with C string functions, and only then hands
 * the whole text to JUCE's decoder and swaps the result into the caller's block.
 */
#include "MemoryBlockText.h"

#include <cstdint>
#include <cstring>

namespace morvik
{

namespace
{

constexpr int maxCountDigits = 8;

bool isBlockChar(char c)
{
    return c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= '0' && c <= '9');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Works on the UTF-8 bytes: the count and the characters after "." must all be ASCII, so
// wherever a check passes, byte positions equal character positions.
bool decodeBlock(const juce::String& text, int maxBytes, juce::MemoryBlock& out)
{
    if (text.isEmpty())
    {
        out.reset();
        return true;
    }

    const char* raw = text.toRawUTF8();
    const char* dot = std::strchr(raw, '.');
    if (dot == nullptr)
        return false;
    // One to eight digits keep the count below 10^8, so the int64 sum cannot overflow.
    const auto countDigits = dot - raw;
    if (countDigits < 1 || countDigits > maxCountDigits)
        return false;

    std::int64_t count = 0;
    for (const char* c = raw; c != dot; ++c)
    {
        if (!isDigit(*c))
            return false;
        count = count * 10 + (*c - '0');
    }
    if (count > maxBytes)
        return false;

    const char* body = dot + 1;
    const auto bodyChars = static_cast<std::int64_t>(std::strlen(body));
    // Six bits per character, rounded up: 1 byte needs (8 + 4) / 6 = 2 characters, 3 bytes need
    // (24 + 4) / 6 = 4, and 4 bytes need 36 / 6 = 6.
    if (bodyChars != (8 * count + 4) / 6)
        return false;
    for (const char* c = body; *c != 0; ++c)
        if (!isBlockChar(*c))
            return false;

    juce::MemoryBlock decoded;
    if (!decoded.fromBase64Encoding(text))
        return false;
    out.swapWith(decoded);
    return true;
}

} // namespace morvik
