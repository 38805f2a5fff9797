/*
 * Checks that sanitiseStage and sanitisePlan pull each field into its range, reset a non-finite
 * float to the Stage default instead of clamping it, and pass flags and the seed through
 * unchanged. It then checks that planToWords followed by planFromWords gives back a sanitised plan
 * exactly, and it fixes where the stage fields and header values sit in the word array.
 */
#include "Plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace morvik;

namespace
{
constexpr float fnan = std::numeric_limits<float>::quiet_NaN();
constexpr float finf = std::numeric_limits<float>::infinity();

struct StageCase
{
    const char* what;
    Stage in;
    Stage expected;
};

// Starts from a default Stage and applies one edit, so each case differs from the default only in
// the field under test, and an expected Stage{} means that field went back to its default.
Stage with(void (*edit)(Stage&))
{
    Stage s;
    edit(s);
    return s;
}
} // namespace

TEST(PlanSanitising, StageFieldsAreClampedAndNonFiniteTakesTheDefault)
{
    // The cases fix the ranges: action 0 to 7, level −24 to 6 dB, length 5 to 250 ms, duck
    // sensitivity at most 2, offset at least 0 and tone offset at most 1. An infinite length
    // resets to the default rather than clamping to 250.
    const StageCase cases[] = {
        {"action above range", with([](Stage& s) { s.action = 9; }),
         with([](Stage& s) { s.action = 7; })},
        {"action below range", with([](Stage& s) { s.action = -1; }),
         with([](Stage& s) { s.action = 0; })},
        {"level NaN", with([](Stage& s) { s.levelDb = fnan; }), Stage{}},
        {"level high", with([](Stage& s) { s.levelDb = 10; }),
         with([](Stage& s) { s.levelDb = 6; })},
        {"level low", with([](Stage& s) { s.levelDb = -30; }),
         with([](Stage& s) { s.levelDb = -24; })},
        {"length inf", with([](Stage& s) { s.lengthMs = finf; }), Stage{}},
        {"length low", with([](Stage& s) { s.lengthMs = 1; }),
         with([](Stage& s) { s.lengthMs = 5; })},
        {"length high", with([](Stage& s) { s.lengthMs = 1000; }),
         with([](Stage& s) { s.lengthMs = 250; })},
        {"intensity NaN", with([](Stage& s) { s.intensity = fnan; }), Stage{}},
        {"blend NaN", with([](Stage& s) { s.actionBlend = fnan; }), Stage{}},
        {"duck high", with([](Stage& s) { s.duckSensitivity = 3; }),
         with([](Stage& s) { s.duckSensitivity = 2; })},
        {"pan -inf", with([](Stage& s) { s.pan = -finf; }), Stage{}},
        {"offset negative", with([](Stage& s) { s.offset = -0.5f; }),
         with([](Stage& s) { s.offset = 0; })},
        {"tone high", with([](Stage& s) { s.toneOffset = 2; }),
         with([](Stage& s) { s.toneOffset = 1; })},
        {"flags pass", with([](Stage& s) { s.mute = s.legacyEchoStrength = s.outputMuted = true; }),
         with([](Stage& s) { s.mute = s.legacyEchoStrength = s.outputMuted = true; })},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitiseStage(c.in), c.expected) << c.what;
}

TEST(PlanSanitising, PlanFieldsAreClampedAndSeedPasses)
{
    Plan p;
    p.count = 0;
    p.routing = 7;
    p.room = -2;
    p.algorithm = 4;
    p.seed = 0xffffffffu;
    p.stages[7].levelDb = fnan; // beyond count, still sanitised
    const Plan s = sanitisePlan(p);
    // A count of 0 is raised to 1, and further down 12 is cut to 8. The NaN level in slot 7 comes
    // back as 0, which is the default level.
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.routing, 3);
    EXPECT_EQ(s.room, 0);
    EXPECT_EQ(s.algorithm, 3);
    EXPECT_EQ(s.seed, 0xffffffffu);
    EXPECT_EQ(s.stages[7].levelDb, 0.0f);

    p.count = 12;
    p.seed = 0;
    EXPECT_EQ(sanitisePlan(p).count, 8);
    EXPECT_EQ(sanitisePlan(p).seed, 0u);
}

TEST(PlanWordsForm, RoundTripEqualsSanitisedPlanAndLayoutIsFixed)
{
    Plan p = processorDefaultPlan();
    EXPECT_EQ(p.room, 1);
    p.count = 5;
    p.seed = 1234567;
    p.throwOnly = true;
    p.algorithm = 2;
    p.routing = 3;
    // Every stage gets distinct values, so a misplaced word would show. Stage 7's level, −3.5 × 7
    // = −24.5 dB, is below range, which is why the round trip is compared with the sanitised plan
    // and not with p.
    for (int i = 0; i < maxStages; ++i)
    {
        auto& s = p.stages[static_cast<size_t>(i)];
        s.action = i;
        s.levelDb = -3.5f * static_cast<float>(i);
        s.pan = 0.1f * static_cast<float>(i) - 0.4f;
        s.offset = 0.05f * static_cast<float>(i);
        s.mute = i % 2 == 0;
        s.outputMuted = i == 3;
        s.legacyEchoStrength = i == 5;
        s.lengthMs = 10.0f + static_cast<float>(i);
    }
    const Plan sanitised = sanitisePlan(p);
    const PlanWords words = planToWords(sanitised);
    EXPECT_EQ(planFromWords(words), sanitised);

    // Flags come before the float words; the header starts with the room.
    EXPECT_EQ(words[12 * 3 + 0], 3u); // stage 3 action
    EXPECT_EQ(words[12 * 3 + 3], 1u); // stage 3 outputMuted
    EXPECT_EQ(words[96], 1u);         // room
    EXPECT_EQ(words[97], 5u);         // count
    EXPECT_EQ(words[98], 1u);         // throwOnly
    EXPECT_EQ(words[99], 2u);         // algorithm
    EXPECT_EQ(words[100], 3u);        // routing
    EXPECT_EQ(words[101], 1234567u);  // seed
}
