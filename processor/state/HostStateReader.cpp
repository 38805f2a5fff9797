/*
 * Tries the bytes as binary XML first and, only when that fails and the first byte is not zero, as
 * strict UTF-8 XML text.
 */
#include "HostStateReader.h"

#include "BinaryXml.h"
#include "GuardedXml.h"

namespace morvik
{

juce::ValueTree treeFromHostState(const void* data, std::size_t size)
{
    if (data == nullptr || size == 0 || size > maxHostStateBytes)
        return {};
    if (auto tree = treeFromBinary(data, size); tree.isValid())
        return tree;

    const auto* bytes = static_cast<const char*>(data);
    if (bytes[0] == 0)
        return {};
    return treeFromUtf8Xml(bytes, size);
}

} // namespace morvik
