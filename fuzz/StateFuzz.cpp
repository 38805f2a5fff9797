// Fuzzes the reading of untrusted sound state: the bytes a host hands back, the A/B slots
// and the impulse text inside them. Nothing may crash, hang, throw or allocate without
// bound, and every tree that is accepted must survive being written and read again.

#include "BinaryXml.h"
#include "GuardedXml.h"
#include "HostStateReader.h"
#include "MemoryBlockText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void readSlot(const juce::ValueTree& compare, const char* key)
{
    juce::MemoryBlock slot;
    if (morvik::decodeBlock(compare[key].toString(), morvik::maxCompareSlotBytes, slot) &&
        slot.getSize() > 0)
        morvik::treeFromBinary(slot.getData(), slot.getSize());
}

void requireRereadable(const juce::ValueTree& tree)
{
    const auto block = morvik::binaryFromTree(tree);
    const auto again = morvik::treeFromBinary(block.getData(), block.getSize());
    if (!again.isEquivalentTo(tree))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto tree = morvik::treeFromHostState(data, size);
    if (!tree.isValid())
        return 0;

    const auto compare = tree.getChildWithName("Compare");
    readSlot(compare, "A");
    readSlot(compare, "B");

    juce::MemoryBlock impulse;
    morvik::decodeBlock(tree.getChildWithName("StagePlan")["impulse"].toString(),
                        morvik::maxImpulseBytes, impulse);

    requireRereadable(tree);
    return 0;
}
