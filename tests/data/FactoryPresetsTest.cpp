/*
 * Checks the factory preset table against rules recomputed from each preset's own data: ids,
 * counts per family and source, value ranges, shared values with listed exceptions, plan
 * structure, step words, tags, mix tips and generated descriptions. The helpers rebuild expected
 * text from parameter values and match each plan stage against a table of step shapes whose length
 * rotates with the preset number and stage index. Because tags, tips and later descriptions are
 * compared with text derived from values and plans, changing a value or stage means changing that
 * text too. A few presets are spelled out field by field as fixed anchors.
 */
#include "FactoryPresets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace morvik;

namespace
{

// Copies the view into a std::string for set and map keys and for string comparisons.
std::string text(std::string_view view)
{
    return std::string(view);
}

// Pointer arithmetic: valid only for a reference into factoryPresets itself, never a copy; the
// element at index 0 gives 1.
int numberOf(const FactoryPreset& preset)
{
    return static_cast<int>(&preset - factoryPresets.data()) + 1;
}

// Inverse of numberOf: number 1 reads index 0; there is no bounds check, so callers pass 1 to
// factoryPresetCount.
const FactoryPreset& presetNumbered(int number)
{
    return factoryPresets[static_cast<std::size_t>(number - 1)];
}

// The presets whose plan must set throwOnly; the plan test compares the flag with this list in
// both directions.
bool isThrowOnlyId(const std::string& id)
{
    static const std::set<std::string> ids{"MVK-050", "MVK-052", "MVK-053", "MVK-054", "MVK-055",
                                           "MVK-056", "MVK-106", "MVK-107", "MVK-108", "MVK-109"};
    return ids.count(id) > 0;
}

// Presets tagged HOLD READY that get the HOLD sentence; every other preset that is not throw-only
// is CONTINUOUS.
bool isHoldReadyId(const std::string& id)
{
    return id == "MVK-051" || id == "MVK-110" || id == "MVK-111";
}

// What each step word changes on a default stage.
struct StepShape
{
    const char* word;
    int action;
    float levelDb;
    float offset;
    bool mute;
};

// Each word's action and its change from a default Stage; move also gets a pan, and every shape
// gets the rotating length in expectedStage.
const StepShape stepShapes[] = {
    {"plain", actionReply, 0.0f, 0.0f, false},     {"fade", actionReply, -3.0f, 0.0f, false},
    {"weak", actionReply, -6.0f, 0.0f, false},     {"accent", actionReply, 1.5f, 0.0f, false},
    {"offbeat", actionReply, 0.0f, 0.15f, false},  {"swing", actionReply, 0.0f, 0.1f, false},
    {"cut", actionReply, 0.0f, 0.0f, true},        {"darken", actionDarken, 0.0f, 0.0f, false},
    {"move", actionMove, 0.0f, 0.0f, false},       {"return", actionReturn, 0.0f, 0.0f, false},
    {"ghost", actionGhost, 0.0f, 0.0f, false},     {"diffuse", actionDiffuse, 0.0f, 0.0f, false},
    {"stutter", actionStutter, 0.0f, 0.0f, false}, {"reverse", actionReverse, 0.0f, 0.0f, false},
};

// Length example: preset 1, stage 2 gives (1+2-1)%4 = 2, so 55 ms; preset 96, stage 0 gives 95%4 =
// 3, so 65 ms. Move stages alternate pan: odd j -0.5, even j 0.5.
Stage expectedStage(const StepShape& shape, int number, int j)
{
    Stage stage{};
    stage.action = shape.action;
    stage.levelDb = shape.levelDb;
    stage.offset = shape.offset;
    stage.mute = shape.mute;
    if (shape.action == actionMove)
        stage.pan = j % 2 == 1 ? -0.5f : 0.5f;
    stage.lengthMs = static_cast<float>(35 + 10 * ((number + j - 1) % 4));
    return stage;
}

// The step words a preset's active stages spell, "?" for a stage that is none of them.
std::vector<std::string> stepWords(const FactoryPreset& preset)
{
    const int number = numberOf(preset);
    std::vector<std::string> words;
    // Only the first count stages, capped at maxStages, are spelled.
    for (int j = 0; j < preset.plan.count && j < maxStages; ++j)
    {
        std::string word = "?";
        // Whole-stage equality, so any extra field, such as a pan on a reply or a wrong length,
        // leaves "?".
        for (const auto& shape : stepShapes)
            if (preset.plan.stages[static_cast<std::size_t>(j)] == expectedStage(shape, number, j))
                word = shape.word;
        // A throw-only preset's plain opening stage reads "throw": preset 50's plain, plain, fade
        // spells throw, plain, fade.
        if (j == 0 && word == "plain" && preset.plan.throwOnly)
            word = "throw";
        words.push_back(word);
    }
    return words;
}

std::string join(const std::vector<std::string>& items, const std::string& separator)
{
    std::string joined;
    for (const auto& item : items)
        joined += (joined.empty() ? "" : separator) + item;
    return joined;
}

float valueOf(const FactoryPreset& preset, int index)
{
    return preset.values[static_cast<std::size_t>(index)];
}

std::string duckItem(const FactoryPreset& preset)
{
    // A zero duck amount wins over the source setting; otherwise source 1 means sidechain and any
    // other value input ducking.
    if (valueOf(preset, paramDuckAmount) == 0.0f)
        return "NO DUCK";
    return valueOf(preset, paramDuckSource) == 1.0f ? "SIDECHAIN" : "INPUT DUCK";
}

std::string storyItem(const FactoryPreset& preset)
{
    if (preset.plan.throwOnly)
        return "THROW ONLY";
    return isHoldReadyId(text(preset.id)) ? "HOLD READY" : "CONTINUOUS";
}

bool isSend(const FactoryPreset& preset)
{
    // Only a mix of exactly 1 counts as a send; 0.99 is still an insert.
    return valueOf(preset, paramMix) == 1.0f;
}

std::string expectedTags(const FactoryPreset& preset)
{
    static const char* behaviours[] = {"ECHO", "GROOVE", "DRIFT", "FRACTURE"};
    // The whole behaviour value indexes the four names: 0 ECHO, 1 GROOVE, 2 DRIFT, 3 FRACTURE;
    // preset 1 reads GROOVE.
    const auto behaviour = static_cast<int>(valueOf(preset, paramBehavior));
    return join({text(preset.source), behaviours[behaviour], isSend(preset) ? "SEND" : "INSERT",
                 duckItem(preset), storyItem(preset)},
                " | ");
}

std::string expectedMixTip(const FactoryPreset& preset)
{
    std::vector<std::string> sentences;
    if (isSend(preset))
        sentences.push_back("Place on a fully wet return; control send level from your source.");
    else
        sentences.push_back("Start at " +
                            std::to_string(std::lround(valueOf(preset, paramMix) * 100.0f)) +
                            "% MIX on the insert.");
    if (duckItem(preset) == "SIDECHAIN")
        sentences.push_back("Connect the kick to the host sidechain.");
    if (storyItem(preset) == "THROW ONLY")
        sentences.push_back("Press THROW for the phrase you want to capture.");
    if (storyItem(preset) == "HOLD READY")
        sentences.push_back("Feed a chord or pad, then press HOLD; use PANIC to clear the tail.");
    // Every tip ends with this sentence; sentences are joined by single spaces.
    sentences.push_back("Compare EVOLVE at 0 / 50 / 100; then rebalance MIX.");
    return join(sentences, " ");
}

std::string lowerCase(std::string_view view)
{
    std::string lowered(view);
    // The unsigned char cast keeps tolower away from negative char values, which it does not
    // accept.
    for (auto& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

std::string expectedDerivedDescription(const FactoryPreset& preset)
{
    // Example for preset 66: "Echo & Dub starting point for vocal: plain, fade."
    return text(preset.category) + " starting point for " + lowerCase(preset.source) + ": " +
           join(stepWords(preset), ", ") + ".";
}

} // namespace

TEST(FactoryPresets, IdentifiersFollowTheIndexAndNamesAreUnique)
{
    std::set<std::string> ids, names;
    for (std::size_t i = 0; i < factoryPresets.size(); ++i)
    {
        char expected[8];
        // Seven characters plus the terminator fill the 8 bytes: index 0 gives MVK-001, index 111
        // gives MVK-112.
        std::snprintf(expected, sizeof expected, "MVK-%03d", static_cast<int>(i + 1));
        EXPECT_EQ(factoryPresets[i].id, expected);
        ids.insert(text(factoryPresets[i].id));
        names.insert(text(factoryPresets[i].name));
        EXPECT_FALSE(factoryPresets[i].name.empty());
        EXPECT_FALSE(factoryPresets[i].description.empty()) << factoryPresets[i].id;
    }
    // Sets drop duplicates, so 112 entries in each set shows that 112 distinct ids and names were
    // seen.
    EXPECT_EQ(ids.size(), 112u);
    EXPECT_EQ(names.size(), 112u);
}

TEST(FactoryPresets, FamilyAndSourceCountsMatchTheCatalogue)
{
    // Both tables sum to 112, one family and one source per preset.
    const std::map<std::string, int> families{
        {"Start Here", 15}, {"Duck", 8},   {"Groove", 15},   {"Evolve", 12},
        {"Echo & Dub", 14}, {"Drift", 18}, {"Fracture", 15}, {"Throws & Holds", 15}};
    const std::map<std::string, int> sources{
        {"Lead", 21}, {"FX", 16},   {"Perc", 15}, {"Chord", 12},  {"Pad", 12}, {"Arp", 10},
        {"Synth", 8}, {"Pluck", 7}, {"Vocal", 5}, {"Texture", 3}, {"Bass", 2}, {"Acid", 1}};
    std::map<std::string, int> familyCounts, sourceCounts;
    for (const auto& preset : factoryPresets)
    {
        ++familyCounts[text(preset.category)];
        ++sourceCounts[text(preset.source)];
    }
    EXPECT_EQ(familyCounts, families);
    EXPECT_EQ(sourceCounts, sources);
}

TEST(FactoryPresets, EveryValueLiesInItsParameterRange)
{
    for (const auto& preset : factoryPresets)
        for (int i = 0; i < parameterCount; ++i)
        {
            const auto& spec = parameterSpecs[static_cast<std::size_t>(i)];
            const float value = valueOf(preset, i);
            EXPECT_GE(value, spec.minValue) << preset.id << " " << spec.id;
            EXPECT_LE(value, spec.maxValue) << preset.id << " " << spec.id;
            // Non-float parameters must hold whole values, such as 10.0 for a time division, never
            // 10.5.
            if (spec.type != "float")
                EXPECT_EQ(value, std::round(value)) << preset.id << " " << spec.id;
        }
}

TEST(FactoryPresets, SharedValuesHoldExceptWhereListed)
{
    // Values every preset carries, keyed by parameter index.
    const std::map<int, float> shared{
        {paramSync, 1.0f},         {paramTimeFreeMs, 328.47f},  {paramDuckSource, 0.0f},
        {paramThrowTrigger, 0.0f}, {paramThrowWindow, 1.0f},    {paramHold, 0.0f},
        {paramSafe, 1.0f},         {paramInternalBypass, 0.0f}, {paramBypassTail, 0.0f},
        {paramPanicTrigger, 0.0f}, {paramSwing, 0.0f},          {paramStereoLowMonoHz, 120.0f},
        {paramInputTrimDb, 0.0f},  {paramOutputTrimDb, 0.0f},   {paramFractureAmount, 1.0f}};
    const std::map<std::string, std::map<int, float>> exceptions{
        {"MVK-066", {{paramSync, 0.0f}, {paramTimeFreeMs, 83.0f}, {paramTimeDivision, 0.0f}}},
        {"MVK-009", {{paramDuckSource, 1.0f}}},
        {"MVK-054", {{paramDuckSource, 1.0f}}},
        {"MVK-082", {{paramDuckSource, 1.0f}}},
        {"MVK-013", {{paramSwing, 0.22f}}},
        {"MVK-075", {{paramSwing, 0.22f}}},
        {"MVK-074", {{paramStereoLowMonoHz, 220.0f}}},
        {"MVK-087", {{paramStereoLowMonoHz, 220.0f}}}};
    for (const auto& preset : factoryPresets)
    {
        // Starts from the shared values and overrides only the listed parameters: MVK-066, for
        // instance, turns sync off with an 83 ms free time and division 0.
        auto expected = shared;
        if (const auto found = exceptions.find(text(preset.id)); found != exceptions.end())
            for (const auto& [index, value] : found->second)
                expected[index] = value;
        for (const auto& [index, value] : expected)
            EXPECT_EQ(valueOf(preset, index), value)
                << preset.id << " " << parameterSpecs[static_cast<std::size_t>(index)].id;
    }
}

TEST(FactoryPresets, PlansShareSeedEngineRoomAndRoutingRules)
{
    for (const auto& preset : factoryPresets)
    {
        const auto& plan = preset.plan;
        // Each plan's seed is the preset's 1-based number.
        EXPECT_EQ(plan.seed, static_cast<std::uint32_t>(numberOf(preset))) << preset.id;
        EXPECT_EQ(plan.algorithm, algorithmClean) << preset.id;
        EXPECT_EQ(plan.room, roomOff) << preset.id;
        EXPECT_EQ(plan.routing, routingStereo) << preset.id;
        EXPECT_EQ(plan.throwOnly, isThrowOnlyId(text(preset.id))) << preset.id;
        EXPECT_GE(plan.count, 2) << preset.id;
        EXPECT_LE(plan.count, maxStages) << preset.id;
        for (int j = plan.count; j < maxStages; ++j)
            EXPECT_EQ(plan.stages[static_cast<std::size_t>(j)], Stage{}) << preset.id << " " << j;
        // sanitisePlan must hand each factory plan back unchanged.
        EXPECT_EQ(sanitisePlan(plan), plan) << preset.id;
    }
}

TEST(FactoryPresets, EveryActiveStageIsAStepWordWithTheRotatingLength)
{
    for (const auto& preset : factoryPresets)
    {
        const auto words = stepWords(preset);
        for (std::size_t j = 0; j < words.size(); ++j)
            EXPECT_NE(words[j], "?") << preset.id << " stage " << j;
    }
}

TEST(FactoryPresets, TagsFollowValuesAndPlan)
{
    for (const auto& preset : factoryPresets)
        EXPECT_EQ(preset.tags, expectedTags(preset)) << preset.id;
}

TEST(FactoryPresets, MixTipsFollowValuesAndPlan)
{
    for (const auto& preset : factoryPresets)
        EXPECT_EQ(preset.mixTip, expectedMixTip(preset)) << preset.id;
}

TEST(FactoryPresets, LaterDescriptionsNameFamilySourceAndSteps)
{
    // Only presets 57 onward must carry the generated description; earlier ones, such as 1 and 50
    // below, have their own text.
    for (int number = 57; number <= factoryPresetCount; ++number)
    {
        const auto& preset = presetNumbered(number);
        EXPECT_EQ(preset.description, expectedDerivedDescription(preset)) << preset.id;
    }
    EXPECT_EQ(presetNumbered(66).description, "Echo & Dub starting point for vocal: plain, fade.");
}

TEST(FactoryPresets, PsyLeadDottedReplyMatchesFieldByField)
{
    const auto& preset = presetNumbered(1);
    EXPECT_EQ(preset.id, "MVK-001");
    EXPECT_EQ(preset.name, "Psy Lead Dotted Reply");
    EXPECT_EQ(preset.category, "Start Here");
    EXPECT_EQ(preset.source, "Lead");
    EXPECT_EQ(preset.description, "Dotted echo after pluck; leaves the motif intact");
    EXPECT_EQ(preset.tags, "Lead | GROOVE | INSERT | INPUT DUCK | CONTINUOUS");
    EXPECT_EQ(preset.mixTip, "Start at 24% MIX on the insert. Compare EVOLVE at 0 / 50 / 100; "
                             "then rebalance MIX.");
    // One value per parameter index, compared for each of the parameterCount indices.
    const ParameterValues values{0.28f, 1.0f, 10.0f, 328.47f, 0.32f, -0.12f, 0.28f, 0.24f,
                                 0.22f, 0.0f, 1.0f,  0.0f,    1.0f,  0.0f,   1.0f,  0.0f,
                                 0.0f,  0.0f, 0.0f,  120.0f,  0.0f,  0.0f,   1.0f};
    for (int i = 0; i < parameterCount; ++i)
        EXPECT_EQ(valueOf(preset, i), values[static_cast<std::size_t>(i)])
            << parameterSpecs[static_cast<std::size_t>(i)].id;

    // Spells plain, accent, darken, return; lengths 35, 45, 55, 65 follow (1+j-1)%4 for preset 1.
    Plan plan{};
    plan.count = 4;
    plan.seed = 1;
    plan.stages[0].lengthMs = 35.0f;
    plan.stages[1].levelDb = 1.5f;
    plan.stages[1].lengthMs = 45.0f;
    plan.stages[2].action = actionDarken;
    plan.stages[2].lengthMs = 55.0f;
    plan.stages[3].action = actionReturn;
    plan.stages[3].lengthMs = 65.0f;
    EXPECT_EQ(preset.plan, plan);
}

TEST(FactoryPresets, LastSyllableThrowMatchesFieldByField)
{
    const auto& preset = presetNumbered(50);
    EXPECT_EQ(preset.name, "Last Syllable Throw");
    EXPECT_EQ(preset.category, "Throws & Holds");
    EXPECT_EQ(preset.source, "Vocal");
    EXPECT_EQ(preset.description, "Capture only the deliberate final syllable");
    EXPECT_EQ(preset.tags, "Vocal | ECHO | INSERT | INPUT DUCK | THROW ONLY");
    EXPECT_EQ(preset.mixTip,
              "Start at 28% MIX on the insert. Press THROW for the phrase you want to capture. "
              "Compare EVOLVE at 0 / 50 / 100; then rebalance MIX.");
    EXPECT_EQ(valueOf(preset, paramEvolve), 0.22f);
    EXPECT_EQ(valueOf(preset, paramTimeDivision), 10.0f);
    EXPECT_EQ(valueOf(preset, paramFeedback), 0.5f);
    EXPECT_EQ(valueOf(preset, paramTone), -0.2f);
    EXPECT_EQ(valueOf(preset, paramSpace), 0.37f);
    EXPECT_EQ(valueOf(preset, paramMix), 0.28f);
    EXPECT_EQ(valueOf(preset, paramDuckAmount), 0.22f);
    EXPECT_EQ(valueOf(preset, paramBehavior), 0.0f);

    // Spells throw, plain, fade; lengths start at 45 because (50+0-1)%4 = 1.
    Plan plan{};
    plan.count = 3;
    plan.seed = 50;
    plan.throwOnly = true;
    plan.stages[0].lengthMs = 45.0f;
    plan.stages[1].lengthMs = 55.0f;
    plan.stages[2].levelDb = -3.0f;
    plan.stages[2].lengthMs = 65.0f;
    EXPECT_EQ(preset.plan, plan);
}

TEST(FactoryPresets, EightStageJourneyRunsThroughAllEightStages)
{
    // Lengths start at 65 because (96+0-1)%4 = 3 and then wrap to 35; the two move stages sit at j
    // 1 and 4, giving pans -0.5 and 0.5.
    const auto& preset = presetNumbered(96);
    EXPECT_EQ(preset.name, "Eight Stage Journey");
    const struct
    {
        int action;
        float pan;
        float levelDb;
        float lengthMs;
    } stages[] = {{actionReply, 0.0f, 0.0f, 65.0f},  {actionMove, -0.5f, 0.0f, 35.0f},
                  {actionGhost, 0.0f, 0.0f, 45.0f},  {actionDarken, 0.0f, 0.0f, 55.0f},
                  {actionMove, 0.5f, 0.0f, 65.0f},   {actionDiffuse, 0.0f, 0.0f, 35.0f},
                  {actionReply, 0.0f, -6.0f, 45.0f}, {actionReturn, 0.0f, 0.0f, 55.0f}};
    Plan plan{};
    plan.seed = 96;
    for (std::size_t j = 0; j < 8; ++j)
    {
        plan.stages[j].action = stages[j].action;
        plan.stages[j].pan = stages[j].pan;
        plan.stages[j].levelDb = stages[j].levelDb;
        plan.stages[j].lengthMs = stages[j].lengthMs;
    }
    EXPECT_EQ(preset.plan, plan);
    EXPECT_EQ(preset.description,
              "Evolve starting point for arp: plain, move, ghost, darken, move, diffuse, weak, "
              "return.");
}

TEST(FactoryPresets, ListedValuesReadAsHundredths)
{
    // Evolve, feedback, tone, space, mix and duck as listed, then the time and behaviour indices.
    const struct
    {
        int number;
        int hundredths[6];
        int timeDivision;
        int behaviour;
    } rows[] = {
        {9, {42, 34, -20, 20, 22, 35}, 5, 1},    // sidechain duck, 1/16
        {46, {48, 43, -55, 41, 22, 0}, 11, 2},   // 3/16
        {66, {0, 9, -18, 0, 13, 0}, 0, 0},       // free time
        {82, {42, 42, -32, 50, 100, 60}, 12, 2}, // send
        {94, {66, 36, -12, 44, 22, 0}, 8, 3},    // 1/8
        {112, {60, 56, -28, 48, 27, 0}, 11, 3},
    };
    const int columns[] = {paramEvolve, paramFeedback, paramTone,
                           paramSpace,  paramMix,      paramDuckAmount};
    for (const auto& row : rows)
    {
        const auto& preset = presetNumbered(row.number);
        for (std::size_t c = 0; c < 6; ++c)
            EXPECT_EQ(valueOf(preset, columns[c]), static_cast<float>(row.hundredths[c]) / 100.0f)
                << preset.id << " " << parameterSpecs[static_cast<std::size_t>(columns[c])].id;
        EXPECT_EQ(valueOf(preset, paramTimeDivision), static_cast<float>(row.timeDivision))
            << preset.id;
        EXPECT_EQ(valueOf(preset, paramBehavior), static_cast<float>(row.behaviour)) << preset.id;
    }
    // Preset 82: mix 100 makes SEND, duck 60 with source 1 makes SIDECHAIN, behaviour 2 makes
    // DRIFT, so the tip takes the send and sidechain sentences.
    EXPECT_EQ(presetNumbered(82).tags, "FX | DRIFT | SEND | SIDECHAIN | CONTINUOUS");
    EXPECT_EQ(presetNumbered(82).mixTip,
              "Place on a fully wet return; control send level from your source. Connect the kick "
              "to the host sidechain. Compare EVOLVE at 0 / 50 / 100; then rebalance MIX.");
}
