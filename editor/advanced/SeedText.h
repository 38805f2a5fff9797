#pragma once

// The variation seed as the seed field shows and reads it.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace
{

// The leading decimal digits read as a 64-bit number and narrowed to 32 bits, so a
// value above the 32-bit range wraps; no digits read as 0. Unsigned arithmetic keeps
// even an over-long text defined (it wraps instead of overflowing).
inline std::uint32_t seedFromText(const juce::String& text)
{
    std::uint64_t value = 0;
    for (auto p = text.trimStart().getCharPointer(); juce::CharacterFunctions::isDigit(*p); ++p)
        value = value * 10u + static_cast<std::uint64_t>(*p - '0');
    return static_cast<std::uint32_t>(value);
}

inline juce::String seedText(std::uint32_t seed)
{
    return juce::String(static_cast<juce::uint64>(seed));
}

} // namespace
