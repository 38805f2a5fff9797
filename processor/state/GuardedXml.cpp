/*
 * Parses XML text into a ValueTree under fixed shape limits. hasPlainXmlShape screens the text
 * before JUCE parses it, and the result is converted element by element with depth, element and
 * attribute caps. Any refusal or allocation failure yields nullptr or an invalid tree, never a
 * partial tree.
 */
#include "GuardedXml.h"

#include "Utf8Text.h"
#include "XmlShape.h"

#include <new>

namespace morvik
{

namespace
{

struct ConversionBudget
{
    // Shared by the whole recursive conversion, so the cap counts elements across all branches,
    // the root included.
    int elementsLeft = XmlShapeLimits::maxElements;
};

bool copyAttributes(const juce::XmlElement& xml, juce::ValueTree& tree)
{
    const int count = xml.getNumAttributes();
    if (count > XmlShapeLimits::maxAttributesPerElement)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const auto name = xml.getAttributeName(i);
        // Empty names and names starting with base64: are refused; a name repeated within one
        // element also fails that element.
        if (name.isEmpty() || name.startsWith("base64:"))
            return false;
        const juce::Identifier id(name);
        if (tree.hasProperty(id))
            return false;
        tree.setProperty(id, xml.getAttributeValue(i), nullptr);
    }
    return true;
}

juce::ValueTree convert(const juce::XmlElement& xml, int depth, ConversionBudget& budget)
{
    // Depth starts at 1 for the root, so an element nested one level deeper than maxDepth is
    // refused.
    if (depth > XmlShapeLimits::maxDepth || --budget.elementsLeft < 0 || xml.getTagName().isEmpty())
        return {};

    juce::ValueTree tree(xml.getTagName());
    if (!copyAttributes(xml, tree))
        return {};
    for (const auto* child : xml.getChildIterator())
    {
        // Text content is dropped; only element children become child trees.
        if (child->isTextElement())
            continue;
        auto childTree = convert(*child, depth + 1, budget);
        if (!childTree.isValid())
            return {};
        tree.appendChild(childTree, nullptr);
    }
    return tree;
}

} // namespace

std::unique_ptr<juce::XmlElement> parseGuardedXml(const juce::String& text)
{
    try
    {
        if (!hasPlainXmlShape(text))
            return nullptr;
        return juce::parseXML(text);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

juce::ValueTree treeFromGuardedXml(const juce::XmlElement& xml)
{
    try
    {
        if (xml.isTextElement())
            return {};
        ConversionBudget budget;
        return convert(xml, 1, budget);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

juce::ValueTree treeFromXmlText(const juce::String& text)
{
    const auto xml = parseGuardedXml(text);
    return xml != nullptr ? treeFromGuardedXml(*xml) : juce::ValueTree();
}

juce::ValueTree treeFromUtf8Xml(const char* bytes, std::size_t size)
{
    try
    {
        juce::String text;
        return textFromUtf8(bytes, size, text) ? treeFromXmlText(text) : juce::ValueTree();
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

} // namespace morvik
