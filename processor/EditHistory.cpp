#include "MorVikAudioProcessor.h"

#include "BinaryXml.h"
#include "SameBytes.h"

namespace
{

constexpr std::size_t maxUndoSteps = 32;

// Tells the host that the song changed without a parameter change. Never called with
// `soundLock` or `historyLock` held.
void notifyHostOfSoundChange(MorVikAudioProcessor& processor)
{
    processor.updateHostDisplay(
        juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
}

bool restoreSnapshot(MorVikAudioProcessor& processor, const juce::MemoryBlock& snapshot)
{
    const auto tree = morvik::treeFromBinary(snapshot.getData(), snapshot.getSize());
    return tree.isValid() && processor.restoreTree(tree, false);
}

} // namespace

juce::MemoryBlock MorVikAudioProcessor::captureSound()
{
    const std::lock_guard<std::mutex> lock(soundLock);
    reclaimRetiredUnlocked();
    juce::MemoryBlock snapshot;
    copyXmlToBinary(*soundTreeUnlocked().createXml(), snapshot);
    return snapshot;
}

// Nested brackets record one step, from the outermost begin.
void MorVikAudioProcessor::beginUserEdit()
{
    const std::lock_guard<std::mutex> lock(historyLock);
    if (editPending)
        return;
    pendingBefore = captureSound();
    editPending = true;
    ++historyRevision;
}

void MorVikAudioProcessor::endUserEdit()
{
    {
        const std::lock_guard<std::mutex> lock(historyLock);
        if (!editPending)
            return;
        editPending = false;
        const auto after = captureSound();
        if (morvik::sameBytes(after, pendingBefore))
        {
            pendingBefore.reset();
            return;
        }
        if (undoStack.size() >= maxUndoSteps)
            undoStack.erase(undoStack.begin());
        undoStack.push_back(std::move(pendingBefore));
        pendingBefore.reset();
        redoStack.clear();
        ++historyRevision;
    }
    notifyHostOfSoundChange(*this);
}

// The restore runs without a lock; `historyRestoring` keeps a second step from starting
// meanwhile, and the revision check keeps a history changed meanwhile (an edit, a loaded
// song) from being corrupted by a late push and pop.
void MorVikAudioProcessor::navigateHistory(bool redo)
{
    juce::MemoryBlock current;
    juce::MemoryBlock entry;
    std::uint64_t revision = 0;
    {
        const std::lock_guard<std::mutex> lock(historyLock);
        if (historyRestoring)
            return;
        editPending = false;
        pendingBefore.reset();
        const auto& source = redo ? redoStack : undoStack;
        if (source.empty())
            return;
        current = captureSound();
        entry = source.back();
        historyRestoring = true;
        revision = historyRevision;
    }

    const bool restored = restoreSnapshot(*this, entry);
    {
        const std::lock_guard<std::mutex> lock(historyLock);
        historyRestoring = false;
        if (!restored)
            return;
        if (historyRevision == revision)
        {
            auto& source = redo ? redoStack : undoStack;
            auto& target = redo ? undoStack : redoStack;
            target.push_back(std::move(current));
            source.pop_back();
            ++historyRevision;
        }
    }
    notifyHostOfSoundChange(*this);
}

// Switching slots is not an undoable edit: the stacks stay as they are.
void MorVikAudioProcessor::selectCompare(int slot)
{
    const int target = slot > 0 ? 1 : 0;
    {
        const std::lock_guard<std::mutex> lock(soundLock);
        if (compareActive == target)
            return;
    }
    {
        const std::lock_guard<std::mutex> lock(historyLock);
        editPending = false;
        pendingBefore.reset();
    }

    const auto current = captureSound();
    juce::MemoryBlock wanted;
    {
        const std::lock_guard<std::mutex> lock(soundLock);
        compareSlots[static_cast<std::size_t>(compareActive)] = current;
        auto& targetSlot = compareSlots[static_cast<std::size_t>(target)];
        if (targetSlot.isEmpty())
            targetSlot = current;
        wanted = targetSlot;
    }

    if (!restoreSnapshot(*this, wanted))
        return;
    {
        const std::lock_guard<std::mutex> lock(soundLock);
        compareActive = target;
    }
    notifyHostOfSoundChange(*this);
}
