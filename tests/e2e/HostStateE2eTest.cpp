/*
 * Round-trips the plug-in's saved state through the host wrapper. Helpers unwrap the component
 * state from a host block and decode it into a ValueTree, set a non-default sound by parameter
 * text, and render a fixed pluck phrase. The tests check that a reloaded song matches in values,
 * saved bytes and audio, that extra editor keys survive, and that refused states leave the current
 * sound untouched.
 */
#include "E2eSupport.h"
#include "ParameterSpecs.h"
#include "TestSignal.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{

using morvik::host::componentStateIn;
using morvik::host::hostBlockFor;

juce::ValueTree soundTree(const juce::MemoryBlock& hostBlock)
{
    // The host block wraps the component's own bytes, which are JUCE binary XML.
    const auto component = componentStateIn(hostBlock);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(component.getData(),
                                                            static_cast<int>(component.getSize()));
    // Undecodable bytes give an invalid tree, whose type and properties are empty.
    return xml != nullptr ? juce::ValueTree::fromXml(*xml) : juce::ValueTree();
}

juce::MemoryBlock stateOf(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation(block);
    return block;
}

void setState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block)
{
    plugin.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

std::unique_ptr<juce::AudioPluginInstance> changedPlugin()
{
    auto plugin = loadMorvik();
    for (const auto& [id, text] : {std::pair{"mix", "60"},
                                   {"feedback", "55"},
                                   {"sync", "0"},
                                   {"time_free_ms", "777"},
                                   {"behavior", "DRIFT"},
                                   {"tone", "-35"}})
        EXPECT_TRUE(morvik::host::setParameterText(*plugin, id, text)) << id;
    // Text-set values only reach the processor with the next block, so one silent block runs
    // before the plug-in is used.
    deliverParameters(*plugin);
    return plugin;
}

juce::AudioBuffer<float> render(juce::AudioPluginInstance& plugin)
{
    auto signal = morvik::host::makePlucks(48000.0, 0.5);
    juce::AudioBuffer<float> buffer(2, 48000);
    buffer.clear();
    // The half-second phrase is copied into one second of stereo silence, trimmed if it is longer.
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom(c, 0, signal, c, 0, std::min(signal.getNumSamples(), 48000));
    morvik::host::processInBlocks(plugin, buffer, [] { return 256; });
    return buffer;
}

} // namespace

TEST(HostStateE2e, ASavedSongReopensWithTheSameSoundAndSavesIdentically)
{
    auto source = changedPlugin();
    ASSERT_NE(source, nullptr);
    const auto saved = stateOf(*source);
    const auto tree = soundTree(saved);
    ASSERT_EQ(tree.getType().toString(), "MORVIK");
    // The saved tree must carry the current state version.
    EXPECT_EQ(static_cast<int>(tree["state_version"]), 7);

    auto target = loadMorvik();
    ASSERT_NE(target, nullptr);
    setState(*target, saved);
    EXPECT_EQ(parameterValues(*target), parameterValues(*source));
    // Saving right after a load must reproduce the loaded component bytes exactly.
    EXPECT_EQ(componentStateIn(stateOf(*target)), componentStateIn(saved));

    // Both instances render from the same delivered state, so their outputs must match sample for
    // sample.
    deliverParameters(*target);
    expectIdentical(render(*target), render(*source));
}

TEST(HostStateE2e, EditorKeysAndSlotsSurviveTheWrapper)
{
    auto source = changedPlugin();
    auto tree = soundTree(stateOf(*source));
    // Keys that no parameter covers: a favourites list, the editor scale, and a second compare
    // slot holding a whole saved sound as base64 binary XML.
    tree.setProperty("favorites", "INIT|DUB", nullptr);
    tree.setProperty("uiScale", 1.25, nullptr);
    auto compare = tree.getChildWithName("Compare");
    juce::MemoryBlock slot;
    juce::AudioProcessor::copyXmlToBinary(*soundTree(stateOf(*source)).createXml(), slot);
    compare.setProperty("B", slot.toBase64Encoding(), nullptr);
    compare.setProperty("active", 1, nullptr);
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary(*tree.createXml(), component);

    auto target = loadMorvik();
    // hostBlockFor wraps the edited component bytes as the host would store them.
    setState(*target, hostBlockFor(component));
    const auto restored = soundTree(stateOf(*target));
    EXPECT_EQ(restored["favorites"].toString(), "INIT|DUB");
    EXPECT_EQ(static_cast<double>(restored["uiScale"]), 1.25);
    EXPECT_EQ(restored.getChildWithName("Compare")["B"].toString(), slot.toBase64Encoding());
    EXPECT_EQ(static_cast<int>(restored.getChildWithName("Compare")["active"]), 1);
}

TEST(HostStateE2e, RefusedStatesLeaveTheSoundAlone)
{
    auto target = changedPlugin();
    const auto before = stateOf(*target);
    const auto values = parameterValues(*target);

    // The root type differs only in letter case, which must be refused.
    auto wrongType = juce::ValueTree("morvik");
    wrongType.copyPropertiesAndChildrenFrom(soundTree(before), nullptr);
    juce::MemoryBlock wrongTypeBytes;
    juce::AudioProcessor::copyXmlToBinary(*wrongType.createXml(), wrongTypeBytes);
    // An internal entity definition that expands into the preset name.
    const juce::String bomb = "<!DOCTYPE m [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                              "<MORVIK state_version=\"7\" presetName=\"&b;\"/>";
    // Five thousand unclosed nested elements.
    const juce::String deep = juce::String::repeatedString("<MORVIK>", 5000);

    for (const auto& component :
         {wrongTypeBytes, juce::MemoryBlock(bomb.toRawUTF8(), bomb.getNumBytesAsUTF8()),
          juce::MemoryBlock(deep.toRawUTF8(), deep.getNumBytesAsUTF8()),
          juce::MemoryBlock("\0garbage", 8)})
    {
        // Each refused block must leave both the parameter values and the saved bytes as they
        // were.
        setState(*target, hostBlockFor(component));
        EXPECT_EQ(parameterValues(*target), values);
        EXPECT_EQ(componentStateIn(stateOf(*target)), componentStateIn(before));
    }
}
