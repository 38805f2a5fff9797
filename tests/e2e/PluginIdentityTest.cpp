/*
 * Checks what a host learns about the bundle before and after loading it: its scanned description,
 * buses, MIDI and latency, and which bus layouts it accepts.
 */
#include "E2eSupport.h"
#include "ParameterSpecs.h"

namespace
{

TEST(PluginIdentity, BundleDescribesMorvikByNovarilumex)
{
    const auto descriptions = morvik::host::describeBundle(morvikBundle());
    // The bundle must describe exactly one plug-in.
    ASSERT_EQ(descriptions.size(), 1);
    const auto& description = *descriptions[0];
    EXPECT_EQ(description.name, "Morvik");
    EXPECT_EQ(description.manufacturerName, "NOVARILUMEX");
    EXPECT_EQ(description.version, "1.0.0");
    EXPECT_EQ(description.pluginFormatName, "VST3");
    // Only the prefix is fixed, so any sub-category after it may vary.
    EXPECT_TRUE(description.category.startsWith("Fx")) << description.category;
    EXPECT_FALSE(description.isInstrument);
    EXPECT_EQ(description.numInputChannels, 2);
    EXPECT_EQ(description.numOutputChannels, 2);
}

TEST(PluginIdentity, BusesAndNoMidi)
{
    auto plugin = loadMorvik();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getName(), "Morvik");
    EXPECT_FALSE(plugin->acceptsMidi());
    EXPECT_FALSE(plugin->producesMidi());
    EXPECT_EQ(plugin->getLatencySamples(), 0);
    // Two inputs, main and sidechain, feed one output.
    ASSERT_EQ(plugin->getBusCount(true), 2);
    ASSERT_EQ(plugin->getBusCount(false), 1);
    EXPECT_EQ(plugin->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(plugin->getBus(true, 1)->getName(), "Sidechain");
    EXPECT_EQ(plugin->getBus(false, 0)->getName(), "Output");
}

TEST(PluginIdentity, AcceptedAndRefusedLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out, sidechain;
        bool supported;
    };
    // Main input and output must match and be mono or stereo; the sidechain may be disabled, mono
    // or stereo, and quadraphonic is refused.
    const Case cases[] = {
        {Set::stereo(), Set::stereo(), Set::disabled(), true},
        {Set::mono(), Set::mono(), Set::disabled(), true},
        {Set::stereo(), Set::stereo(), Set::mono(), true},
        {Set::stereo(), Set::stereo(), Set::stereo(), true},
        {Set::stereo(), Set::mono(), Set::disabled(), false},
        {Set::mono(), Set::stereo(), Set::disabled(), false},
        {Set::create5point1(), Set::create5point1(), Set::disabled(), false},
        {Set::stereo(), Set::stereo(), Set::quadraphonic(), false},
    };
    auto plugin = loadMorvik();
    ASSERT_NE(plugin, nullptr);
    plugin->releaseResources();
    for (const auto& c : cases)
    {
        // Input buses go in order main then sidechain, matching the bus order checked above.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.inputBuses.add(c.sidechain);
        layout.outputBuses.add(c.out);
        // Only support is queried; the instance's current layout is not changed.
        EXPECT_EQ(plugin->checkBusesLayoutSupported(layout), c.supported)
            << c.in.getDescription() << " / " << c.out.getDescription() << " / "
            << c.sidechain.getDescription();
    }
}

} // namespace
