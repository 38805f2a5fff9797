#pragma once

#include "MorVikAudioProcessor.h"

// One processor for the whole fuzzing run, prepared as a host would before it hands state
// over, with the state it saved before any input.
struct PreparedProcessor
{
    juce::ScopedJuceInitialiser_GUI juce;
    MorVikAudioProcessor processor;
    juce::MemoryBlock startState;

    PreparedProcessor()
    {
        processor.setRateAndBufferSizeDetails(48000.0, 512);
        processor.prepareToPlay(48000.0, 512);
        processor.getStateInformation(startState);
    }

    // Back to the sound saved before any input.
    void restoreStartState()
    {
        processor.setStateInformation(startState.getData(), static_cast<int>(startState.getSize()));
    }

    static PreparedProcessor& instance()
    {
        static PreparedProcessor shared;
        return shared;
    }
};
