#pragma once

#include <array>
#include <cstdint>

namespace morvik
{

// One stage of the repeat pattern: what one repeat does.
struct Stage
{
    std::int32_t action = 0; // 0 REPLY .. 7 RETURN
    float levelDb = 0.0f;
    float pan = 0.0f;
    float offset = 0.0f;
    float intensity = 0.5f;
    float lengthMs = 45.0f;
    bool mute = false;
    float toneOffset = 0.0f;
    float actionBlend = 1.0f;
    float duckSensitivity = 1.0f;
    bool legacyEchoStrength = false;
    bool outputMuted = false;

    bool operator==(const Stage&) const = default;
};

enum StageAction : std::int32_t
{
    actionReply = 0,
    actionGhost,
    actionDarken,
    actionMove,
    actionStutter,
    actionReverse,
    actionDiffuse,
    actionReturn
};

enum Algorithm : std::int32_t
{
    algorithmClean = 0,
    algorithmHiFi,
    algorithmGlide,
    algorithmDiffuse
};

enum Room : std::int32_t
{
    roomOff = 0,
    roomStudio,
    roomConcertHall,
    roomImpulse
};

enum Routing : std::int32_t
{
    routingStereo = 0,
    routingPingL,
    routingPingR,
    routingCross
};

constexpr int maxStages = 8;

// The whole repeat pattern plus the plan-wide engine, room and routing choices.
struct Plan
{
    std::array<Stage, maxStages> stages{};
    std::int32_t count = maxStages;
    std::uint32_t seed = 1;
    bool throwOnly = false;
    std::int32_t algorithm = algorithmClean;
    std::int32_t room = roomOff;
    std::int32_t routing = routingStereo;

    bool operator==(const Plan&) const = default;
};

// The plan the processor installs at construction and on "Reset sound to default".
Plan processorDefaultPlan();

// Clamps every field into its range; non-finite floats take the field's default.
Stage sanitiseStage(const Stage& stage);
Plan sanitisePlan(const Plan& plan);

// The published form: twelve words per stage, then six header words.
constexpr int planWordsPerStage = 12;
constexpr int planHeaderWords = 6;
constexpr int planWordCount = maxStages * planWordsPerStage + planHeaderWords;
using PlanWords = std::array<std::uint32_t, planWordCount>;

// The plan must already be sanitised: the reader does no clamping.
PlanWords planToWords(const Plan& sanitisedPlan);
Plan planFromWords(const PlanWords& words);

// Labels the editor shows for the integer codes.
const char* actionName(int action);
const char* algorithmName(int algorithm);
const char* roomName(int room);
const char* routingName(int routing);

} // namespace morvik
