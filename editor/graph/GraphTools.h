#pragma once

#include "Plan.h"

#include <algorithm>
#include <array>
#include <cmath>

// The graph's tools: which stage field the vertical axis shows and edits, with its limits.
namespace
{

constexpr int graphToolCount = 8;
constexpr int toolTime = 0;
constexpr int toolFeedback = 1;
constexpr int toolTone = 2;
constexpr int toolSpace = 3;
constexpr int toolEvolve = 4;
constexpr int toolMix = 5;
constexpr int toolDuck = 6;
constexpr int toolAll = 7;

constexpr std::array<const char*, graphToolCount> graphToolNames{
    "TIME", "FEEDBACK", "TONE", "SPACE", "EVOLVE", "MIX", "DUCK", "ALL"};

constexpr std::array<const char*, graphToolCount> graphToolHints{
    "Drag: local timing offset",
    "Drag up: repeat level",
    "Drag up: local brightness",
    "Drag up: right pan",
    "Drag up: action strength",
    "Drag up: more processed repeat",
    "Drag up: duck sensitivity",
    "ALL: fixed time and stereo-pan axes. Level: size/thickness. Tone: ring. SPACE: width. "
    "EVOLVE: actions. MIX: opacity. DUCK: cyan preview. Select a repeat or double-click to "
    "inspect; use the detail tabs for local edits."};

// ALL has no header of its own: the plot reads "PATTERN PREVIEW" then.
constexpr std::array<const char*, graphToolCount> graphAxisNames{
    "LOCAL TIMING / EVOLVE SCALED", "LOCAL LEVEL / EVOLVE SCALED",
    "LOCAL TONE / EVOLVE SCALED",   "LOCAL PAN / EVOLVE x SPACE",
    "LOCAL ACTION STRENGTH",        "LOCAL ACTION BLEND",
    "LOCAL DUCK SENSITIVITY",       ""};

constexpr std::array<float, graphToolCount> graphMinima{0.0f, -24.0f, -1.0f, -1.0f,
                                                        0.0f, 0.0f,   0.0f,  -1.0f};
constexpr std::array<float, graphToolCount> graphMaxima{1.0f, 6.0f, 1.0f, 1.0f,
                                                        1.0f, 1.0f, 2.0f, 1.0f};

inline int toolRow(int tool)
{
    return std::clamp(tool, 0, graphToolCount - 1);
}

inline float toolMinimum(int tool)
{
    return graphMinima[static_cast<std::size_t>(toolRow(tool))];
}

inline float toolMaximum(int tool)
{
    return graphMaxima[static_cast<std::size_t>(toolRow(tool))];
}

inline float toolRange(int tool)
{
    return toolMaximum(tool) - toolMinimum(tool);
}

// Pointer and keys edit the pan with ALL; the typed value takes ALL as TIME.
inline int pointerTool(int tool)
{
    return tool == toolAll ? toolSpace : tool;
}

inline int typedTool(int tool)
{
    return tool == toolAll ? toolTime : tool;
}

// The stage field a tool shows; ALL reads as the pan.
inline float toolFieldValue(const morvik::Stage& stage, int tool)
{
    switch (tool)
    {
    case toolTime:
        return stage.offset;
    case toolFeedback:
        return stage.levelDb;
    case toolTone:
        return stage.toneOffset;
    case toolSpace:
    case toolAll:
        return stage.pan;
    case toolEvolve:
        return stage.intensity;
    case toolMix:
        return stage.actionBlend;
    default:
        return stage.duckSensitivity;
    }
}

// Every value the graph writes goes through here: clamped to the tool's limits, and an
// edited strength no longer follows the old echo rule. A value that is not a number
// leaves the field alone.
inline void storeToolValue(morvik::Stage& stage, int tool, float value)
{
    if (!std::isfinite(value))
        return;
    const float v = std::clamp(value, toolMinimum(tool), toolMaximum(tool));
    switch (tool)
    {
    case toolTime:
        stage.offset = v;
        break;
    case toolFeedback:
        stage.levelDb = v;
        break;
    case toolTone:
        stage.toneOffset = v;
        break;
    case toolSpace:
        stage.pan = v;
        break;
    case toolEvolve:
        stage.intensity = v;
        stage.legacyEchoStrength = false;
        break;
    case toolMix:
        stage.actionBlend = v;
        break;
    default:
        stage.duckSensitivity = v;
        break;
    }
}

// A field value as a position on the value axis, -1 at the tool's minimum, 1 at its maximum.
inline float normalisedToolValue(const morvik::Stage& stage, int tool)
{
    const float lo = toolMinimum(tool);
    const float hi = toolMaximum(tool);
    return 2.0f * (std::clamp(toolFieldValue(stage, tool), lo, hi) - lo) / (hi - lo) - 1.0f;
}

// The arrow keys' nudge: a hundredth of the range, a thousandth with Shift.
inline float keyboardStep(int tool, bool fine)
{
    return toolRange(tool) * (fine ? 0.001f : 0.01f);
}

} // namespace
