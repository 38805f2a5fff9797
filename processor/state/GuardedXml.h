#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace morvik
{

// The one reader for XML that comes from outside the running plug-in: host state, A/B
// slots, undo snapshots and preset files. JUCE's own path is not safe for such input: its
// parser expands DOCTYPE entities without limit and recurses without limit on nesting, and
// ValueTree::fromXml decodes "base64:" attributes with an unchecked size. Every function
// here returns nothing (nullptr or an invalid tree) for input it refuses, including input
// that runs out of memory, and never throws.

// Parses text that passes hasPlainXmlShape; nullptr otherwise.
std::unique_ptr<juce::XmlElement> parseGuardedXml(const juce::String& text);

// The value tree of an element: properties are the attribute texts, children the child
// elements (text between elements is dropped, as ValueTree has no place for it). Refuses
// "base64:" attribute names, repeated attribute names, and elements beyond XmlShapeLimits.
juce::ValueTree treeFromGuardedXml(const juce::XmlElement& xml);

// parseGuardedXml followed by treeFromGuardedXml.
juce::ValueTree treeFromXmlText(const juce::String& text);

// treeFromXmlText on bytes that must be strict UTF-8 (refused otherwise).
juce::ValueTree treeFromUtf8Xml(const char* bytes, std::size_t size);

} // namespace morvik
