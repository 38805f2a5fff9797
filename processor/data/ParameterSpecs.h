/*
 * Defines the automatable parameters as compile-time data, with an enum that indexes the table and
 * a constexpr lookup from identifier to index. Each spec gives an id, a display name, a type, a
 * range text and the plain minimum, maximum and default. For a choice, the plain value is a
 * position in the range text's list. Host parameters, clamping and sound hashing all follow this
 * table, so its row order defines every ParameterValues array.
 */
#pragma once

#include <array>
#include <string_view>

namespace morvik
{

// One automatable parameter: the single definition everything else derives from.
struct ParameterSpec
{
    std::string_view id;
    std::string_view name;
    std::string_view type;  // "float", "bool" or "choice"
    std::string_view range; // for "choice": the choice names joined by "|"
    std::string_view unit;
    // Plain bounds that clampParameterValue keeps values inside.
    float minValue;
    float maxValue;
    // Also the replacement clampParameterValue uses for a non-finite value.
    float defaultValue;
};

constexpr int parameterCount = 23;

// Indices into parameterSpecs.
enum ParameterIndex : int
{
    // The enumerators must stay in table order; paramFractureAmount is 22, the last of the 23
    // rows.
    paramEvolve = 0,
    paramSync,
    paramTimeDivision,
    paramTimeFreeMs,
    paramFeedback,
    paramTone,
    paramSpace,
    paramMix,
    paramDuckAmount,
    paramDuckSource,
    paramBehavior,
    paramThrowTrigger,
    paramThrowWindow,
    paramHold,
    paramSafe,
    paramInternalBypass,
    paramBypassTail,
    paramPanicTrigger,
    paramSwing,
    paramStereoLowMonoHz,
    paramInputTrimDb,
    paramOutputTrimDb,
    paramFractureAmount
};

// For a choice the maximum is the name count minus one: time_division lists 20 names, so its range
// is 0..19, and its default 10 is the eleventh name, 1/8D.
inline constexpr std::array<ParameterSpec, parameterCount> parameterSpecs{{
    {"evolve", "EVOLVE", "float", "0..1", "%", 0.0f, 1.0f, 0.28f},
    {"sync", "SYNC", "bool", "false|true", "bool", 0.0f, 1.0f, 1.0f},
    {"time_division", "TIME / Sync", "choice",
     "1/64|1/64T|1/32|1/32T|1/32D|1/16|1/16T|1/16D|1/8|1/8T|1/8D|3/16|1/4|1/4T|1/4D|1/2|1/2T|1/2D|"
     "1BAR|2BAR",
     "note", 0.0f, 19.0f, 10.0f},
    {"time_free_ms", "TIME / Free", "float", "1..4000", "ms", 1.0f, 4000.0f, 328.47f},
    {"feedback", "FEEDBACK", "float", "0..0.95", "%", 0.0f, 0.95f, 0.35f},
    {"tone", "TONE", "float", "-1..1", "bipolar", -1.0f, 1.0f, 0.0f},
    {"space", "SPACE", "float", "0..1", "%", 0.0f, 1.0f, 0.3f},
    {"mix", "MIX", "float", "0..1", "%", 0.0f, 1.0f, 0.25f},
    {"duck_amount", "DUCK", "float", "0..1", "%", 0.0f, 1.0f, 0.0f},
    {"duck_source", "DUCK Source", "choice", "INPUT|SIDECHAIN", "choice", 0.0f, 1.0f, 0.0f},
    {"behavior", "BEHAVIOR", "choice", "ECHO|GROOVE|DRIFT|FRACTURE", "choice", 0.0f, 3.0f, 0.0f},
    {"throw_trigger", "THROW", "bool", "false|true", "trigger", 0.0f, 1.0f, 0.0f},
    {"throw_window", "THROW Window", "choice", "1/32|1/16|1/8|1/4", "note", 0.0f, 3.0f, 1.0f},
    {"hold", "HOLD", "bool", "false|true", "bool", 0.0f, 1.0f, 0.0f},
    {"safe", "SAFE", "bool", "false|true", "bool", 0.0f, 1.0f, 1.0f},
    {"internal_bypass", "BYPASS", "bool", "false|true", "bool", 0.0f, 1.0f, 0.0f},
    {"bypass_tail", "Tail On Bypass", "choice", "SPILL|CUT", "choice", 0.0f, 1.0f, 0.0f},
    {"panic_trigger", "PANIC", "bool", "false|true", "trigger", 0.0f, 1.0f, 0.0f},
    {"swing", "SWING", "float", "-1..1", "%", -1.0f, 1.0f, 0.0f},
    {"stereo_low_mono_hz", "Low Mono Edge", "float", "60..300", "Hz", 60.0f, 300.0f, 120.0f},
    {"input_trim_db", "Input Trim", "float", "-24..24", "dB", -24.0f, 24.0f, 0.0f},
    {"output_trim_db", "Output Trim", "float", "-24..12", "dB", -24.0f, 12.0f, 0.0f},
    {"fracture_amount", "FRACTURE", "float", "0..1", "%", 0.0f, 1.0f, 1.0f},
}};

// The index of a parameter identifier, or -1.
constexpr int parameterIndex(std::string_view id)
{
    // A linear scan that also works at compile time; the first row with a matching id is returned.
    for (int i = 0; i < parameterCount; ++i)
        if (parameterSpecs[static_cast<std::size_t>(i)].id == id)
            return i;
    return -1;
}

// A plain value clamped to the parameter's range; a non-finite value becomes the default.
float clampParameterValue(int index, float value);

using ParameterValues = std::array<float, parameterCount>;
ParameterValues defaultParameterValues();

} // namespace morvik
