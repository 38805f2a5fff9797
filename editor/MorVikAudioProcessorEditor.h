#pragma once

#include "Reminder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class MorVikAudioProcessor;

// The window the host shows. It paints only a background: everything the user sees
// lies on the 1280 x 720 design page of `Impl`, which the window scales to its own
// width. It sizes itself from the user's UI scale and the display, takes Escape,
// undo and redo keys, refreshes the page 30 times a second, and carries the support
// reminder card above the page.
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

    // The settings menu as the SET button opens it, built afresh.
    juce::PopupMenu settingsMenu();

    // What choosing item `result` of the settings menu does; nothing once the window is gone.
    static void settingsChosen(juce::Component::SafePointer<MorVikAudioProcessorEditor> window,
                               int result);

    // What the page shows that its own types keep private: the status line, the
    // meters, and how often a refresh asked the meters and the page to repaint.
    struct Readout
    {
        juce::String status;
        bool statusWarning = false;
        std::array<float, 2> meterLevel{};
        std::array<float, 2> meterPeak{};
        std::array<int, 2> meterMode{};
        bool meterIdle = true;
        int meterRepaints = 0;
        int pageRepaints = 0;
    };
    Readout readout() const;

    // Declared before the page so that it outlives it: its card lies above the page.
    novarilumex::release::Reminder reminder;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorVikAudioProcessorEditor)
};
