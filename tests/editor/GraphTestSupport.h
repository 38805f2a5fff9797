#pragma once

#include "MorVikAudioProcessor.h"
#include "editor/graph/Graph.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

// A graph at the main page's size on a processor of its own, with helpers that deliver the
// pointer and keys as JUCE would: presses on a hit target arrive through the graph's mouse
// listener with the target as event component.
namespace
{

constexpr int graphWidth = 828;
constexpr int graphHeight = 330;

inline void setParameter(MorVikAudioProcessor& processor, std::string_view id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter(
        juce::String::fromUTF8(id.data(), static_cast<int>(id.size())));
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

inline morvik::Plan planOf(MorVikAudioProcessor& processor)
{
    const std::lock_guard<std::mutex> lock(processor.soundLock);
    return processor.plan;
}

inline morvik::Stage stageOf(MorVikAudioProcessor& processor, int step)
{
    return planOf(processor).stages[static_cast<std::size_t>(step)];
}

inline std::size_t undoSteps(MorVikAudioProcessor& processor)
{
    const std::lock_guard<std::mutex> lock(processor.historyLock);
    return processor.undoStack.size();
}

// Runs the message loop for a while, so asynchronous clicks arrive.
inline void pump(int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

class GraphFixture : public ::testing::Test
{
protected:
    std::unique_ptr<MorVikAudioProcessor> processor = std::make_unique<MorVikAudioProcessor>();
    std::unique_ptr<Graph> graph;
    std::vector<std::pair<int, bool>> selections;

    void SetUp() override { makeGraph(); }

    void makeGraph()
    {
        graph = std::make_unique<Graph>(*processor);
        graph->setBounds(0, 0, graphWidth, graphHeight);
        graph->setVisible(true);
        graph->onSelect = [this](int step, bool open) { selections.emplace_back(step, open); };
        render();
    }

    // One paint, as the screen would do it; it places the points and the targets.
    juce::Image render()
    {
        juce::Image image(juce::Image::ARGB, graphWidth, graphHeight, true);
        juce::Graphics g(image);
        graph->paint(g);
        return image;
    }

    void setPlan(const morvik::Plan& plan)
    {
        processor->setPlan(plan, false);
        render();
    }

    void editStage(int step, const morvik::Stage& stage)
    {
        auto plan = planOf(*processor);
        plan.stages[static_cast<std::size_t>(step)] = stage;
        setPlan(plan);
    }

    juce::Point<float> point(int step) const
    {
        return graph->points[static_cast<std::size_t>(step)];
    }

    static juce::MouseEvent eventOn(juce::Component& component, juce::Point<float> local,
                                    juce::ModifierKeys mods, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), local, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                &component, &component, now, local, now, clicks, false);
    }

    static juce::ModifierKeys buttons(int extra = 0)
    {
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | extra);
    }

    // The pointer at a place in the graph, over the graph itself.
    void press(juce::Point<float> at, int mods = 0, int clicks = 1)
    {
        graph->mouseDown(eventOn(*graph, at, buttons(mods), clicks));
    }

    void drag(juce::Point<float> at, int mods = 0)
    {
        graph->mouseDrag(eventOn(*graph, at, buttons(mods)));
    }

    void release(juce::Point<float> at) { graph->mouseUp(eventOn(*graph, at, {})); }

    // A press on hit target `step`, at a place given in the graph's coordinates.
    void pressTarget(int step, juce::Point<float> at, int mods = 0)
    {
        auto& hit = graph->hits[static_cast<std::size_t>(step)];
        graph->mouseDown(eventOn(hit, hit.getLocalPoint(graph.get(), at), buttons(mods)));
    }

    void dragTarget(int step, juce::Point<float> at, int mods = 0)
    {
        auto& hit = graph->hits[static_cast<std::size_t>(step)];
        graph->mouseDrag(eventOn(hit, hit.getLocalPoint(graph.get(), at), buttons(mods)));
    }

    // Press a step's point, move by `by` in one drag event, release.
    void dragStep(int step, juce::Point<float> by, int mods = 0)
    {
        const auto from = point(step);
        press(from, mods);
        drag(from + by, mods);
        release(from + by);
    }

    bool key(int code, int mods = 0, juce::juce_wchar character = 0)
    {
        return graph->keyPressed(juce::KeyPress(code, juce::ModifierKeys(mods), character));
    }
};

} // namespace
