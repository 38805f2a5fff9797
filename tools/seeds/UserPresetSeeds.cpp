// Writes user preset files as the plug-in saves them, as seeds for user_preset_fuzz:
// morvik_user_preset_seeds <folder>. Each seed is a factory sound (one with an imported
// impulse) saved through the same tree and block code as SAVE CURRENT, plus the root tag
// spellings a preset file may carry.

#include "BinaryXml.h"
#include "FactoryPresets.h"
#include "MorVikAudioProcessor.h"
#include "SoundParameters.h"
#include "UserPresetFile.h"

#include <cstdio>
#include <mutex>

namespace
{

juce::String textOf(std::string_view view)
{
    return juce::String::fromUTF8(view.data(), static_cast<int>(view.size()));
}

void installFactoryPreset(MorVikAudioProcessor& processor, const morvik::FactoryPreset& preset)
{
    // Parameters are set before soundLock is taken; the remaining fields change under the lock so
    // that baseline, name, identifier and fingerprint match the published plan.
    morvik::setAllParameters(processor, preset.values);
    const std::lock_guard<std::mutex> lock(processor.soundLock);
    // planRevision moves once before and once after the changes, so a value read before this call
    // differs from the value seen both during and after it.
    processor.planRevision.fetch_add(1);
    processor.publishPlanUnlocked(preset.plan);
    processor.baseline = preset.values;
    processor.presetName = textOf(preset.name);
    processor.presetId = textOf(preset.id);
    processor.loadedFingerprint = processor.soundFingerprintUnlocked();
    processor.planRevision.fetch_add(1);
}

// A short decaying 16-bit mono WAV at 48 kHz.
juce::MemoryBlock tinyWav()
{
    juce::MemoryBlock wav;
    juce::MemoryOutputStream out(wav, false);
    const int frames = 64;
    out.write("RIFF", 4);
    // The RIFF size is 36 header bytes plus the data: 36 + 64 * 2 = 164.
    out.writeInt(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    out.writeInt(16);
    out.writeShort(1);
    out.writeShort(1);
    out.writeInt(48000);
    // Byte rate 48000 * 2 = 96000, then block align 2 and 16 bits, matching one 16-bit channel.
    out.writeInt(96000);
    out.writeShort(2);
    out.writeShort(16);
    out.write("data", 4);
    out.writeInt(frames * 2);
    for (int i = 0; i < frames; ++i)
        out.writeShort(static_cast<short>((i % 2 == 0 ? 20000 : -20000) / (i + 1)));
    out.flush();
    return wav;
}

// The current sound with the imported impulse of `wav` in the impulse room, restored the
// way loading a preset restores it.
bool installImpulse(MorVikAudioProcessor& processor, const juce::MemoryBlock& wav)
{
    // The tree is copied under soundLock and edited outside it; the impulse reaches the processor
    // only through restoreTree.
    juce::ValueTree tree;
    {
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        tree = processor.soundTreeUnlocked();
    }
    auto plan = tree.getChildWithName("StagePlan");
    plan.setProperty("impulse", wav.toBase64Encoding(), nullptr);
    plan.setProperty("impulseName", "tiny.wav", nullptr);
    plan.setProperty("room", 3, nullptr);
    return processor.restoreTree(tree, false);
}

juce::MemoryBlock savedAs(MorVikAudioProcessor& processor, const juce::String& name)
{
    juce::ValueTree tree;
    // Tree and fingerprint are read under one lock so the saved fingerprint belongs to exactly
    // that tree.
    std::uint64_t fingerprint = 0;
    {
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        tree = processor.soundTreeUnlocked();
        fingerprint = processor.soundFingerprintUnlocked();
    }
    return morvik::binaryFromTree(morvik::userPresetTree(tree, name, fingerprint));
}

juce::MemoryBlock withRootSpelled(const juce::MemoryBlock& bytes, const juce::String& tag)
{
    const auto tree = morvik::treeFromBinary(bytes.getData(), bytes.getSize());
    juce::ValueTree renamed{juce::Identifier(tag)};
    // Properties and children are copied unchanged, so only the root tag differs from the input.
    renamed.copyPropertiesAndChildrenFrom(tree, nullptr);
    return morvik::binaryFromTree(renamed);
}

bool write(const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto ok = folder.getChildFile(name).replaceWithData(bytes.getData(), bytes.getSize());
    // A failed write is reported but does not stop the run; the caller folds the result into its
    // exit code.
    if (!ok)
        std::fprintf(stderr, "could not write %s\n", name.toRawUTF8());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: morvik_user_preset_seeds <folder>\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is taken from the working directory.
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    if (folder.createDirectory().failed())
        return 1;

    MorVikAudioProcessor processor;
    processor.setRateAndBufferSizeDetails(48000.0, 512);
    processor.prepareToPlay(48000.0, 512);

    bool ok = write(folder, "default", savedAs(processor, "Default"));
    for (const int number : {1, 9, 13, 50, 66, 96, 112})
    {
        // Preset numbers count from one, hence number - 1 as the index.
        const auto& preset = morvik::factoryPresets[static_cast<std::size_t>(number - 1)];
        installFactoryPreset(processor, preset);
        // write is evaluated before && ok, so every seed is still attempted after an earlier
        // failure.
        ok = write(folder, textOf(preset.id), savedAs(processor, textOf(preset.name))) && ok;
    }
    if (!installImpulse(processor, tinyWav()))
    {
        std::fprintf(stderr, "the impulse was refused\n");
        return 1;
    }
    // The name holds an ampersand, quotes and angle brackets, characters that XML text has to
    // escape.
    const auto withImpulse = savedAs(processor, "Room & \"Quotes\" <x>");
    ok = write(folder, "impulse", withImpulse) && ok;
    ok = write(folder, "lower-case-root", withRootSpelled(withImpulse, "morvik")) && ok;
    ok = write(folder, "legacy-root", withRootSpelled(withImpulse, "NVX_morvik")) && ok;
    // Exit codes are 2 for bad usage and 1 for a failed directory, a refused impulse or any failed
    // write, else 0.
    return ok ? 0 : 1;
}
