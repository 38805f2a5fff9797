// morvik_host: loads a VST3 bundle, lists its parameters, renders WAV files.
//
//   morvik_host list <bundle>
//   morvik_host render <bundle> <out.wav> [options]
//     --input <in.wav>    the signal to play (default: a generated phrase of plucks)
//     --seconds <s>       length of the generated phrase (default 2)
//     --tail <s>          silence rendered after the input (default: the plug-in's tail, at most
//     10)
//     --rate <hz>         sample rate when generating (default 48000)
//     --block <n>         block size (default 512)
//     --bpm <bpm>         host tempo (default: none, the plug-in falls back to 120)
//     --set <id>=<text>   a parameter, as typed text (e.g. mix=50, time_free_ms=1.5s)
//   morvik_host save-state <bundle> <out> [options]
//     writes the component state the plug-in saves (the bytes a VST3 host keeps in a song)
//     --from <file>       component state handed to the plug-in first
//     --set <id>=<text>   a parameter, as above
//     --bypass            the host's bypass switch on

#include "FixedPlayHead.h"
#include "ParameterSpecs.h"
#include "PluginHost.h"
#include "TestSignal.h"
#include "WavFiles.h"

#include <iostream>

namespace
{

// A negative tailSeconds means the plug-in's own tail is used, and an empty input file means a
// phrase of plucks is generated.
struct RenderOptions
{
    juce::File input;
    double seconds = 2.0;
    double tailSeconds = -1.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> bpm;
    juce::StringPairArray settings;
};

// Returns exit code 1 so each caller can end with `return fail(...)`.
int fail(const juce::String& message)
{
    std::cerr << "morvik_host: " << message << "\n";
    return 1;
}

// Relative paths resolve against the working directory, while absolute ones pass through
// unchanged.
juce::File argumentFile(const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(argument);
}

// Prints each description found in the bundle, then loads one instance at 48 kHz with 512-sample
// blocks and looks up every id in parameterSpecs. It stops with exit code 1 at the first id the
// plug-in lacks.
int listParameters(const juce::File& bundle)
{
    for (const auto* description : morvik::host::describeBundle(bundle))
        std::cout << description->name << " by " << description->manufacturerName << ", version "
                  << description->version << ", " << description->category << "\n";
    juce::String error;
    auto plugin = morvik::host::loadPlugin(bundle, 48000.0, 512, error);
    if (plugin == nullptr)
        return fail(error);
    for (const auto& spec : morvik::parameterSpecs)
    {
        const auto* parameter = morvik::host::findParameter(*plugin, spec.id);
        if (parameter == nullptr)
            return fail("the plug-in has no parameter " +
                        juce::String(spec.id.data(), spec.id.size()));
        // Name and default text are each capped at 64 characters.
        std::cout << std::string(spec.id) << "\t" << parameter->getName(64) << "\tdefault "
                  << parameter->getText(parameter->getDefaultValue(), 64) << "\n";
    }
    return 0;
}

struct SaveOptions
{
    juce::File from;
    bool bypass = false;
    juce::StringPairArray settings;
};

// Reads flags from index 4, after the program name, command, bundle and output. --from and --set
// consume the next argument, and --set only when that argument holds '='. An unknown flag, or one
// missing its value, returns false so main prints the usage. A repeated --set id keeps the last
// text, since set replaces an existing key; e.g. '--set mix=50' stores key mix with text 50.
bool parseSaveOptions(const juce::StringArray& args, SaveOptions& options)
{
    for (int i = 4; i < args.size(); ++i)
    {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--bypass")
            options.bypass = true;
        else if (args[i] == "--from" && hasValue)
            options.from = argumentFile(args[++i]);
        else if (args[i] == "--set" && hasValue && args[i + 1].containsChar('='))
        {
            const auto& value = args[++i];
            options.settings.set(value.upToFirstOccurrenceOf("=", false, false),
                                 value.fromFirstOccurrenceOf("=", false, false));
        }
        else
            return false;
    }
    return true;
}

int saveState(const juce::File& bundle, const juce::File& output, const SaveOptions& options)
{
    juce::String error;
    auto plugin = morvik::host::loadPlugin(bundle, 48000.0, 512, error);
    if (plugin == nullptr)
        return fail(error);
    if (options.from != juce::File())
    {
        juce::MemoryBlock component;
        if (!options.from.loadFileAsData(component))
            return fail("cannot read " + options.from.getFullPathName());
        // The file holds component bytes alone, and hostBlockFor wraps them into the form
        // setStateInformation takes, the reverse of componentStateIn below.
        const auto block = morvik::host::hostBlockFor(component);
        plugin->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    }
    // Applied after the loaded state, so --set overrides what the file held.
    for (const auto& id : options.settings.getAllKeys())
        if (!morvik::host::setParameterText(*plugin, id.toStdString(), options.settings[id]))
            return fail("the plug-in has no parameter " + id);
    if (options.bypass)
    {
        auto* bypass = plugin->getBypassParameter();
        if (bypass == nullptr)
            return fail("the plug-in has no bypass switch");
        // 1.0 is the switch's normalised on value.
        bypass->setValue(1.0f);
    }

    // Parameters set from the host reach the plug-in with the next block.
    juce::AudioBuffer<float> silence(2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    plugin->processBlock(silence, midi);

    juce::MemoryBlock block;
    plugin->getStateInformation(block);
    // The plug-in's block is unwrapped down to the component bytes; an empty result fails rather
    // than writing an empty file.
    const auto component = morvik::host::componentStateIn(block);
    if (component.isEmpty())
        return fail("the plug-in saved no state");
    if (!output.replaceWithData(component.getData(), component.getSize()))
        return fail("cannot write " + output.getFullPathName());
    std::cout << "Saved " << component.getSize() << " bytes to " << output.getFullPathName()
              << "\n";
    return 0;
}

bool parseRenderOptions(const juce::StringArray& args, RenderOptions& options)
{
    // Reads name/value pairs from index 4, and every flag here takes a value. The loop stops
    // before a lone trailing flag, and the parity check rejects it. With the program, command,
    // bundle and output at 0 to 3, complete pairs make the count even: '... --bpm 90' gives 6
    // arguments, while appending '--tail' gives 7 and returns false.
    for (int i = 4; i + 1 < args.size(); i += 2)
    {
        const auto& name = args[i];
        const auto& value = args[i + 1];
        if (name == "--input")
            options.input = argumentFile(value);
        else if (name == "--seconds")
            options.seconds = value.getDoubleValue();
        else if (name == "--tail")
            options.tailSeconds = value.getDoubleValue();
        else if (name == "--rate")
            options.sampleRate = value.getDoubleValue();
        else if (name == "--block")
            options.blockSize = juce::jmax(1, value.getIntValue());
        else if (name == "--bpm")
            options.bpm = value.getDoubleValue();
        else if (name == "--set" && value.containsChar('='))
            options.settings.set(value.upToFirstOccurrenceOf("=", false, false),
                                 value.fromFirstOccurrenceOf("=", false, false));
        else
            return false;
    }
    return args.size() % 2 == 0;
}

int render(const juce::File& bundle, const juce::File& output, const RenderOptions& options)
{
    double sampleRate = options.sampleRate;
    auto signal = options.input != juce::File()
                      ? morvik::host::readWav(options.input, sampleRate)
                      : morvik::host::makePlucks(sampleRate, options.seconds);
    // An empty signal is treated as a read failure.
    if (signal.getNumSamples() == 0)
        return fail("cannot read " + options.input.getFullPathName());

    juce::String error;
    auto plugin = morvik::host::loadPlugin(bundle, sampleRate, options.blockSize, error);
    if (plugin == nullptr)
        return fail(error);
    for (const auto& id : options.settings.getAllKeys())
        if (!morvik::host::setParameterText(*plugin, id.toStdString(), options.settings[id]))
            return fail("the plug-in has no parameter " + id);

    morvik::host::FixedPlayHead playHead;
    playHead.bpm = options.bpm;
    // The play head is a local; without --bpm its bpm stays empty, so the position carries no
    // tempo.
    plugin->setPlayHead(&playHead);

    // One block first so the parameters and tempo are in place for the tail estimate.
    juce::AudioBuffer<float> first(2, options.blockSize);
    first.clear();
    juce::MidiBuffer midi;
    // A warm-up block lets the parameters and tempo take effect, and reset then clears whatever
    // state it left, so the render starts fresh.
    plugin->processBlock(first, midi);
    plugin->reset();

    // Capped at 10 s only when taken from the plug-in; an explicit --tail is used as given.
    const double tail = options.tailSeconds >= 0.0
                            ? options.tailSeconds
                            : juce::jmin(10.0, plugin->getTailLengthSeconds());
    // Input plus tail in samples: a generated 2 s phrase at 48000 Hz with a 1.5 s tail gives 96000
    // + 72000 = 168000. The cast drops any fractional sample.
    juce::AudioBuffer<float> audio(2, signal.getNumSamples() + static_cast<int>(tail * sampleRate));
    audio.clear();
    // Only the first signal.getNumSamples() samples are filled, and the tail keeps the silence
    // cleared above.
    for (int channel = 0; channel < 2; ++channel)
        audio.copyFrom(channel, 0, signal, channel, 0, signal.getNumSamples());
    // The lambda returns the same size for every block.
    morvik::host::processInBlocks(*plugin, audio, [&] { return options.blockSize; });
    plugin->releaseResources();

    if (!morvik::host::writeWav(output, audio, sampleRate))
        return fail("cannot write " + output.getFullPathName());
    std::cout << "Rendered " << audio.getNumSamples() / sampleRate << " s to "
              << output.getFullPathName() << "\n";
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Starts JUCE's message manager and GUI support for the whole of main, before any plug-in is
    // loaded.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args(argv, argc);
    // list needs only a bundle, while render and save-state need a bundle and an output and run
    // only when their options parse. Anything else ends in the usage message with exit code 1.
    if (args.size() >= 3 && args[1] == "list")
        return listParameters(argumentFile(args[2]));
    RenderOptions options;
    if (args.size() >= 4 && args[1] == "render" && parseRenderOptions(args, options))
        return render(argumentFile(args[2]), argumentFile(args[3]), options);
    SaveOptions saveOptions;
    if (args.size() >= 4 && args[1] == "save-state" && parseSaveOptions(args, saveOptions))
        return saveState(argumentFile(args[2]), argumentFile(args[3]), saveOptions);
    return fail("usage: morvik_host list <bundle> | render <bundle> <out.wav> [--input f] "
                "[--seconds s] [--tail s] [--rate hz] [--block n] [--bpm bpm] [--set id=text]... "
                "| save-state <bundle> <out> [--from f] [--set id=text]... [--bypass]");
}
