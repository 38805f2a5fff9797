// One full paint of the editor window with JUCE's software renderer, at UI scale 1
// (1120 x 630) and 2 (2240 x 1260): what a host pays to draw it from scratch.

#include "MorVikAudioProcessor.h"
#include "editor/MorVikAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

void fullPaint(benchmark::State& state, float scale)
{
    MorVikAudioProcessor processor;
    processor.setUiScale(scale);
    const std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    juce::Image image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true,
                      juce::SoftwareImageType());
    // The first paint decodes the shared artwork once per process; time the ones after.
    {
        juce::Graphics g(image);
        editor->paintEntireComponent(g, true);
    }
    for (auto _ : state)
    {
        juce::Graphics g(image);
        editor->paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
    state.counters["width"] = editor->getWidth();
    state.counters["height"] = editor->getHeight();
}

void BM_EditorFullPaintScale1(benchmark::State& state)
{
    fullPaint(state, 1.0f);
}

void BM_EditorFullPaintScale2(benchmark::State& state)
{
    fullPaint(state, 2.0f);
}

} // namespace

BENCHMARK(BM_EditorFullPaintScale1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorFullPaintScale2)->Unit(benchmark::kMillisecond);
