#pragma once

#include <juce_core/juce_core.h>

namespace morvik
{

// Limits on XML that reaches the plug-in from outside. The plug-in's own trees are four
// levels deep with a few dozen elements and attributes, far inside these.
struct XmlShapeLimits
{
    static constexpr int maxDepth = 16;
    static constexpr int maxElements = 4096;
    static constexpr int maxAttributesPerElement = 256;
};

// True when `text` holds one XML element in the plain form the plug-in writes, within
// XmlShapeLimits: optional processing instructions before the root, elements with quoted
// attributes, text and the predefined or numeric character references. Everything else
// is refused before JUCE's parser sees it: text that is not strict UTF-8, "<!" in any form (DOCTYPE
// and its entities, CDATA, comments), other references, and nesting that would exhaust the stack.
// Text after the root element is ignored, as the parser ignores it.
bool hasPlainXmlShape(const juce::String& text);

} // namespace morvik
