/*
 * Clamps every field of a plan and its stages into fixed ranges, replacing non-finite floats with
 * fixed fallbacks; flattens a plan into 32-bit words and reads it back; and maps action,
 * algorithm, room and routing indices to display names. planToWords and planFromWords must walk
 * the fields in the same order: twelve words per stage, then room, count, throwOnly, algorithm,
 * routing and seed. Floats travel bit for bit, so NaN and infinities survive the round trip; only
 * sanitisePlan removes them.
 */
#include "Plan.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace morvik
{
namespace
{

float sanitiseField(float value, float fallback, float low, float high)
{
    // NaN and infinities must be caught before the clamp, because std::clamp hands NaN straight
    // back, since every comparison with it is false.
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, low, high);
}

std::uint32_t flagWord(bool flag)
{
    return flag ? 1u : 0u;
}
std::uint32_t intWord(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}
std::uint32_t floatWord(float value)
{
    // bit_cast keeps the exact bits, so -0.0 and NaN come back unchanged through wordFloat.
    return std::bit_cast<std::uint32_t>(value);
}
std::int32_t wordInt(std::uint32_t word)
{
    return static_cast<std::int32_t>(word);
}
float wordFloat(std::uint32_t word)
{
    return std::bit_cast<float>(word);
}

const char* nameAt(const char* const* names, int count, int index)
{
    // Negative or too-large indices give an empty name instead of reading outside the table.
    return index >= 0 && index < count ? names[index] : "";
}

} // namespace

Plan processorDefaultPlan()
{
    Plan plan;
    plan.room = roomStudio;
    return plan;
}

Stage sanitiseStage(const Stage& in)
{
    Stage out = in;
    // The range matches the eight names in actionName, so action 9 becomes 7 and is read as
    // RETURN.
    out.action = std::clamp(in.action, 0, 7);
    // For example, a NaN level becomes 0 dB and a level of 10 dB becomes 6 dB.
    out.levelDb = sanitiseField(in.levelDb, 0.0f, -24.0f, 6.0f);
    out.pan = sanitiseField(in.pan, 0.0f, -1.0f, 1.0f);
    out.offset = sanitiseField(in.offset, 0.0f, 0.0f, 1.0f);
    out.intensity = sanitiseField(in.intensity, 0.5f, 0.0f, 1.0f);
    out.lengthMs = sanitiseField(in.lengthMs, 45.0f, 5.0f, 250.0f);
    out.toneOffset = sanitiseField(in.toneOffset, 0.0f, -1.0f, 1.0f);
    out.actionBlend = sanitiseField(in.actionBlend, 1.0f, 0.0f, 1.0f);
    out.duckSensitivity = sanitiseField(in.duckSensitivity, 1.0f, 0.0f, 2.0f);
    return out;
}

Plan sanitisePlan(const Plan& in)
{
    Plan out = in;
    // Every stage is cleaned, including those beyond count, so raising the count later exposes
    // only clean stages.
    for (auto& stage : out.stages)
        stage = sanitiseStage(stage);
    // A count of 0 becomes 1, the same lower bound the engine applies with its own clamp.
    out.count = std::clamp(in.count, 1, maxStages);
    out.algorithm = std::clamp(in.algorithm, 0, 3);
    out.room = std::clamp(in.room, 0, 3);
    out.routing = std::clamp(in.routing, 0, 3);
    return out;
}

PlanWords planToWords(const Plan& plan)
{
    // Value-initialised, so any word after the last field written stays zero.
    PlanWords words{};
    auto* w = words.data();
    for (const auto& s : plan.stages)
    {
        *w++ = intWord(s.action);
        *w++ = flagWord(s.mute);
        *w++ = flagWord(s.legacyEchoStrength);
        *w++ = flagWord(s.outputMuted);
        *w++ = floatWord(s.levelDb);
        *w++ = floatWord(s.pan);
        *w++ = floatWord(s.offset);
        *w++ = floatWord(s.intensity);
        *w++ = floatWord(s.lengthMs);
        *w++ = floatWord(s.toneOffset);
        *w++ = floatWord(s.actionBlend);
        *w++ = floatWord(s.duckSensitivity);
    }
    *w++ = intWord(plan.room);
    *w++ = intWord(plan.count);
    *w++ = flagWord(plan.throwOnly);
    *w++ = intWord(plan.algorithm);
    *w++ = intWord(plan.routing);
    *w++ = plan.seed;
    return words;
}

Plan planFromWords(const PlanWords& words)
{
    Plan plan;
    const auto* w = words.data();
    for (auto& s : plan.stages)
    {
        // Values come back unchecked; an action or count outside its range stays as stored until
        // sanitisePlan clamps it.
        s.action = wordInt(*w++);
        s.mute = *w++ != 0;
        s.legacyEchoStrength = *w++ != 0;
        s.outputMuted = *w++ != 0;
        s.levelDb = wordFloat(*w++);
        s.pan = wordFloat(*w++);
        s.offset = wordFloat(*w++);
        s.intensity = wordFloat(*w++);
        s.lengthMs = wordFloat(*w++);
        s.toneOffset = wordFloat(*w++);
        s.actionBlend = wordFloat(*w++);
        s.duckSensitivity = wordFloat(*w++);
    }
    plan.room = wordInt(*w++);
    plan.count = wordInt(*w++);
    plan.throwOnly = *w++ != 0;
    plan.algorithm = wordInt(*w++);
    plan.routing = wordInt(*w++);
    plan.seed = *w++;
    return plan;
}

const char* actionName(int action)
{
    static constexpr const char* names[] = {"REPLY",   "GHOST",   "DARKEN",  "MOVE",
                                            "STUTTER", "REVERSE", "DIFFUSE", "RETURN"};
    return nameAt(names, 8, action);
}

const char* algorithmName(int algorithm)
{
    static constexpr const char* names[] = {"CLEAN", "HI-FI", "GLIDE", "DIFFUSE"};
    return nameAt(names, 4, algorithm);
}

const char* roomName(int room)
{
    static constexpr const char* names[] = {"Off / width only", "Studio Room", "Concert Hall",
                                            "Impulse Response"};
    return nameAt(names, 4, room);
}

const char* routingName(int routing)
{
    static constexpr const char* names[] = {"STEREO", "PING L", "PING R", "CROSS"};
    return nameAt(names, 4, routing);
}

} // namespace morvik
