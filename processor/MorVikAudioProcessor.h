#pragma once

#include "DelayEngine.h"
#include "ParameterSpecs.h"
#include "Plan.h"
#include "RoomImpulse.h"
#include "WetImpulse.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The object the host creates. The message side keeps the sound under `soundLock`
// and hands it to the audio thread through atomics only: the plan through a
// sequence counter, the impulse through a one-slot hazard pointer, trigger
// presses through counters. Members are public because the editor and the sound
// state operations work on them directly, under the locks named beside them.
class MorVikAudioProcessor : public juce::AudioProcessor
{
public:
    // The channels the engine reads its ducking key from; null when absent.
    struct DuckKey
    {
        const float* left = nullptr;
        const float* right = nullptr;
        bool missing = false;
    };

    MorVikAudioProcessor();
    ~MorVikAudioProcessor() override;

    // Double-precision processing keeps the base's behaviour.
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // The block: the buffer holds the main input, then the sidechain, and
    // receives the output in place.
    void process(juce::AudioBuffer<float>& buffer, bool hostBypassed);

    // Hand-over operations; the caller holds `soundLock` and is not the audio thread.
    void publishPlanUnlocked(morvik::Plan newPlan);
    void publishImpulseUnlocked(std::unique_ptr<RoomImpulse> newImpulse, double sampleRate);
    void reclaimRetiredUnlocked();
    void updateTailEstimateUnlocked();

    // The sound state: its tree, fingerprint and restore. `Unlocked` means the caller
    // holds `soundLock`; the others take the locks themselves and must be called
    // without either lock held.
    juce::ValueTree soundTreeUnlocked();
    std::uint64_t soundFingerprintUnlocked() const;
    bool restoreTree(juce::ValueTree tree, bool full);

    // Edit history and A/B compare; message thread.
    juce::MemoryBlock captureSound();
    void beginUserEdit();
    void endUserEdit();
    void navigateHistory(bool redo);
    void selectCompare(int slot);

    // The editor's operations on the sound; message thread.
    void setPlan(morvik::Plan newPlan, bool asUserEdit);
    bool trySetStage(int index, const morvik::Stage& stage, std::uint64_t& revision);
    void fireTrigger(int parameterIndex);
    void resetSound();
    // Reads, decodes and commits a WAV impulse as one undoable edit that also selects
    // the impulse room; false when nothing changed.
    bool importImpulseFile(const juce::File& file);
    void setUiScale(float scale);
    double previewDelayMs() const;
    bool isFavorite(const juce::String& presetIdToFind) const;
    juce::File userPresetDirectory() const;

    juce::AudioProcessorValueTreeState valueTreeState;
    mutable std::mutex soundLock;
    std::mutex historyLock;
    bool historyRestoring = false;     // history lock
    std::uint64_t historyRevision = 0; // history lock
    std::atomic<std::uint64_t> planRevision{0};
    std::array<std::atomic<float>*, morvik::parameterCount> parameterValues{};
    morvik::ParameterValues parameterSnapshot = morvik::defaultParameterValues(); // audio thread
    morvik::ParameterValues baseline = morvik::defaultParameterValues();          // sound lock
    std::array<std::atomic<std::uint32_t>, morvik::planWordCount> publishedPlan{};
    std::atomic<int> inputMeterMode{0};
    std::atomic<int> outputMeterMode{0};
    std::atomic<float> engineInputRms{0.0f};
    std::atomic<float> engineOutputRms{0.0f};
    std::atomic<float> engineDuckGain{1.0f};
    std::atomic<float> impulseLengthMs{0.0f};
    std::atomic<int> impulseChannels{0};
    juce::MemoryBlock impulseData;                                    // sound lock
    juce::String impulseName;                                         // sound lock
    std::unique_ptr<morvik::WetImpulse> impulse;                      // sound lock
    double impulseSampleRate = 0.0;                                   // sound lock
    std::vector<std::unique_ptr<morvik::WetImpulse>> retiredImpulses; // sound lock
    std::atomic<morvik::WetImpulse*> publishedImpulse{nullptr};
    std::atomic<morvik::WetImpulse*> impulseInUse{nullptr};
    std::atomic<int> throwTriggerCount{0};
    std::atomic<int> panicTriggerCount{0};
    int throwTriggerSeen = 0;      // audio thread
    int panicTriggerSeen = 0;      // audio thread
    bool throwTriggerHigh = false; // audio thread
    bool panicTriggerHigh = false; // audio thread
    bool throwPending = false;     // audio thread
    bool panicPending = false;     // audio thread
    bool audioPrepared = false;    // audio thread: prepareToPlay has run
    morvik::Plan plan;             // sound lock
    morvik::Plan audioPlan;        // audio thread
    morvik::DelayEngine engine;    // audio thread; prepared under the sound lock
    std::atomic<double> preparedSampleRate{48000.0};
    std::atomic<float> engineInputPeak{0.0f};
    std::atomic<float> engineOutputPeak{0.0f};
    std::atomic<float> engineWetPeak{0.0f};
    std::atomic<float> uiScale{1.0f};
    std::atomic<float> meterMs{700.0f};
    std::atomic<float> inputPeakHold{0.0f};
    std::atomic<float> outputPeakHold{0.0f};
    std::atomic<double> hostBpm{120.0};
    std::atomic<double> engineDelayMs{375.0};
    std::atomic<double> tailSeconds{4.0};
    std::atomic<double> beatsPerBar{4.0};
    std::atomic<bool> tempoFallback{true};
    std::atomic<bool> sidechainMissing{false};
    std::atomic<bool> engineTimeLimited{false};
    std::atomic<bool> engineHolding{false};
    std::atomic<bool> engineThrowOpen{false};
    std::atomic<bool> reducedMotion{false};
    std::atomic<int> engineStageIndex{0};
    std::atomic<int> engineActiveSlices{0};
    int compareActive = 0; // sound lock
    std::atomic<int> engineDroppedSlices{0};
    std::atomic<std::uint64_t> engineSamplesWritten{0};
    std::atomic<std::uint64_t> engineLastEventSample{0};
    juce::String presetName{"Crossroads"};         // sound lock
    juce::String presetId{"INIT"};                 // sound lock
    juce::String favorites;                        // sound lock
    std::uint64_t loadedFingerprint = 0;           // sound lock
    std::uint64_t impulseHash = 0;                 // sound lock
    std::array<juce::MemoryBlock, 2> compareSlots; // sound lock
    std::vector<juce::MemoryBlock> undoStack;      // history lock
    std::vector<juce::MemoryBlock> redoStack;      // history lock
    juce::MemoryBlock pendingBefore;               // history lock
    bool editPending = false;                      // history lock

private:
    static BusesProperties buses();
    void bindParameterValues();
    void resetAudioSide();
    morvik::ParameterValues clampedParameterValues() const;
    void readConsistentCopy();
    void notePresses();
    bool canRun(const juce::AudioBuffer<float>& buffer) const;
    DuckKey chooseDuckKey(const juce::AudioBuffer<float>& buffer) const;
    morvik::WetImpulse* borrowImpulse();
    void copyTelemetry(const morvik::EngineReport& report);
    void publishBlockTail(const morvik::Parameters& parameters);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorVikAudioProcessor)
};
