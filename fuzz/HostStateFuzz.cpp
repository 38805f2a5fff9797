// Fuzzes the host-state entry of a prepared processor: the bytes go into
// setStateInformation exactly as a host would hand them over. Nothing may crash, hang,
// throw or allocate without bound, and whatever the processor accepts it must be able
// to save and read back: the plug-in may never refuse its own saved state.

#include "HostStateReader.h"
#include "MorVikAudioProcessor.h"
#include "PreparedProcessor.h"
#include "SoundTreeReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void requireOwnStateReadable(MorVikAudioProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    const auto tree = morvik::treeFromHostState(saved.getData(), saved.getSize());
    if (!morvik::readSoundTree(tree, true).has_value())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& s = PreparedProcessor::instance();
    s.processor.setStateInformation(data, static_cast<int>(size));
    requireOwnStateReadable(s.processor);
    // Each input starts from the same sound, so a finding replays on its own.
    s.restoreStartState();
    return 0;
}
