// Fuzzes the host-state entry of the built bundle: JUCE's VST3 host hands the bytes to the
// component's setState, so they go through the plug-in wrapper (its private-data trailer)
// before they reach the processor, exactly as a song's saved state does. Nothing may
// crash, hang, throw or allocate without bound, and whatever the plug-in accepts it must
// be able to save and read back.

#include "HostStateReader.h"
#include "PluginHost.h"
#include "SoundTreeReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

struct Session
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::MemoryBlock startState;

    Session()
    {
        juce::String error;
        plugin = morvik::host::loadPlugin(juce::File(MORVIK_VST3_BUNDLE), 48000.0, 512, error);
        if (plugin == nullptr)
        {
            std::fprintf(stderr, "cannot load the bundle: %s\n", error.toRawUTF8());
            std::abort();
        }
        plugin->getStateInformation(startState);
    }
};

Session& session()
{
    static Session instance;
    return instance;
}

void requireOwnStateReadable(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation(saved);
    // The processor's reader looks only at its own bytes, before the wrapper's trailer.
    const auto component = morvik::host::componentStateIn(saved);
    const auto tree = morvik::treeFromHostState(component.getData(), component.getSize());
    if (!morvik::readSoundTree(tree, true).has_value())
        std::abort();
}

} // namespace

// The bundle is loaded before fuzzing starts, so its coverage counts from the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    session();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& s = session();
    const auto block = morvik::host::hostBlockFor(juce::MemoryBlock(data, size));
    s.plugin->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    requireOwnStateReadable(*s.plugin);
    // Each input starts from the same sound, so a finding replays on its own.
    s.plugin->setStateInformation(s.startState.getData(), static_cast<int>(s.startState.getSize()));
    return 0;
}
