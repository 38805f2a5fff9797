/*
 * Checks, before JUCE's XML parser sees text from outside, that the text is strict UTF-8 and has
 * the plain element shape XmlShapeLimits allows. hasPlainXmlShape first refuses any "<!", then
 * checks the UTF-8, then runs one pass of ShapeScanner over the raw bytes. The scanner descends
 * recursively: scanDocument skips the prolog and scans one root element, which recurses through
 * attributes, content and child elements. All of these share one cursor and the depth and element
 * counters. Nothing after the root's closing tag is read.
 */
#include "XmlShape.h"

#include "Utf8Text.h"

#include <cstdint>
#include <cstring>

namespace morvik
{

namespace
{

// Space and the bytes 9 to 13 (tab, line feed, vertical tab, form feed, carriage return) count as
// whitespace.
bool isSpace(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// The ASCII characters JUCE's parser takes into element and attribute names. Names with
// other characters are refused rather than guessed at.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

char lowerAscii(char c)
{
    // Only A to Z change, so comparing against the lower-case entity names lets "&AMP;" match
    // "amp;".
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The -1 for a non-hex character is the failure sign that scanReference tests.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Walks the UTF-8 bytes of the text, which must be strict UTF-8: every structural character
// is ASCII and no byte of a multi-byte sequence is, so the parser, which reads characters,
// meets markup exactly where this scanner does.
class ShapeScanner
{
public:
    // The cursor has no size bound. Each loop stops at the zero byte that ends toRawUTF8's text,
    // because none of the characters a loop waits for is zero.
    explicit ShapeScanner(const char* text) : p(text) {}

    // Only whitespace and closed processing instructions may come before the root, and the root
    // must begin exactly where the prolog ends.
    bool scanDocument() { return skipProlog() && scanElement(); }

private:
    // p is shared by all scan methods, and each method leaves it just past what it accepted. depth
    // counts the open elements around the cursor. elements counts every element started so far.
    // scanElement checks both against XmlShapeLimits.
    const char* p;
    int depth = 0;
    int elements = 0;

    void skipSpaces()
    {
        while (isSpace(*p))
            ++p;
    }

    // The cursor does not move. A mismatch at the terminating zero ends the comparison before
    // anything past the text is read.
    bool startsWith(const char* word) const
    {
        for (int i = 0; word[i] != 0; ++i)
            if (p[i] != word[i])
                return false;
        return true;
    }

    bool startsWithIgnoringCase(const char* word) const
    {
        for (int i = 0; word[i] != 0; ++i)
            if (lowerAscii(p[i]) != word[i])
                return false;
        return true;
    }

    // Whitespace and processing instructions such as the XML declaration.
    bool skipProlog()
    {
        for (;;)
        {
            skipSpaces();
            // Returns without advancing, leaving the cursor on what should be the root's '<'.
            if (!startsWith("<?"))
                return true;
            p += 2;
            // The body of an instruction is skipped unread, so it may hold any bytes except "?>".
            // An instruction left unclosed refuses the text.
            while (*p != 0 && !startsWith("?>"))
                ++p;
            if (*p == 0)
                return false;
            p += 2;
        }
    }

    bool scanName()
    {
        const char* start = p;
        while (isNameChar(*p))
            ++p;
        return p != start;
    }

    // One reference after its '&': a predefined entity, or a character number in range.
    bool scanReference()
    {
        // Each name is matched together with its ';'. So "&lt" without a semicolon falls through
        // to the '#' test and is refused.
        ++p;
        for (const char* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        {
            if (startsWithIgnoringCase(name))
            {
                p += std::strlen(name);
                return true;
            }
        }
        if (*p != '#')
            return false;
        ++p;
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;
        // The digit caps keep code far inside int64 before the range check. The cap is tested
        // before each further digit is added. Worked cases: "&#x41;" gives 65 and passes, "&#0;"
        // gives 0 and is refused, "&#x110000;" exceeds 0x10ffff and is refused.
        const int maxDigits = hex ? 8 : 12;
        std::int64_t code = 0;
        int digits = 0;
        for (; *p != ';'; ++p, ++digits)
        {
            const int digit = hex ? hexValue(*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (digit < 0 || digits == maxDigits)
                return false;
            code = code * (hex ? 16 : 10) + digit;
        }
        ++p;
        // An empty number such as "&#;" leaves digits at 0 and is refused.
        return digits > 0 && code > 0 && code <= 0x10ffff;
    }

    bool scanQuoted()
    {
        // Only the same quote character that opened the value ends it, so a value opened with '"'
        // may contain '\''.
        const char quote = *p++;
        while (*p != quote)
        {
            if (*p == 0)
                return false;
            if (*p == '&')
            {
                if (!scanReference())
                    return false;
            }
            else
            {
                ++p;
            }
        }
        ++p;
        return true;
    }

    bool scanAttribute()
    {
        if (!scanName())
            return false;
        skipSpaces();
        if (*p++ != '=')
            return false;
        skipSpaces();
        return (*p == '"' || *p == '\'') && scanQuoted();
    }

    // From the character after "<name" up to and including "/>" or ">". Sets `empty`.
    bool scanAttributes(bool& empty)
    {
        for (int attributes = 0;; ++attributes)
        {
            // spaced is taken before whitespace is skipped, so only the first attribute must be
            // set off from the name. "<a=\"1\">" is refused, while "<a b=\"1\"c=\"2\">" passes.
            const bool spaced = isSpace(*p);
            skipSpaces();
            if (startsWith("/>") || *p == '>')
            {
                empty = *p == '/';
                p += empty ? 2 : 1;
                return true;
            }
            // The limit is tested only when another attribute would start. An element with exactly
            // 256 attributes passes, and a 257th is refused.
            if (attributes == XmlShapeLimits::maxAttributesPerElement)
                return false;
            if ((attributes == 0 && !spaced) || !scanAttribute())
                return false;
        }
    }

    bool scanClosingTag()
    {
        // Steps over "</", then reads a name, optional whitespace and '>'. Returning ends the
        // enclosing scanContent and so the element.
        p += 2;
        if (!scanName())
            return false;
        skipSpaces();
        return *p++ == '>';
    }

    bool scanContent()
    {
        for (;;)
        {
            // Reaching the end of the text inside an element means the element was never closed.
            if (*p == 0)
                return false;
            if (*p == '<')
            {
                // A '<' not followed by '/' must start a child element. "<?" or a '<' before a
                // space fails scanName and refuses the text.
                if (p[1] == '/')
                    return scanClosingTag();
                if (!scanElement())
                    return false;
            }
            else if (*p == '&')
            {
                if (!scanReference())
                    return false;
            }
            else
            {
                ++p;
            }
        }
    }

    // Recursion is bounded by XmlShapeLimits::maxDepth.
    bool scanElement()
    {
        // Both counters rise before they are compared, so a 17th nested level or a 4097th element
        // is refused.
        if (*p != '<' || ++depth > XmlShapeLimits::maxDepth ||
            ++elements > XmlShapeLimits::maxElements)
            return false;
        ++p;
        bool empty = false;
        if (!scanName() || !scanAttributes(empty))
            return false;
        // An element closed with "/>" has neither content nor a closing tag.
        if (!empty && !scanContent())
            return false;
        // Only a completed element lowers depth, so depth always equals the number of elements
        // open around the cursor.
        --depth;
        return true;
    }
};

} // namespace

bool hasPlainXmlShape(const juce::String& text)
{
    // The whole string is searched, so "<!" inside an attribute value, or after the root where the
    // scanner never looks, also refuses the text.
    if (text.contains("<!"))
        return false;
    const char* bytes = text.toRawUTF8();
    // Strictness is checked first because the scanner relies on every structural byte being ASCII.
    // The size comes from getNumBytesAsUTF8, and the scanner stops at the zero terminator.
    return isStrictUtf8(bytes, text.getNumBytesAsUTF8()) && ShapeScanner(bytes).scanDocument();
}

} // namespace morvik
