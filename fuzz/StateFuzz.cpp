// Fuzzes the reading of untrusted sound state: the bytes a host hands back, the A/B slots
// and the impulse text inside them, then the checking phase of a restore, which turns an
// accepted tree into the values a restore applies. Nothing may crash, hang, throw or
// allocate without bound, every tree that is accepted must survive being written and read
// again, and every sound that is read must be within range.

#include "BinaryXml.h"
#include "GuardedXml.h"
#include "HostStateReader.h"
#include "MemoryBlockText.h"
#include "SoundTreeReader.h"

#include <cmath>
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

void requireInRange(const morvik::SoundReading& reading)
{
    for (int row = 0; row < morvik::parameterCount; ++row)
    {
        const auto& spec = morvik::parameterSpecs[static_cast<std::size_t>(row)];
        const float value = reading.values[static_cast<std::size_t>(row)];
        const float base = morvik::baselineValue(reading, row, value);
        if (!(value >= spec.minValue && value <= spec.maxValue) ||
            !(base >= spec.minValue && base <= spec.maxValue))
            std::abort();
    }
    const auto& plan = reading.plan;
    if (plan.count < 1 || plan.count > morvik::maxStages || plan.room < 0 || plan.room > 3 ||
        plan.algorithm < 0 || plan.algorithm > 3 || plan.routing < 0 || plan.routing > 3)
        std::abort();
    if (plan.room == morvik::roomImpulse && reading.impulseBytes.isEmpty())
        std::abort();
    if (reading.impulseBytes.isEmpty() &&
        (reading.impulseHash != 0 || reading.impulseName.isNotEmpty()))
        std::abort();
    if (reading.presetName.length() > morvik::maxPresetTextChars ||
        reading.presetId.length() > morvik::maxPresetTextChars)
        std::abort();
}

// What restoring a host state reads: the tree itself, and each A/B slot as selecting it
// would restore it later.
void readAsRestore(const juce::ValueTree& tree)
{
    const auto full = morvik::readSoundTree(tree, true);
    if (!full)
        return;
    requireInRange(*full);
    for (const auto& slot : full->host->compareSlots)
    {
        if (slot.isEmpty())
            continue;
        const auto slotTree = morvik::treeFromBinary(slot.getData(), slot.getSize());
        if (const auto sound = morvik::readSoundTree(slotTree, false))
            requireInRange(*sound);
    }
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
    readAsRestore(tree);
    return 0;
}
