#pragma once

#include "ProcessorTestSupport.h"

#include <array>
#include <cstdint>
#include <random>

// A seeded stand-in for a user, an editor and a host over a long session.
// Between blocks it moves parameters, publishes plans, switches rooms and
// engines, imports and removes impulses, presses PANIC and THROW, holds,
// bypasses, resets and re-prepares; the input it feeds is sometimes music-like,
// sometimes silent and sometimes hostile (NaN, infinities, 1e30, denormals).
class RandomSession
{
public:
    static constexpr int maxBlock = 512;
    static constexpr double sampleRate = 48000.0;

    enum Event
    {
        parameterMove,
        planPublish,
        roomSwitch,
        engineSwitch,
        impulseImport,
        impulseRemoval,
        panicPress,
        throwPress,
        holdToggle,
        bypassToggle,
        hostBypassToggle,
        hostReset,
        hostPrepare,
        eventKinds
    };

    enum Input
    {
        noise,
        silence,
        notANumber,
        infinity,
        huge,
        denormal,
        mixture,
        inputKinds
    };

    RandomSession(MorVikAudioProcessor& processor, std::uint32_t seed);

    // Makes the changes due before the next block and writes its input into the
    // first samples of every channel of `buffer` (at least maxBlock samples).
    // Returns the block length.
    int prepareBlock(juce::AudioBuffer<float>& buffer);

    // Runs the block the way the host would: bypassed or not.
    void processBlock(juce::AudioBuffer<float>& block);

    const std::array<std::int64_t, eventKinds>& events() const { return eventCount; }
    const std::array<std::int64_t, inputKinds>& inputs() const { return inputBlocks; }

private:
    void makeChanges();
    void moveParameter();
    void publishRandomPlan();
    void switchRoom();
    void switchEngine();
    void importImpulse();
    void removeImpulse();
    void press(int parameter);
    void toggle(const char* id, Event event);
    void publish(morvik::Plan plan);
    void fillInput(float* channel, int samples);
    float inputSample();
    bool chance(double probability);

    MorVikAudioProcessor& processor;
    std::mt19937 random;
    std::uint32_t noiseState = 0x9e3779b9u;
    Input input = noise;
    float level = 0.5f;
    int inputBlocksLeft = 0;
    int releaseTrigger = -1; // a trigger parameter pressed last block, released now
    bool hostBypass = false;
    juce::MidiBuffer midi;
    std::array<std::int64_t, eventKinds> eventCount{};
    std::array<std::int64_t, inputKinds> inputBlocks{};
};
