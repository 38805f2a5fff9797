#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace morvik
{

// True for well-formed UTF-8: no overlong forms, surrogates, code points above U+10FFFF or
// cut sequences. JUCE's own check lets overlong forms through, and its decoder turns them
// into ASCII, so an overlong '"' or '<' would mean markup to the parser that a byte-wise
// check had taken for text.
bool isStrictUtf8(const char* bytes, std::size_t size);

// Sets `text` from bytes of strict UTF-8; false (and `text` untouched) otherwise. The text
// ends at a zero byte.
bool textFromUtf8(const char* bytes, std::size_t size, juce::String& text);

} // namespace morvik
