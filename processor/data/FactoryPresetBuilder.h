#pragma once

// Compile-time helpers that let the factory table state each preset the way a sound
// designer thinks of it: the eight values that vary in hundredths, and the stage plan
// as a list of step words. Everything here runs only while compiling the table; a
// misspelt choice or step word stops the build.

#include "FactoryPresets.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvik::presetbuilder
{

// Position of a name in a choice parameter's "|"-joined list.
consteval float choice(int parameter, std::string_view name)
{
    std::string_view rest = parameterSpecs[static_cast<std::size_t>(parameter)].range;
    for (int index = 0;; ++index)
    {
        const auto bar = rest.find('|');
        if (rest.substr(0, bar) == name)
            return static_cast<float>(index);
        if (bar == std::string_view::npos)
            throw "unknown choice name";
        rest.remove_prefix(bar + 1);
    }
}

constexpr float hundredths(int value)
{
    return static_cast<float>(value) / 100.0f;
}

// A preset's values: the eight that vary given in hundredths (time and behaviour by
// name), every other one at the value all factory presets share.
consteval ParameterValues sound(int evolve, std::string_view timeDivision, int feedback, int tone,
                                int space, int mix, int duckAmount, std::string_view behavior)
{
    ParameterValues values{};
    values[paramEvolve] = hundredths(evolve);
    values[paramSync] = 1.0f;
    values[paramTimeDivision] = choice(paramTimeDivision, timeDivision);
    values[paramTimeFreeMs] = 328.47f;
    values[paramFeedback] = hundredths(feedback);
    values[paramTone] = hundredths(tone);
    values[paramSpace] = hundredths(space);
    values[paramMix] = hundredths(mix);
    values[paramDuckAmount] = hundredths(duckAmount);
    values[paramDuckSource] = choice(paramDuckSource, "INPUT");
    values[paramBehavior] = choice(paramBehavior, behavior);
    values[paramThrowTrigger] = 0.0f;
    values[paramThrowWindow] = choice(paramThrowWindow, "1/16");
    values[paramHold] = 0.0f;
    values[paramSafe] = 1.0f;
    values[paramInternalBypass] = 0.0f;
    values[paramBypassTail] = choice(paramBypassTail, "SPILL");
    values[paramPanicTrigger] = 0.0f;
    values[paramSwing] = 0.0f;
    values[paramStereoLowMonoHz] = 120.0f;
    values[paramInputTrimDb] = 0.0f;
    values[paramOutputTrimDb] = 0.0f;
    values[paramFractureAmount] = 1.0f;
    return values;
}

// The few presets that leave the shared values.
consteval ParameterValues withSidechainDuck(ParameterValues values)
{
    values[paramDuckSource] = choice(paramDuckSource, "SIDECHAIN");
    return values;
}

consteval ParameterValues withSwing(ParameterValues values, int swing)
{
    values[paramSwing] = hundredths(swing);
    return values;
}

consteval ParameterValues withLowMonoEdge(ParameterValues values, float hz)
{
    values[paramStereoLowMonoHz] = hz;
    return values;
}

consteval ParameterValues withFreeTime(ParameterValues values, float ms)
{
    values[paramSync] = 0.0f;
    values[paramTimeFreeMs] = ms;
    return values;
}

// Stage j of preset n: one step word on top of a default stage. Slice lengths rotate
// through 35, 45, 55 and 65 ms, starting one step later from preset to preset.
consteval Stage stepStage(std::string_view word, int number, int j)
{
    Stage stage{};
    stage.lengthMs = static_cast<float>(35 + 10 * ((number + j - 1) % 4));
    if (word == "plain")
        return stage;
    if (word == "throw")
    {
        if (j != 0)
            throw "throw can only open a plan";
        return stage;
    }
    if (word == "fade")
        stage.levelDb = -3.0f;
    else if (word == "weak")
        stage.levelDb = -6.0f;
    else if (word == "accent")
        stage.levelDb = 1.5f;
    else if (word == "offbeat")
        stage.offset = 0.15f;
    else if (word == "swing")
        stage.offset = 0.1f;
    else if (word == "cut")
        stage.mute = true;
    else if (word == "darken")
        stage.action = actionDarken;
    else if (word == "move")
    {
        stage.action = actionMove;
        stage.pan = j % 2 == 1 ? -0.5f : 0.5f;
    }
    else if (word == "return")
        stage.action = actionReturn;
    else if (word == "ghost")
        stage.action = actionGhost;
    else if (word == "diffuse")
        stage.action = actionDiffuse;
    else if (word == "stutter")
        stage.action = actionStutter;
    else if (word == "reverse")
        stage.action = actionReverse;
    else
        throw "unknown step word";
    return stage;
}

// A plan from step words joined by ", ". The seed is the preset number; a plan that
// opens with "throw" only takes input while a THROW window is open.
consteval Plan plan(int number, std::string_view steps)
{
    Plan result{};
    result.seed = static_cast<std::uint32_t>(number);
    int count = 0;
    while (!steps.empty())
    {
        if (count == maxStages)
            throw "too many steps";
        const auto comma = steps.find(", ");
        const auto word = steps.substr(0, comma);
        result.stages[static_cast<std::size_t>(count)] = stepStage(word, number, count);
        if (count == 0)
            result.throwOnly = word == "throw";
        ++count;
        steps = comma == std::string_view::npos ? std::string_view{} : steps.substr(comma + 2);
    }
    result.count = count;
    return result;
}

// The number in an identifier "MVK-nnn".
consteval int presetNumber(std::string_view id)
{
    if (id.size() != 7 || id.substr(0, 4) != "MVK-")
        throw "malformed preset identifier";
    int number = 0;
    for (const char digit : id.substr(4))
        number = number * 10 + (digit - '0');
    return number;
}

consteval FactoryPreset preset(std::string_view id, std::string_view name,
                               std::string_view category, std::string_view source,
                               std::string_view description, std::string_view tags,
                               std::string_view mixTip, ParameterValues values,
                               std::string_view steps)
{
    return {id,     name,        category,
            source, description, tags,
            mixTip, values,      plan(presetNumber(id), steps)};
}

} // namespace morvik::presetbuilder
