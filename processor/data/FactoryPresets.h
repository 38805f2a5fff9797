#pragma once

#include "ParameterSpecs.h"
#include "Plan.h"

#include <array>
#include <string_view>

namespace morvik
{

// One built-in sound: what the browser lists and what loading it installs.
struct FactoryPreset
{
    std::string_view id;          // "MVK-001" .. "MVK-112"; the index is the number minus 1
    std::string_view name;        // display name
    std::string_view category;    // family
    std::string_view source;      // kind of source material it suits
    std::string_view description; // one sentence
    std::string_view tags;        // five items joined by " | "
    std::string_view mixTip;      // set-up advice
    ParameterValues values;       // plain values in parameterSpecs order
    Plan plan;
};

constexpr int factoryPresetCount = 112;

// Constant-initialised and never written, so any thread may read it.
extern const std::array<FactoryPreset, factoryPresetCount> factoryPresets;

} // namespace morvik
