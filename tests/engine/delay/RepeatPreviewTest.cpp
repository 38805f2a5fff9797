/*
 * Checks previewRepeat, which describes one repeat of a delay plan: its level, its position
 * counted in delay intervals, its pan, its smear and the action kind it shows. Each test builds
 * small plans with planOf or allReply and overrides only the Query fields it is about. It then
 * compares one output field against numbers the formulas give. The behaviours echo, groove, drift
 * and fracture are passed as plain ints 0 to 3, and expected kinds are action constants, with 0
 * for REPLY.
 */
#include "RepeatPreview.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <initializer_list>

using namespace morvik;

namespace
{
constexpr int echo = 0;
constexpr int groove = 1;
constexpr int drift = 2;
constexpr int fracture = 3;
constexpr float tolerance = 1e-5f;

// The live values the graph passes; each case overrides what it is about.
struct Query
{
    int behavior = echo;
    int index = 0;
    float evolve = 1.0f;
    float feedback = 1.0f;
    float space = 1.0f;
    float delaySeconds = 0.5f;
};

RepeatPreview preview(const Plan& plan, const Query& q)
{
    return previewRepeat(plan, q.behavior, q.index, q.evolve, q.feedback, q.space, q.delaySeconds);
}

Stage stage(void (*edit)(Stage&))
{
    Stage s;
    edit(s);
    return s;
}

Stage acting(int action)
{
    Stage s;
    s.action = action;
    return s;
}

// Copies the listed stages into slots 0 upward and sets count to the number listed. Later slots
// keep the default Stage, and routing defaults to stereo, so no ping alternation applies.
Plan planOf(std::initializer_list<Stage> stages, std::uint32_t seed = 1,
            int routing = routingStereo)
{
    Plan plan;
    int k = 0;
    for (const auto& s : stages)
        plan.stages[static_cast<std::size_t>(k++)] = s;
    plan.count = k;
    plan.seed = seed;
    plan.routing = routing;
    return plan;
}

// Uses default stages throughout, so every active stage is REPLY with the default level, pan and
// intensity.
Plan allReply(int count)
{
    Plan plan;
    plan.count = count;
    return plan;
}

struct ValueCase
{
    const char* what;
    Plan plan;
    Query query;
    float expected;
};
} // namespace

// The cases fit level = feedback^index × 10^(levelDb × evolve × intensity / 10), where the default
// intensity is 0.5. For example, the boost case gives 0.7³ = 0.343 times 10^(6 × 0.8 × 0.5 / 10) =
// 1.738, which is 0.596.
TEST(RepeatPreview, LevelFollowsStageDbEvolveIntensityAndFeedbackDecay)
{
    const ValueCase cases[] = {
        {"evolve 0 leaves only the decay",
         planOf({{}, {}, {}, stage([](Stage& s) { s.levelDb = -24; })}),
         {.index = 3, .evolve = 0, .feedback = 0.5f},
         0.125f},
        {"-24 dB at intensity 0.5 plays 12 dB down",
         planOf({stage([](Stage& s) { s.levelDb = -24; })}),
         {},
         0.0630957344f},
        {"boost with partial evolve and decay",
         planOf({{}, {}, {}, stage([](Stage& s) { s.levelDb = 6; })}),
         {.index = 3, .evolve = 0.8f, .feedback = 0.7f},
         0.596065684f},
        {"feedback 0 keeps the first repeat", planOf({{}}), {.feedback = 0}, 1.0f},
        {"legacy dip multiplies the stage level",
         planOf({{},
                 {},
                 stage(
                     [](Stage& s)
                     {
                         // The legacy dip scales the level by 1 − evolve: 0.5² × 10^(−12 × 0.25 ×
                         // 0.25 / 10) × 0.75 = 0.25 × 0.8414 × 0.75 = 0.1578.
                         s.levelDb = -12;
                         s.intensity = 0.25f;
                         s.mute = true;
                     })}),
         {.index = 2, .evolve = 0.25f, .feedback = 0.5f},
         0.157761589f},
        {"legacy dip silences at evolve 1",
         planOf({stage([](Stage& s) { s.mute = true; })}),
         {},
         0.0f},
        {"legacy dip is full level at evolve 0",
         planOf({{}, stage([](Stage& s) { s.mute = true; })}),
         {.index = 1, .evolve = 0, .feedback = 0.8f},
         0.8f},
        {"output-muted stage is silent",
         planOf({stage([](Stage& s) { s.outputMuted = true; })}),
         {.evolve = 0},
         0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(preview(c.plan, c.query).level, c.expected, tolerance) << c.what;
}

// Position counts delay intervals. Repeat i sits at i + 1 plus offset × evolve × intensity × 2, so
// offset 0.5 at evolve 0.8 and the default intensity 0.5 gives 2 + 0.4 = 2.4. The late stage
// shifts by 2.
TEST(RepeatPreview, PositionAddsTheScaledOffsetUpToTheHistoryLimit)
{
    const Stage late = stage(
        [](Stage& s)
        {
            s.offset = 1;
            s.intensity = 1;
        });
    // With interval d, the shift is capped in a way that fits (16 − d)/d intervals, never below 0.
    // So 10 s gives 0.6, 4 s gives 3 (above the shift of 2, so no effect), and 16 s or 20 s gives
    // 0. A d of 0 skips the cap.
    const ValueCase cases[] = {
        {"evolve 0 is on the beat", planOf({{}, {}, late}), {.index = 2, .evolve = 0}, 3.0f},
        {"offset x evolve x intensity x 2",
         planOf({{}, stage([](Stage& s) { s.offset = 0.5f; })}),
         {.index = 1, .evolve = 0.8f},
         2.4f},
        {"10 s interval caps the offset at 0.6", planOf({late}), {.delaySeconds = 10}, 1.6f},
        {"cap does not depend on the index",
         planOf({{}, {}, {}, late}),
         {.index = 3, .delaySeconds = 10},
         4.6f},
        {"16 s interval leaves no room", planOf({late}), {.delaySeconds = 16}, 1.0f},
        {"20 s interval leaves no room", planOf({late}), {.delaySeconds = 20}, 1.0f},
        {"cap above the offset does nothing", planOf({late}), {.delaySeconds = 4}, 3.0f},
        {"no interval means no cap", planOf({late}), {.delaySeconds = 0}, 3.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(preview(c.plan, c.query).position, c.expected, tolerance) << c.what;
}

// A stage's pan is scaled by evolve and space, so the first case gives 0.4 × 0.5 × 0.8 = 0.16.
// MOVE under ECHO and REPLY under DRIFT add a drift drawn from the seed and scaled by blend,
// evolve and space. RETURN keeps its pan, and the result is clamped to −1..1.
TEST(RepeatPreview, PanFollowsStagePanAndSeededDrift)
{
    const ValueCase cases[] = {
        {"REPLY under ECHO keeps its pan",
         planOf({stage([](Stage& s) { s.pan = 0.4f; })}),
         {.evolve = 0.5f, .space = 0.8f},
         0.16f},
        {"MOVE drifts under ECHO, scaled by blend",
         planOf({stage(
             [](Stage& s)
             {
                 s.action = actionMove;
                 s.pan = 0.2f;
                 s.actionBlend = 0.5f;
             })}),
         {.evolve = 0.8f, .space = 0.9f},
         0.503411154f},
        {"DRIFT drifts REPLY, largest seed",
         planOf({{}, {}, stage([](Stage& s) { s.pan = -0.3f; })}, 0xffffffffu),
         {.behavior = drift, .index = 2},
         -0.988330698f},
        {"seed is taken modulo 101",
         planOf({{}, stage([](Stage& s) { s.pan = 0.5f; })}, 102),
         {.behavior = drift, .index = 1},
         0.395782239f},
        {"drift scaled by blend, evolve and space",
         planOf({{}, {}, {}, stage([](Stage& s) { s.actionBlend = 0.25f; })}, 7),
         {.behavior = drift, .index = 3, .evolve = 0.5f, .space = 0.6f},
         0.0191951177f},
        {"RETURN never drifts",
         planOf({stage(
             [](Stage& s)
             {
                 s.action = actionReturn;
                 s.pan = 0.4f;
             })}),
         {.behavior = drift},
         0.4f},
        {"drifted pan is clamped",
         planOf({stage(
             [](Stage& s)
             {
                 s.action = actionMove;
                 s.pan = 1;
             })}),
         {},
         1.0f},
        {"evolve 0 centres a drifting stage",
         planOf({stage([](Stage& s) { s.pan = -0.7f; })}),
         {.behavior = drift, .evolve = 0},
         0.0f},
        {"space 0 centres",
         planOf({stage([](Stage& s) { s.action = actionMove; })}),
         {.space = 0},
         0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(preview(c.plan, c.query).pan, c.expected, tolerance) << c.what;
}

// PING L puts repeat 0 on the left and then alternates, while PING R starts on the right. The
// depth of the side is space. It combines with the stage pan so that a pan on the ping's side is
// pushed further out and a pan against it is pulled back, reaching centre when a hard pan meets a
// full ping.
TEST(RepeatPreview, PingRoutingsAlternateSidesWithTheDepthOfSpace)
{
    const Plan plain = allReply(4);
    const Plan pannedRight = planOf({stage([](Stage& s) { s.pan = 0.8f; }), {}}, 1, routingPingL);
    const Plan pannedLeft = planOf({{}, stage([](Stage& s) { s.pan = -1; })}, 1, routingPingL);
    const Plan hardRight = planOf({stage([](Stage& s) { s.pan = 1; })}, 1, routingPingL);
    auto routed = [](Plan plan, int routing)
    {
        plan.routing = routing;
        return plan;
    };
    const ValueCase cases[] = {
        {"PING L repeat 0 left", routed(plain, routingPingL), {.index = 0, .evolve = 0}, -1.0f},
        {"PING L repeat 1 right", routed(plain, routingPingL), {.index = 1, .evolve = 0}, 1.0f},
        {"PING L repeat 2 left", routed(plain, routingPingL), {.index = 2, .evolve = 0}, -1.0f},
        {"PING R repeat 0 right", routed(plain, routingPingR), {.index = 0, .evolve = 0}, 1.0f},
        {"PING R repeat 1 left", routed(plain, routingPingR), {.index = 1, .evolve = 0}, -1.0f},
        {"PING R repeat 3 left", routed(plain, routingPingR), {.index = 3, .evolve = 0}, -1.0f},
        {"depth is space",
         routed(plain, routingPingL),
         {.index = 1, .evolve = 0, .space = 0.5f},
         0.5f},
        {"PING L leans a right pan left", pannedRight, {.space = 0.5f}, -0.285714286f},
        {"PING R pushes a right pan further",
         routed(pannedRight, routingPingR),
         {.space = 0.5f},
         0.666666667f},
        {"PING L leans a left pan right", pannedLeft, {.index = 1, .space = 0.3f}, 0.130434783f},
        {"PING R pushes a left pan further",
         routed(pannedLeft, routingPingR),
         {.index = 1, .space = 0.3f},
         -0.452513966f},
        {"hard pan against full ping gives centre", hardRight, {}, 0.0f},
        {"CROSS does not alternate", routed(plain, routingCross), {.index = 0, .evolve = 0}, 0.0f},
        {"STEREO does not alternate", plain, {.index = 1, .evolve = 0}, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(preview(c.plan, c.query).pan, c.expected, tolerance) << c.what;
}

// Under ECHO, with only REPLY among the active stages and at evolve 1, the smear fits intensity ×
// (0.715 + 0.385 × index / (count − 1)). For example, index 5 of 8 at intensity 0.3 gives 0.3 ×
// 0.99 = 0.297, and a single stage takes the 0.715 end.
TEST(RepeatPreview, SmearGrowsAlongAnAllReplyEchoPatternAndFollowsDiffuse)
{
    Plan withDarken = allReply(4);
    withDarken.stages[2].action = actionDarken;
    Plan darkenBeyondCount = allReply(2);
    // The DARKEN in slot 5 lies past count 2, so the pattern still counts as all REPLY.
    darkenBeyondCount.stages[5].action = actionDarken;
    const ValueCase cases[] = {
        {"ECHO repeat 0", allReply(4), {.index = 0}, 0.3575f},
        {"ECHO repeat 1", allReply(4), {.index = 1}, 0.421666667f},
        {"ECHO repeat 2", allReply(4), {.index = 2}, 0.485833333f},
        {"ECHO repeat 3", allReply(4), {.index = 3}, 0.55f},
        {"eight stages, intensity 0.3",
         planOf({{}, {}, {}, {}, {}, stage([](Stage& s) { s.intensity = 0.3f; }), {}, {}}),
         {.index = 5},
         0.297f},
        {"one stage", allReply(1), {}, 0.3575f},
        {"legacy strength ignores intensity, two stages",
         planOf({{},
                 stage(
                     [](Stage& s)
                     {
                         // With the legacy flag the smear no longer follows intensity. Index 1 of
                         // two stages still takes the 1.1 end of the ramp, giving 0.22.
                         s.legacyEchoStrength = true;
                         s.intensity = 0.1f;
                         s.actionBlend = 0.5f;
                     })}),
         {.index = 1, .evolve = 0.8f},
         0.22f},
        {"only active stages count as non-REPLY", darkenBeyondCount, {.index = 1}, 0.55f},
        {"a non-REPLY stage stops the echo smear", withDarken, {.index = 1}, 0.0f},
        {"no echo smear under GROOVE", allReply(4), {.behavior = groove, .index = 3}, 0.0f},
        {"DIFFUSE smears under any behaviour",
         planOf({stage(
             [](Stage& s)
             {
                 // DIFFUSE smears by blend × intensity × evolve, 0.6 × 0.8 × 0.5 = 0.24, even
                 // under GROOVE.
                 s.action = actionDiffuse;
                 s.actionBlend = 0.6f;
                 s.intensity = 0.8f;
             })}),
         {.behavior = groove, .evolve = 0.5f},
         0.24f},
        {"evolve 0 has no smear", allReply(4), {.index = 3, .evolve = 0}, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(preview(c.plan, c.query).smear, c.expected, tolerance) << c.what;
}

// The actions plan shows GHOST 1, DARKEN 2, MOVE 3 and RETURN 7. FRACTURE over an all-REPLY
// pattern shows STUTTER 4 and REVERSE 5 in turn. GROOVE shows GHOST on odd REPLY repeats and
// leaves STUTTER 4 and DIFFUSE 6 as they are. Any evolve above 0 is enough to show a kind.
TEST(RepeatPreview, KindAppliesTheBehaviourRulesPerRepeat)
{
    struct KindCase
    {
        const char* what;
        Plan plan;
        int behavior;
        float evolve;
        std::array<int, 4> expected;
    };
    const Plan actions = planOf(
        {acting(actionGhost), acting(actionDarken), acting(actionMove), acting(actionReturn)});
    Plan withDarken = allReply(4);
    withDarken.stages[2].action = actionDarken;
    Plan mixed = allReply(4);
    mixed.stages[1].action = actionStutter;
    mixed.stages[2].action = actionDiffuse;
    Plan darkenBeyondCount = allReply(4);
    darkenBeyondCount.stages[6].action = actionDarken;
    const KindCase cases[] = {
        {"ECHO shows the actions", actions, echo, 1, {1, 2, 3, 7}},
        {"FRACTURE alternates STUTTER and REVERSE", allReply(4), fracture, 1, {4, 5, 4, 5}},
        {"one DARKEN turns the alternation off", withDarken, fracture, 1, {0, 0, 2, 0}},
        {"inactive stages do not count", darkenBeyondCount, fracture, 1, {4, 5, 4, 5}},
        {"GROOVE ghosts odd REPLY repeats", allReply(4), groove, 1, {0, 1, 0, 1}},
        {"GROOVE keeps other actions", mixed, groove, 1, {0, 4, 6, 1}},
        {"DRIFT leaves REPLY", allReply(4), drift, 1, {0, 0, 0, 0}},
        {"evolve 0 shows nothing", allReply(4), fracture, 0, {0, 0, 0, 0}},
        {"small evolve shows the action", actions, echo, 0.01f, {1, 2, 3, 7}},
    };
    for (const auto& c : cases)
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(
                preview(c.plan, {.behavior = c.behavior, .index = index, .evolve = c.evolve}).kind,
                c.expected[static_cast<std::size_t>(index)])
                << c.what << ", repeat " << index;
}

// Muting a stage's output zeroes only its level; position, pan and kind stay as they are for the
// audible plan.
TEST(RepeatPreview, OutputMutedStageKeepsPositionPanAndKind)
{
    Plan audible = planOf({{},
                           stage(
                               [](Stage& s)
                               {
                                   s.action = actionGhost;
                                   s.pan = 0.5f;
                                   s.offset = 0.3f;
                               })});
    Plan muted = audible;
    muted.stages[1].outputMuted = true;
    const Query q{.index = 1, .evolve = 0.7f, .space = 0.6f};
    const RepeatPreview a = preview(audible, q);
    const RepeatPreview m = preview(muted, q);
    EXPECT_GT(a.level, 0.0f);
    EXPECT_EQ(m.level, 0.0f);
    EXPECT_EQ(m.position, a.position);
    EXPECT_EQ(m.pan, a.pan);
    EXPECT_EQ(m.kind, a.kind);
    EXPECT_EQ(m.kind, actionGhost);
}

TEST(RepeatPreview, StageTimingAndLevelFollowTheIndexWhilePatternWrapsByCount)
{
    // Outside the active count the stage fields come from the repeat's own slot and the pattern
    // fields (action, pan) from the slot the pattern wraps to.
    Plan plan = planOf({{},
                        stage(
                            [](Stage& s)
                            {
                                s.action = actionMove;
                                s.pan = 0.5f;
                            })});
    plan.stages[3].levelDb = -24;
    plan.stages[3].intensity = 1;
    plan.stages[3].offset = 0.5f;
    // For repeat 3 of a two-stage plan, the level is 0.9³ × 10^(−24 × 1 / 10) = 0.729 × 0.00398 =
    // 0.00290, taken from slot 3. The position is 4 + 0.5 × 2 = 5, from slot 3's offset. The kind
    // is MOVE, from slot 3 mod 2 = 1.
    const RepeatPreview p = preview(plan, {.index = 3, .feedback = 0.9f, .delaySeconds = 0});
    EXPECT_NEAR(p.level, 0.00290220127f, tolerance);
    EXPECT_NEAR(p.position, 5.0f, tolerance);
    EXPECT_EQ(p.kind, actionMove);
}

// Any index outside 0..7 gives all zeros, even under DRIFT with every slot set to GHOST, while
// index 7 still reads its slot.
TEST(RepeatPreview, IndexOutsideTheStageTableGivesAZeroPreview)
{
    Plan plan = allReply(8);
    for (auto& s : plan.stages)
        s.action = actionGhost;
    for (int index : {-1, 8, 1000, INT_MIN, INT_MAX})
    {
        const RepeatPreview p = preview(plan, {.behavior = drift, .index = index});
        EXPECT_EQ(p.position, 0.0f) << index;
        EXPECT_EQ(p.pan, 0.0f) << index;
        EXPECT_EQ(p.level, 0.0f) << index;
        EXPECT_EQ(p.smear, 0.0f) << index;
        EXPECT_EQ(p.kind, 0) << index;
    }
    EXPECT_EQ(preview(plan, {.index = 7}).kind, actionGhost);
}
