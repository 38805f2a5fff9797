// Fuzzes loading a user preset file's bytes into a prepared processor, the way the preset
// browser loads one: the bytes are read as a preset file, and an accepted tree is restored
// as one undoable edit. Nothing may crash, hang, throw or allocate without bound; a refused
// file must leave the sound exactly as it was; and whatever sound a file installs must save
// as a preset file that reads back, since the plug-in may never refuse its own preset.

#include "BinaryXml.h"
#include "MorVikAudioProcessor.h"
#include "PreparedProcessor.h"
#include "SoundTreeReader.h"
#include "UserPresetFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace
{

void requireOwnPresetReadable(MorVikAudioProcessor& processor)
{
    juce::ValueTree tree;
    {
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        tree = morvik::userPresetTree(processor.soundTreeUnlocked(), "Fuzz",
                                      processor.soundFingerprintUnlocked());
    }
    const auto bytes = morvik::binaryFromTree(tree);
    const auto read = morvik::userPresetTreeFromBytes(bytes.getData(), bytes.getSize());
    if (!morvik::readSoundTree(read, false).has_value())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& s = PreparedProcessor::instance();
    const auto before = s.processor.captureSound();
    const auto tree = morvik::userPresetTreeFromBytes(data, size);
    bool restored = false;
    if (tree.isValid())
    {
        s.processor.beginUserEdit();
        restored = s.processor.restoreTree(tree, false);
        s.processor.endUserEdit();
    }
    if (!restored && s.processor.captureSound() != before)
        std::abort();
    if (restored)
        requireOwnPresetReadable(s.processor);
    // Each input starts from the same sound and an empty history, so a finding replays alone.
    s.restoreStartState();
    {
        const std::lock_guard<std::mutex> lock(s.processor.historyLock);
        s.processor.undoStack.clear();
        s.processor.redoStack.clear();
    }
    return 0;
}
