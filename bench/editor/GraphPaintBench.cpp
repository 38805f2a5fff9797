#include "MorVikAudioProcessor.h"
#include "editor/graph/Graph.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// One paint of the pattern graph at the main page's size and scale 1: eight stages with
// actions that draw glyphs, ducking and the room tail on, for each tool.
namespace
{

morvik::Plan busyPlan()
{
    auto plan = morvik::processorDefaultPlan();
    for (int i = 0; i < 8; ++i)
    {
        auto& s = plan.stages[static_cast<std::size_t>(i)];
        s.action = i;
        s.pan = -0.8f + 0.2f * static_cast<float>(i);
        s.offset = 0.1f * static_cast<float>(i % 4);
    }
    plan.routing = morvik::routingPingL;
    return plan;
}

void setParameter(MorVikAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

void graphPaint(benchmark::State& state)
{
    MorVikAudioProcessor processor;
    processor.setPlan(busyPlan(), false);
    setParameter(processor, "evolve", 0.8f);
    setParameter(processor, "feedback", 0.9f); // a long decay beyond the plan
    setParameter(processor, "duck_amount", 0.5f);
    setParameter(processor, "space", 0.7f);
    setParameter(processor, "mix", 0.6f);
    Graph graph(processor);
    graph.setBounds(0, 0, 828, 330);
    graph.audioIdle = false;
    graph.toolTabs[static_cast<std::size_t>(state.range(0))].onClick();
    juce::Image image(juce::Image::ARGB, 828, 330, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        graph.paint(g);
        benchmark::DoNotOptimize(image.getPixelAt(400, 150));
    }
    state.SetLabel(Graph::toolNames[static_cast<std::size_t>(state.range(0))]);
}

BENCHMARK(graphPaint)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

} // namespace
