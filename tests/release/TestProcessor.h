/*
 * Supplies a processor that does no audio work and a plain 400x300 editor, so tests can build
 * release components under any plug-in format without a real plug-in.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace releasetest
{

// A do-nothing processor whose format is chosen by the test, as the plug-in wrapper would.
class TestProcessor : public juce::AudioProcessor
{
public:
    // The wrapper type is a static setting read when an AudioProcessor is constructed. It is set
    // just before make_unique and put back to Undefined afterwards, so later processors do not
    // inherit it.
    static std::unique_ptr<TestProcessor> make(juce::AudioProcessor::WrapperType wrapper)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(wrapper);
        auto processor = std::make_unique<TestProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // It has no editor of its own; tests wrap it in TestEditor or their own editor.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

// A bare editor of that processor, to host the release components.
class TestEditor : public juce::AudioProcessorEditor
{
public:
    explicit TestEditor(juce::AudioProcessor& processor) : juce::AudioProcessorEditor(processor)
    {
        setSize(400, 300);
    }
};

} // namespace releasetest
