/*
 * Builds the processor: stereo main buses with an optional sidechain, host parameters bound to the
 * spec table, and a start plan published before any other thread runs, followed by the fingerprint
 * and tail estimate. The host program and MIDI queries return fixed answers.
 */
#include "MorVikAudioProcessor.h"

#include "editor/MorVikAudioProcessorEditor.h"

namespace
{

morvik::Plan processorStartPlan()
{
    auto start = morvik::processorDefaultPlan();
    start.room = morvik::roomStudio;
    return start;
}

} // namespace

juce::AudioProcessor::BusesProperties MorVikAudioProcessor::buses()
{
    return BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true)
        .withInput("Sidechain", juce::AudioChannelSet::stereo(), false);
}

MorVikAudioProcessor::MorVikAudioProcessor()
    : juce::AudioProcessor(buses()), valueTreeState(*this, nullptr, "MORVIK", createLayout())
{
    // Runs first because the fingerprint and tail estimate below read the live values through
    // these pointers.
    bindParameterValues();
    // No other thread exists yet: no lock and no counter bracket needed.
    publishPlanUnlocked(processorStartPlan());
    // audioPlan starts out equal to the plan just published.
    audioPlan = plan;
    // The live values, not the table's: the skewed TIME / Free default does not survive
    // the host parameter's normalised form exactly.
    loadedFingerprint = soundFingerprintUnlocked();
    updateTailEstimateUnlocked();
}

MorVikAudioProcessor::~MorVikAudioProcessor() = default;

void MorVikAudioProcessor::bindParameterValues()
{
    // Pointer i belongs to spec i, so the parameter index constants used elsewhere address the
    // same slots.
    for (int i = 0; i < morvik::parameterCount; ++i)
    {
        const auto& spec = morvik::parameterSpecs[static_cast<std::size_t>(i)];
        const auto id = juce::String::fromUTF8(spec.id.data(), static_cast<int>(spec.id.size()));
        parameterValues[static_cast<std::size_t>(i)] = valueTreeState.getRawParameterValue(id);
        // An id missing from the layout leaves a null pointer, and the assert only catches it in
        // debug builds.
        jassert(parameterValues[static_cast<std::size_t>(i)] != nullptr);
    }
}

const juce::String MorVikAudioProcessor::getName() const
{
    return "Morvik";
}

void MorVikAudioProcessor::releaseResources() {}

double MorVikAudioProcessor::getTailLengthSeconds() const
{
    // A relaxed atomic read, so the host may ask from any thread; updateTailEstimateUnlocked keeps
    // the value current.
    return tailSeconds.load(std::memory_order_relaxed);
}

bool MorVikAudioProcessor::acceptsMidi() const
{
    return false;
}

bool MorVikAudioProcessor::producesMidi() const
{
    return false;
}

bool MorVikAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* MorVikAudioProcessor::createEditor()
{
    return new MorVikAudioProcessorEditor(*this);
}

bool MorVikAudioProcessor::hasEditor() const
{
    return true;
}

int MorVikAudioProcessor::getNumPrograms()
{
    // There is a single fixed program, and the program setters do nothing.
    return 1;
}

int MorVikAudioProcessor::getCurrentProgram()
{
    return 0;
}

void MorVikAudioProcessor::setCurrentProgram(int) {}

const juce::String MorVikAudioProcessor::getProgramName(int)
{
    return "Current";
}

void MorVikAudioProcessor::changeProgramName(int, const juce::String&) {}

bool MorVikAudioProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto output = layout.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    // The main input must match the output, so stereo in with mono out is refused.
    if (layout.getMainInputChannelSet() != output)
        return false;
    // Without a second input bus there is no sidechain to check.
    if (layout.inputBuses.size() < 2)
        return true;
    const auto sidechain = layout.getChannelSet(true, 1);
    return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono() ||
           sidechain == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MorVikAudioProcessor();
}
