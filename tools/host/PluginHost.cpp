/*
 * Loads the first VST3 class of a bundle as a prepared instance and drives it for tools.
 * findParameter matches the wrapper's hashed identifiers for setParameterText, and processInBlocks
 * runs a buffer through the plug-in in place. componentStateIn and hostBlockFor undo each other,
 * moving the component's bytes into and out of the host's state block.
 */
#include "PluginHost.h"

namespace morvik::host
{

juce::OwnedArray<juce::PluginDescription> describeBundle(const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile(descriptions, bundle.getFullPathName());
    return descriptions;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(const juce::File& bundle, double sampleRate,
                                                      int blockSize, juce::String& error)
{
    const auto descriptions = describeBundle(bundle);
    if (descriptions.isEmpty())
    {
        error = "no VST3 plug-in in " + bundle.getFullPathName();
        return nullptr;
    }
    juce::VST3PluginFormat format;
    // Only the first class is used; on failure JUCE writes its own reason into error, so the null
    // return below adds no text.
    auto plugin =
        format.createInstanceFromDescription(*descriptions[0], sampleRate, blockSize, error);
    if (plugin == nullptr)
        return nullptr;
    plugin->enableAllBuses();
    auto layout = plugin->getBusesLayout();
    // After enableAllBuses, a second input bus is turned off again; plug-ins with one input keep
    // their layout.
    if (layout.inputBuses.size() > 1)
        layout.inputBuses.getReference(1) = juce::AudioChannelSet::disabled();
    plugin->setBusesLayout(layout);
    // The rate and block size are set before prepareToPlay so the instance reports the values it
    // was prepared with.
    plugin->setRateAndBufferSizeDetails(sampleRate, blockSize);
    plugin->prepareToPlay(sampleRate, blockSize);
    return plugin;
}

juce::MemoryBlock componentStateIn(const juce::MemoryBlock& hostBlock)
{
    const auto head = juce::AudioProcessor::getXmlFromBinary(hostBlock.getData(),
                                                             static_cast<int>(hostBlock.getSize()));
    juce::MemoryBlock component;
    // A block not in JUCE's XML-binary form gives null and so an empty result, as does a missing
    // IComponent child, whose default text is empty.
    if (head != nullptr)
        component.fromBase64Encoding(head->getChildElementAllSubText("IComponent", {}));
    return component;
}

juce::MemoryBlock hostBlockFor(const juce::MemoryBlock& component)
{
    juce::XmlElement head("VST3PluginState");
    head.createNewChildElement("IComponent")->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(head, block);
    return block;
}

juce::String vst3ParameterId(std::string_view id)
{
    const auto text = juce::String::fromUTF8(id.data(), static_cast<int>(id.size()));
    // The wrapper hashes the identifier and clears the top bit.
    const auto hash = static_cast<juce::uint32>(text.hashCode()) & 0x7fffffffu;
    // Example of the mask: a hash of 0x80000005 becomes 5, returned as the text "5".
    return juce::String(hash);
}

juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin, std::string_view id)
{
    const auto wanted = vst3ParameterId(id);
    // A linear scan that returns the first match; parameters that are not hosted parameters are
    // skipped.
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (hosted->getParameterID() == wanted)
                return parameter;
    return nullptr;
}

bool setParameterText(juce::AudioPluginInstance& plugin, std::string_view id,
                      const juce::String& text)
{
    auto* parameter = findParameter(plugin, id);
    if (parameter == nullptr)
        return false;
    parameter->setValue(parameter->getValueForText(text));
    return true;
}

void processInBlocks(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer,
                     const std::function<int()>& nextBlockSize)
{
    juce::MidiBuffer midi;
    const int total = buffer.getNumSamples();
    int done = 0;
    while (done < total)
    {
        const int size = juce::jlimit(0, total - done, nextBlockSize());
        // This constructor refers to the caller's channel data from sample done onward, so the
        // plug-in writes straight into buffer without a copy.
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                       done, size);
        plugin.processBlock(block, midi);
        done += size;
    }
}

} // namespace morvik::host
