// processBlock of the default sound beside the bare DelayEngine::process, both at
// 48 kHz in 64-sample blocks on the same input. The difference is the processor's
// own work per block (parameter and plan copy, tempo, triggers, hand-over,
// telemetry, tail); it should stay below 10 % of the engine's cost.

#include "BlockParameters.h"
#include "MorVikAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int inputBlocks = 750; // one second of input, cycled

juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> input(2, blockSize * inputBlocks);
    juce::Random random(42);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample(c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
    return input;
}

void copyBlock(const juce::AudioBuffer<float>& input, int block, juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom(c, 0, input, c, block * blockSize, blockSize);
}

void bareEngine(benchmark::State& state)
{
    const auto input = makeInput();
    juce::AudioBuffer<float> buffer(2, blockSize);
    morvik::Plan plan = morvik::processorDefaultPlan();
    plan.room = morvik::roomStudio;
    plan = morvik::sanitisePlan(plan);
    const auto parameters = morvik::blockParameters(morvik::defaultParameterValues(), {}, false);
    auto engine = std::make_unique<morvik::DelayEngine>();
    engine->prepare(sampleRate);
    // As inside processBlock, so the comparison does not measure denormal arithmetic.
    const juce::ScopedNoDenormals noDenormals;
    int block = 0;
    for (auto _ : state)
    {
        copyBlock(input, block, buffer);
        block = (block + 1) % inputBlocks;
        engine->process(buffer.getWritePointer(0), buffer.getWritePointer(1),
                        buffer.getReadPointer(0), buffer.getReadPointer(1), blockSize, parameters,
                        plan, nullptr);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}

void processorBlock(benchmark::State& state)
{
    const auto input = makeInput();
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    auto processor = std::make_unique<MorVikAudioProcessor>();
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
    int block = 0;
    for (auto _ : state)
    {
        copyBlock(input, block, buffer);
        block = (block + 1) % inputBlocks;
        processor->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}

BENCHMARK(bareEngine)->Name("DelayEngine::process/default sound/64");
BENCHMARK(processorBlock)->Name("MorVikAudioProcessor::processBlock/default sound/64");

} // namespace
