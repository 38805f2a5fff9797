#pragma once

// The eight numeric stage fields the repeat editor shows: their captions, ranges and
// the text each slider shows and reads back.

#include "Plan.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace
{

constexpr int stageFieldCount = 8;

struct StageFieldRange
{
    float morvik::Stage::*member;
    double minimum;
    double maximum;
    double step;
};

const std::array<const char*, stageFieldCount> stageFieldLabels{
    "Level",
    "Pan / left - center - right",
    "Timing offset  /  later",
    "Action strength / EVOLVE scaled",
    "Slice / ms",
    "Local tone / EVOLVE scaled",
    "Action blend / original to processed",
    "Duck sensitivity / 100% normal",
};

constexpr std::array<StageFieldRange, stageFieldCount> stageFieldRanges{{
    {&morvik::Stage::levelDb, -24.0, 6.0, 0.01},
    {&morvik::Stage::pan, -1.0, 1.0, 0.01},
    {&morvik::Stage::offset, 0.0, 1.0, 0.01},
    {&morvik::Stage::intensity, 0.0, 1.0, 0.01},
    {&morvik::Stage::lengthMs, 5.0, 250.0, 1.0},
    {&morvik::Stage::toneOffset, -1.0, 1.0, 0.01},
    {&morvik::Stage::actionBlend, 0.0, 1.0, 0.01},
    {&morvik::Stage::duckSensitivity, 0.0, 2.0, 0.01},
}};

constexpr int fieldLevel = 0;
constexpr int fieldPan = 1;
constexpr int fieldIntensity = 3;
constexpr int fieldSlice = 4;

inline float& stageField(morvik::Stage& stage, int field)
{
    return stage.*stageFieldRanges[static_cast<std::size_t>(field)].member;
}

inline float stageField(const morvik::Stage& stage, int field)
{
    return stage.*stageFieldRanges[static_cast<std::size_t>(field)].member;
}

// JUCE's plain number form (six significant digits, no trailing zeros); adding 0
// turns -0 into 0 so a centred value never reads "-0".
inline juce::String plainNumber(double value)
{
    return juce::String(value + 0.0);
}

inline juce::String stageFieldText(int field, double value)
{
    switch (field)
    {
    case fieldLevel:
        return juce::String(value + 0.0, 1) + " dB";
    case fieldPan:
        if (std::abs(value) < 0.005)
            return "Center";
        return (value < 0.0 ? "L " : "R ") + plainNumber(std::abs(value) * 100.0) + " %";
    case fieldSlice:
        return plainNumber(value) + " ms";
    default:
        return plainNumber(value * 100.0) + " %";
    }
}

// The leading decimal number of the typed text once everything but digits, point and
// signs is dropped; 0 when nothing is readable.
inline double typedNumber(const juce::String& text)
{
    const auto kept = text.retainCharacters("0123456789.-+");
    auto start = kept.getCharPointer();
    return juce::CharacterFunctions::readDoubleValue(start);
}

inline double stageFieldValue(int field, const juce::String& text)
{
    const double number = typedNumber(text);
    switch (field)
    {
    case fieldLevel:
    case fieldSlice:
        return number;
    case fieldPan:
        if (text.containsIgnoreCase("L"))
            return -std::abs(number) / 100.0;
        if (text.containsIgnoreCase("R"))
            return std::abs(number) / 100.0;
        return number / 100.0;
    default:
        return number / 100.0;
    }
}

} // namespace
