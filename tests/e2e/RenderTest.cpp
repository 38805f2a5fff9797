/*
 * Renders audio through the loaded plug-in to check its output and its reported tail. renderWith
 * processes a copy of the input in place with block sizes from a callback, so tests can compare
 * the same input under different block patterns, bypass settings and parameters. Each expectation
 * is either an exact sample match or a tolerance on level or tail time.
 */
#include "E2eSupport.h"
#include "TestSignal.h"

#include <random>

namespace
{

juce::AudioBuffer<float> renderWith(juce::AudioPluginInstance& plugin,
                                    const juce::AudioBuffer<float>& input,
                                    const std::function<int()>& nextBlockSize)
{
    // The copy is processed in place and returned, leaving the input free for comparison.
    auto output = input;
    morvik::host::processInBlocks(plugin, output, nextBlockSize);
    return output;
}

juce::AudioBuffer<float> phrase()
{
    auto signal = morvik::host::makePlucks(48000.0, 1.0);
    // Three seconds of stereo: the pluck phrase at the start and silence after it for the echoes.
    juce::AudioBuffer<float> padded(2, 3 * 48000);
    padded.clear();
    for (int c = 0; c < 2; ++c)
        padded.copyFrom(c, 0, signal, c, 0, signal.getNumSamples());
    return padded;
}

TEST(Render, DefaultSoundAddsEchoesAfterTheInput)
{
    auto plugin = loadMorvik();
    ASSERT_NE(plugin, nullptr);
    const auto input = phrase();
    const auto output = renderWith(*plugin, input, [] { return 512; });
    // Peak over the second starting at 1.1 s (sample 52800), which must hold audible echoes.
    const float echoes = output.getMagnitude(0, 48000 + 4800, 48000);
    EXPECT_GT(echoes, 0.01f);
    // The whole output's peak stays below 2, bounding any feedback build-up.
    EXPECT_LT(output.getMagnitude(0, 0, output.getNumSamples()), 2.0f);
}

TEST(Render, HostBypassPassesTheInputBitExactly)
{
    auto plugin = loadMorvik();
    ASSERT_NE(plugin, nullptr);
    // A -12 dB trim is set so any processing would show; host bypass must still return the input
    // unchanged.
    ASSERT_TRUE(morvik::host::setParameterText(*plugin, "output_trim_db", "-12"));
    plugin->getBypassParameter()->setValue(1.0f);
    const auto input = morvik::host::makeNoise(48000.0, 0.5, 0.8f, 5);
    expectIdentical(renderWith(*plugin, input, [] { return 480; }), input);
}

TEST(Render, MixZeroPassesTheInputExactly)
{
    auto plugin = loadMorvik();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(morvik::host::setParameterText(*plugin, "mix", "0"));
    const auto input = morvik::host::makeNoise(48000.0, 0.5, 0.8f, 6);
    expectIdentical(renderWith(*plugin, input, [] { return 512; }), input);
}

TEST(Render, ZeroSampleBlocksChangeNothing)
{
    const auto input = phrase();
    auto plain = loadMorvik();
    auto withEmpty = loadMorvik();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(withEmpty, nullptr);
    const auto expected = renderWith(*plain, input, [] { return 256; });
    int call = 0;
    // Calls 1, 4, 7 and so on ask for an empty block; the rest are 256 samples, as in the plain
    // render.
    const auto output = renderWith(*withEmpty, input, [&] { return (call++ % 3 == 1) ? 0 : 256; });
    expectIdentical(output, expected);
}

TEST(Render, RandomBlockSizesMatchFixedBlocks)
{
    const auto input = phrase();
    // Both are prepared for 4096-sample blocks, the largest size the random draw can produce.
    auto fixed = loadMorvik(4096);
    auto varied = loadMorvik(4096);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(varied, nullptr);
    for (auto* plugin : {fixed.get(), varied.get()})
    {
        ASSERT_TRUE(morvik::host::setParameterText(*plugin, "feedback", "70"));
        ASSERT_TRUE(morvik::host::setParameterText(*plugin, "behavior", "GROOVE"));
    }
    const auto expected = renderWith(*fixed, input, [] { return 512; });
    // A fixed seed keeps the block pattern the same on every run.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> size(1, 4096);
    const auto output = renderWith(*varied, input, [&] { return size(random); });
    expectIdentical(output, expected);
}

TEST(Render, TailLengthFollowsSettingsTempoAndMeter)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> settings;
        std::optional<double> bpm;
        std::optional<juce::AudioPlayHead::TimeSignature> meter;
        double seconds;
    };
    // Most expected times are a delay length in seconds times a repeat count plus 1.5 s: at 60 BPM
    // a quarter note is 1 s, a 3/4 bar at 90 BPM is 2 s, and two 6/8 bars at 120 BPM are 3 s. HOLD
    // reports an hour, and CUT bypass reports 0.05 s even with HOLD on.
    const Case cases[] = {
        {"default sound", {}, std::nullopt, std::nullopt, 0.375 * 12 + 1.5},
        {"no feedback", {{"feedback", "0"}}, std::nullopt, std::nullopt, 0.375 * 2 + 1.5},
        {"feedback 50 %", {{"feedback", "50"}}, std::nullopt, std::nullopt, 0.375 * 18 + 1.5},
        {"HOLD", {{"hold", "On"}}, std::nullopt, std::nullopt, 3600.0},
        {"bypass CUT",
         {{"internal_bypass", "On"}, {"bypass_tail", "CUT"}, {"hold", "On"}},
         std::nullopt,
         std::nullopt,
         0.05},
        {"bypass SPILL", {{"internal_bypass", "On"}}, std::nullopt, std::nullopt, 6.0},
        {"1/4 at 60 BPM", {{"time_division", "1/4"}}, 60.0, std::nullopt, 12.0 + 1.5},
        {"1BAR in 3/4 at 90",
         {{"time_division", "1BAR"}},
         90.0,
         juce::AudioPlayHead::TimeSignature{3, 4},
         2.0 * 12 + 1.5},
        {"2BAR in 6/8 at 120",
         {{"time_division", "2BAR"}, {"feedback", "0"}},
         120.0,
         juce::AudioPlayHead::TimeSignature{6, 8},
         3.0 * 2 + 1.5},
        {"free 4000 ms",
         {{"sync", "Off"}, {"time_free_ms", "4 s"}},
         std::nullopt,
         std::nullopt,
         4.0 * 12 + 1.5},
    };
    for (const auto& c : cases)
    {
        auto plugin = loadMorvik();
        ASSERT_NE(plugin, nullptr);
        for (const auto& [id, value] : c.settings)
            ASSERT_TRUE(morvik::host::setParameterText(*plugin, id, value)) << id;
        morvik::host::FixedPlayHead playHead;
        playHead.bpm = c.bpm;
        playHead.meter = c.meter;
        plugin->setPlayHead(&playHead);
        juce::AudioBuffer<float> block(2, 256);
        block.clear();
        juce::MidiBuffer midi;
        // One block lets the set parameters and the play head's tempo and meter reach the plug-in
        // before the tail is read.
        plugin->processBlock(block, midi);
        // The tolerance is one sample at 48 kHz.
        EXPECT_NEAR(plugin->getTailLengthSeconds(), c.seconds, 1.0 / 48000.0) << c.what;
        // The play head is local to the loop body, so it is detached after release, before it goes
        // out of scope.
        plugin->releaseResources();
        plugin->setPlayHead(nullptr);
    }
}

} // namespace
