#include "Utf8Text.h"

#include <limits>

namespace morvik
{

bool textFromUtf8(const char* bytes, std::size_t size, juce::String& text)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    const int length = static_cast<int>(size);
    if (!juce::CharPointer_UTF8::isValidString(bytes, length))
        return false;
    text = juce::String::fromUTF8(bytes, length);
    return true;
}

} // namespace morvik
