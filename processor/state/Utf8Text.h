#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace morvik
{

// Sets `text` from bytes of UTF-8; false (and `text` untouched) for bytes that are not
// valid UTF-8, which juce::String cannot hold faithfully. Text stops at a zero byte.
bool textFromUtf8(const char* bytes, std::size_t size, juce::String& text);

} // namespace morvik
