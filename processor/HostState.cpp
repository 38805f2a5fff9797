/*
 * Saves and loads the host's state. The sound tree, the interface settings and both A/B slots go
 * out as one binary XML block. A load replaces the sound and, only when it succeeds, wipes the
 * edit history.
 */
#include "MorVikAudioProcessor.h"

#include "HostStateReader.h"

#include <new>

namespace
{

juce::ValueTree compareTree(int active, const std::array<juce::MemoryBlock, 2>& slots)
{
    juce::ValueTree tree("Compare");
    tree.setProperty("active", active, nullptr);
    // Slots are stored as base64 text properties so they travel inside the XML tree.
    tree.setProperty("A", slots[0].toBase64Encoding(), nullptr);
    tree.setProperty("B", slots[1].toBase64Encoding(), nullptr);
    return tree;
}

} // namespace

void MorVikAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Held for the whole save so the sound, the slots and the active slot all come from one
    // moment.
    const std::lock_guard<std::mutex> lock(soundLock);
    reclaimRetiredUnlocked();
    auto tree = soundTreeUnlocked();
    tree.setProperty("inputMeter", inputMeterMode.load(), nullptr);
    tree.setProperty("outputMeter", outputMeterMode.load(), nullptr);
    tree.setProperty("uiScale", static_cast<double>(uiScale.load()), nullptr);
    tree.setProperty("meterMs", static_cast<double>(meterMs.load()), nullptr);
    tree.setProperty("reducedMotion", reducedMotion.load(), nullptr);
    tree.setProperty("favorites", favorites, nullptr);
    tree.appendChild(compareTree(compareActive, compareSlots), nullptr);
    copyXmlToBinary(*tree.createXml(), destData);
}

// A loaded song starts with an empty edit history; a refused state changes nothing,
// the history included. Running out of memory counts as a refused state.
void MorVikAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    try
    {
        if (sizeInBytes < 1)
            return;
        auto tree = morvik::treeFromHostState(data, static_cast<std::size_t>(sizeInBytes));
        if (!tree.isValid() || !restoreTree(tree, true))
            return;
    }
    catch (const std::bad_alloc&)
    {
        return;
    }

    // Bumping the revision makes an undo or redo whose restore was in flight drop its late push
    // and pop.
    const std::lock_guard<std::mutex> lock(historyLock);
    undoStack.clear();
    redoStack.clear();
    pendingBefore.reset();
    editPending = false;
    ++historyRevision;
}
