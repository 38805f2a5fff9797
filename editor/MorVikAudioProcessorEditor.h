#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class MorVikAudioProcessor;

// The window the host shows. It paints only a background: everything the user sees
// lies on the 1280 x 720 design page of `Impl`, which the window scales to its own
// width. It sizes itself from the user's UI scale and the display, takes Escape,
// undo and redo keys, and refreshes the page 30 times a second.
class MorVikAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    class Impl;

    explicit MorVikAudioProcessorEditor(MorVikAudioProcessor& processor);
    ~MorVikAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

    // The main page; null only while the window is built or destroyed.
    Impl* page() const noexcept { return impl.get(); }

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorVikAudioProcessorEditor)
};
