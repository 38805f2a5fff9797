#pragma once

#include "MorVikAudioProcessor.h"
#include "RepeatPreview.h"
#include "editor/graph/GraphGeometry.h"
#include "editor/graph/GraphSource.h"
#include "editor/graph/GraphTools.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

// Everything one paint of the graph draws from, read once at its start.
namespace
{

constexpr std::array<juce::uint32, 4> graphAccentColours{0xffe59a52, 0xffc6aa6d, 0xff8fa5a8,
                                                         0xffbd8063};

struct GraphScene
{
    float w = 0.0f;
    float h = 0.0f;
    PlotArea plot;
    morvik::Plan plan;
    GraphLiveValues live;
    double delayMs = 1.0;
    int tool = toolAll;
    int selected = 0;
    int count = 1;
    std::array<morvik::RepeatPreview, 8> previews{};
    std::array<juce::Point<float>, 8> points{};
    juce::Colour behaviour; // B
    juce::Colour engine;    // E
    int flashStage = -1;    // the step that flashes, -1 for none
    float impulseMs = 0.0f;
};

// A colour with the alpha byte of an opacity: 0 at or below 0, 255 at or above 1.
inline juce::Colour graphAtOpacity(juce::Colour c, float opacity)
{
    if (!(opacity > 0.0f))
        return c.withAlpha(static_cast<juce::uint8>(0));
    if (opacity >= 1.0f)
        return c.withAlpha(static_cast<juce::uint8>(255));
    return c.withAlpha(static_cast<juce::uint8>(std::nearbyint(255.0f * opacity)));
}

inline juce::Colour graphAlpha(juce::Colour c, int alpha)
{
    return c.withAlpha(static_cast<juce::uint8>(alpha));
}

// The repeat of each active step as it will sound, with the GROOVE swing of the odd steps.
inline std::array<morvik::RepeatPreview, 8>
previewSteps(const morvik::Plan& plan, const GraphLiveValues& live, double delayMs, int count)
{
    std::array<morvik::RepeatPreview, 8> previews{};
    for (int i = 0; i < count; ++i)
    {
        auto p = morvik::previewRepeat(plan, live.behavior, i, live.evolve, live.feedback,
                                       live.space, static_cast<float>(delayMs / 1000.0));
        p.position += swingShift(live, i);
        previews[static_cast<std::size_t>(i)] = p;
    }
    return previews;
}

// Where a step's point lies: its repeat's time, and its pan (ALL) or its tool value.
inline juce::Point<float> stepPoint(const GraphScene& scene, int i)
{
    const auto& p = scene.previews[static_cast<std::size_t>(i)];
    const auto& stage = scene.plan.stages[static_cast<std::size_t>(i)];
    const float n = scene.tool == toolAll ? p.pan : normalisedToolValue(stage, scene.tool);
    return {timeToX(p.position * scene.delayMs, scene.w), valueToY(n, scene.h)};
}

// The flash shows on the step the engine played last, for 100 ms after it, while audio runs.
inline int flashingStage(const MorVikAudioProcessor& processor, bool audioIdle)
{
    if (audioIdle || processor.reducedMotion.load())
        return -1;
    const auto written = processor.engineSamplesWritten.load();
    const auto last = processor.engineLastEventSample.load();
    if (written <= last || !(processor.engineWetPeak.load() > 0.00001f))
        return -1;
    const auto window =
        static_cast<std::uint64_t>(std::max(processor.getSampleRate(), 8000.0) * 0.1);
    return written - last < window ? processor.engineStageIndex.load() : -1;
}

inline GraphScene readScene(const MorVikAudioProcessor& processor, float w, float h, int tool,
                            int selected, bool audioIdle)
{
    GraphScene scene;
    scene.w = w;
    scene.h = h;
    scene.plot = plotArea(w, h);
    scene.plan = copyGraphPlan(processor).plan;
    scene.count = std::clamp(scene.plan.count, 1, 8);
    scene.selected = std::clamp(selected, 0, scene.count - 1);
    scene.tool = tool;
    scene.live = readGraphLiveValues(processor);
    scene.delayMs = processor.previewDelayMs();
    scene.previews = previewSteps(scene.plan, scene.live, scene.delayMs, scene.count);
    for (int i = 0; i < scene.count; ++i)
        scene.points[static_cast<std::size_t>(i)] = stepPoint(scene, i);
    scene.behaviour =
        juce::Colour(graphAccentColours[static_cast<std::size_t>(scene.live.behavior)]);
    scene.engine = juce::Colour(
        graphAccentColours[static_cast<std::size_t>(std::clamp(scene.plan.algorithm, 0, 3))]);
    scene.flashStage = flashingStage(processor, audioIdle);
    scene.impulseMs = processor.impulseLengthMs.load();
    return scene;
}

// How bright a step's tone ring is: TONE plus its evolved local tone, DARKEN pulling down.
inline float stageTone(const GraphScene& scene, const morvik::Stage& stage)
{
    const float darken = stage.action == morvik::actionDarken ? 0.6f * stage.intensity : 0.0f;
    return scene.live.tone + scene.live.evolve * stage.actionBlend * (stage.toneOffset - darken);
}

inline const char* previewActionName(const morvik::RepeatPreview& p)
{
    return morvik::actionName(std::clamp(static_cast<int>(p.kind), 0, 7));
}

} // namespace
