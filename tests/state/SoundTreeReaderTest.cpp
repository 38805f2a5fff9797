/*
 * Tests readSoundTree(root, full), which turns a saved ValueTree into an optional SoundReading. It
 * refuses the whole tree for a wrong root type, a state_version of 0 or 8, a stage_state_version
 * of 0 or 6, or a bad impulse. Otherwise it repairs what it reads by clamping, defaulting and
 * cutting values. A full reading also fills host settings and checks the compare slots, which a
 * plain reading ignores. Each case edits a fresh currentTree through readChanged.
 */
#include "SoundTreeReader.h"
#include "BinaryXml.h"
#include "UiScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace morvik;

namespace
{

// The stored outputMuted and legacyEchoStrength values let the version tests tell whether each key
// was read from the tree.
juce::ValueTree stageTree(int action)
{
    juce::ValueTree stage("Stage");
    stage.setProperty("action", action, nullptr);
    stage.setProperty("levelDb", -6.0, nullptr);
    stage.setProperty("outputMuted", true, nullptr);
    stage.setProperty("legacyEchoStrength", false, nullptr);
    return stage;
}

// A current-version tree with a plan of three stages and a few parameters.
juce::ValueTree currentTree()
{
    juce::ValueTree root("MORVIK");
    juce::ValueTree mix("PARAM");
    mix.setProperty("id", "mix", nullptr);
    mix.setProperty("value", 0.75, nullptr);
    root.appendChild(mix, nullptr);
    root.setProperty("state_version", 7, nullptr);
    root.setProperty("stage_state_version", 5, nullptr);
    juce::ValueTree plan("StagePlan");
    plan.setProperty("count", 3, nullptr);
    plan.setProperty("routing", 2, nullptr);
    for (int i = 0; i < 3; ++i)
        plan.appendChild(stageTree(i + 1), nullptr);
    root.appendChild(plan, nullptr);
    return root;
}

juce::ValueTree stagePlanOf(juce::ValueTree root)
{
    return root.getChildWithName("StagePlan");
}

// Applies change to a newly built tree on each call, so no case sees another case's edits.
std::optional<SoundReading> readChanged(const std::function<void(juce::ValueTree&)>& change,
                                        bool full = false)
{
    auto root = currentTree();
    change(root);
    return readSoundTree(root, full);
}

// Builds what a compare slot holds: the binary XML of an empty tree with the given tag and
// version, turned into JUCE's count-and-base64 text.
juce::String snapshotText(const juce::String& tag, int stateVersion)
{
    juce::ValueTree slot(tag);
    slot.setProperty("state_version", stateVersion, nullptr);
    const auto block = binaryFromTree(slot);
    return block.toBase64Encoding();
}

} // namespace

TEST(SoundTreeReader, RefusesTypesVersionsAndMissingImpulses)
{
    struct Case
    {
        const char* what;
        std::function<void(juce::ValueTree&)> change;
    };
    // A room of 3 or 9 needs an impulse. An impulse whose count disagrees with its characters,
    // uses a character outside the alphabet, or declares 2097153 bytes (one past 2 MiB) refuses
    // the whole tree.
    const Case cases[] = {
        {"type in lower case",
         [](auto& t)
         {
             // The copy is discarded at once and only the lower-case tree is read. The root type
             // must match exactly, even though compare slot tags may differ in case.
             t = t.createCopy();
             t = juce::ValueTree("morvik");
         }},
        {"state_version 8", [](auto& t) { t.setProperty("state_version", 8, nullptr); }},
        {"state_version 0", [](auto& t) { t.setProperty("state_version", 0, nullptr); }},
        {"stage_state_version 0",
         [](auto& t) { t.setProperty("stage_state_version", 0, nullptr); }},
        {"stage_state_version 6",
         [](auto& t) { t.setProperty("stage_state_version", 6, nullptr); }},
        {"room 3 without impulse", [](auto& t) { stagePlanOf(t).setProperty("room", 3, nullptr); }},
        {"room 9 without impulse", [](auto& t) { stagePlanOf(t).setProperty("room", 9, nullptr); }},
        {"impulse count mismatch",
         [](auto& t) { stagePlanOf(t).setProperty("impulse", "3.ABC", nullptr); }},
        {"impulse outside the alphabet",
         [](auto& t) { stagePlanOf(t).setProperty("impulse", "3.AB!D", nullptr); }},
        {"impulse above 2 MiB",
         [](auto& t) { stagePlanOf(t).setProperty("impulse", "2097153.", nullptr); }},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(readChanged(c.change).has_value()) << c.what;

    EXPECT_TRUE(readSoundTree(currentTree(), false).has_value());
    // A legacy root type is accepted even with no properties and no children.
    const juce::ValueTree legacy("NVX_morvik");
    EXPECT_TRUE(readSoundTree(legacy, false).has_value());
}

TEST(SoundTreeReader, ComparesSlotsOnlyInAFullReading)
{
    const auto withSlot = [](const juce::String& a)
    {
        return [a](juce::ValueTree& t)
        {
            juce::ValueTree compare("Compare");
            compare.setProperty("A", a, nullptr);
            compare.setProperty("B", "0.", nullptr);
            t.appendChild(compare, nullptr);
        };
    };
    // Eleven bytes that decode cleanly but do not form a binary XML block.
    juce::MemoryBlock notXml("plain bytes", 11);
    struct Case
    {
        const char* what;
        juce::String a;
        bool accepted;
    };
    // Slot tags match regardless of case and include the legacy tag at its older version 3. Empty
    // text and the empty block both pass, while 5.AB fails because five bytes need seven
    // characters.
    const Case cases[] = {
        {"empty slot", "0.", true},
        {"no text", "", true},
        {"tag in any case", snapshotText("morvik", 7), true},
        {"legacy tag", snapshotText("nvx_MORVIK", 3), true},
        {"bytes that are not binary XML", notXml.toBase64Encoding(), false},
        {"another tag", snapshotText("OTHER", 7), false},
        {"newer version", snapshotText("MORVIK", 8), false},
        {"malformed text", "5.AB", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(readChanged(withSlot(c.a), true).has_value(), c.accepted) << c.what;
        // A plain reading never opens the slots, so every case passes there.
        EXPECT_TRUE(readChanged(withSlot(c.a), false).has_value()) << c.what;
    }
}

TEST(SoundTreeReader, RepairsValuesInsideAnAcceptedTree)
{
    const auto reading = [](const std::function<void(juce::ValueTree&)>& change)
    { return *readChanged(change); };
    const auto planOf = [&](const std::function<void(juce::ValueTree&)>& change)
    { return reading(change).plan; };

    // With an impulse present, a high room loads but is brought down to 3; a negative room becomes
    // 0.
    EXPECT_EQ(planOf(
                  [](auto& t)
                  {
                      stagePlanOf(t).setProperty("room", 7, nullptr);
                      stagePlanOf(t).setProperty("impulse", "1.AB", nullptr);
                  })
                  .room,
              3);
    EXPECT_EQ(planOf([](auto& t) { stagePlanOf(t).setProperty("room", -2, nullptr); }).room, 0);
    // The count is clamped to 1 to 8, and it becomes 4 when absent.
    EXPECT_EQ(planOf([](auto& t) { stagePlanOf(t).setProperty("count", 0, nullptr); }).count, 1);
    EXPECT_EQ(planOf([](auto& t) { stagePlanOf(t).setProperty("count", 12, nullptr); }).count, 8);
    EXPECT_EQ(planOf([](auto& t) { stagePlanOf(t).removeProperty("count", nullptr); }).count, 4);
    // 4294967297 is 2^32 + 1 and reads as 1, so the seed keeps only its low 32 bits; 4294967295,
    // the largest 32-bit value, stays as it is.
    EXPECT_EQ(
        planOf([](auto& t) { stagePlanOf(t).setProperty("seed", "4294967297", nullptr); }).seed,
        1u);
    EXPECT_EQ(
        planOf([](auto& t) { stagePlanOf(t).setProperty("seed", "4294967295", nullptr); }).seed,
        4294967295u);
    EXPECT_EQ(
        planOf([](auto& t) { stagePlanOf(t).setProperty("algorithm", 9, nullptr); }).algorithm, 3);

    // Without a StagePlan child, every plan field takes its default.
    const auto noPlan = planOf([](auto& t) { t.removeChild(stagePlanOf(t), nullptr); });
    EXPECT_EQ(noPlan, Plan{});

    const auto three = planOf([](auto&) {});
    EXPECT_EQ(three.stages[2].action, 3);
    // The three children fill stages 0 to 2 with actions 1 to 3, and later stages keep their
    // defaults.
    EXPECT_EQ(three.stages[3], Stage{});
    const auto many = planOf(
        [](auto& t)
        {
            for (int i = 0; i < 7; ++i)
                stagePlanOf(t).appendChild(stageTree(7), nullptr);
        });
    // With ten children, stages[7] comes from an appended child, so stages are read beyond the
    // plan's count of 3.
    EXPECT_EQ(many.stages[7].action, 7);

    const auto values = [&](const std::function<void(juce::ValueTree&)>& change)
    { return reading(change).values; };
    // Child 0 is the mix PARAM. Without it mix is 0.25; 7 and 1e300 clamp to 1.0, text that is not
    // a number reads as 0.0, and NaN falls back to 0.25.
    EXPECT_EQ(values([](auto& t) { t.removeChild(0, nullptr); })[paramMix], 0.25f);
    EXPECT_EQ(values([](auto& t) { t.getChild(0).setProperty("value", 7, nullptr); })[paramMix],
              1.0f);
    EXPECT_EQ(values([](auto& t) { t.getChild(0).setProperty("value", 1e300, nullptr); })[paramMix],
              1.0f)
        << "a huge finite value clamps";
    EXPECT_EQ(values([](auto& t) { t.getChild(0).setProperty("value", "abc", nullptr); })[paramMix],
              0.0f);
    EXPECT_EQ(values([](auto& t)
                     { t.getChild(0).setProperty("value", std::nan(""), nullptr); })[paramMix],
              0.25f);
    // A stored throw_trigger of 1, here under an arbitrary child type, still reads as 0.
    EXPECT_EQ(values(
                  [](auto& t)
                  {
                      juce::ValueTree press("Anything");
                      press.setProperty("id", "throw_trigger", nullptr);
                      press.setProperty("value", 1, nullptr);
                      t.appendChild(press, nullptr);
                  })[paramThrowTrigger],
              0.0f);
}

TEST(SoundTreeReader, StageKeysFollowTheStageVersion)
{
    // Sets stage_state_version to ssv, or, when withVersions is false, removes both version
    // properties so the tree reads as unversioned.
    const auto planAt = [](int ssv, bool withVersions = true)
    {
        auto root = currentTree();
        if (withVersions)
            root.setProperty("stage_state_version", ssv, nullptr);
        else
        {
            root.removeProperty("state_version", nullptr);
            root.removeProperty("stage_state_version", nullptr);
        }
        return readSoundTree(root, false)->plan;
    };

    // The stage child stores legacyEchoStrength false, yet an unversioned tree and version 2 read
    // true while version 3 reads false. Routing is read from version 4 on, and outputMuted from
    // version 5 on.
    const auto unversioned = planAt(1, false);
    EXPECT_TRUE(unversioned.stages[0].legacyEchoStrength);
    EXPECT_FALSE(unversioned.stages[5].legacyEchoStrength)
        << "a stage without a child keeps the default";
    EXPECT_FALSE(unversioned.stages[0].outputMuted);
    EXPECT_EQ(unversioned.routing, 0);

    EXPECT_TRUE(planAt(2).stages[0].legacyEchoStrength);
    EXPECT_FALSE(planAt(3).stages[0].legacyEchoStrength);
    EXPECT_EQ(planAt(3).routing, 0);
    EXPECT_EQ(planAt(4).routing, 2);
    EXPECT_FALSE(planAt(4).stages[0].outputMuted);
    EXPECT_TRUE(planAt(5).stages[0].outputMuted);
}

TEST(SoundTreeReader, TextsAreCutAndAnImpulseNameNeedsItsBytes)
{
    juce::MemoryBlock bytes("RIFF", 4);
    const auto longText = [](int n) { return juce::String::repeatedString("x", n); };
    auto root = currentTree();
    // The impulse is four bytes in JUCE's count-and-base64 text.
    stagePlanOf(root).setProperty("impulse", bytes.toBase64Encoding(), nullptr);
    stagePlanOf(root).setProperty("impulseName", longText(200), nullptr);
    root.setProperty("presetName", longText(300), nullptr);
    root.setProperty("presetId", longText(257), nullptr);
    root.setProperty("favorites", longText(9000), nullptr);
    const auto reading = readSoundTree(root, true);
    ASSERT_TRUE(reading.has_value());
    // The cuts seen here: impulseName to 120 characters, presetName and presetId to 256, and
    // favorites to 8192.
    EXPECT_EQ(reading->impulseName.length(), 120);
    EXPECT_EQ(reading->presetName.length(), 256);
    EXPECT_EQ(reading->presetId.length(), 256);
    EXPECT_EQ(reading->host->favorites.length(), 8192);
    EXPECT_EQ(reading->impulseBytes, bytes);
    EXPECT_NE(reading->impulseHash, 0u);

    stagePlanOf(root).removeProperty("impulse", nullptr);
    // Once the impulse bytes are removed, the impulse name is dropped and the hash is 0.
    const auto nameOnly = readSoundTree(root, false);
    EXPECT_TRUE(nameOnly->impulseName.isEmpty());
    EXPECT_EQ(nameOnly->impulseHash, 0u);
}

TEST(SoundTreeReader, FingerprintBaselineAndHostKeys)
{
    auto root = currentTree();
    EXPECT_FALSE(readSoundTree(root, false)->loadedFingerprint.has_value());
    root.setProperty("loadedFingerprint", "ab", nullptr);
    juce::ValueTree baseline("Baseline");
    baseline.setProperty("mix", 5.0, nullptr);
    baseline.setProperty("feedback", 0.5, nullptr);
    root.appendChild(baseline, nullptr);
    root.setProperty("meterMs", 100, nullptr);
    root.setProperty("uiScale", 0.875, nullptr);
    root.setProperty("inputMeter", 5, nullptr);
    root.setProperty("outputMeter", -1, nullptr);
    root.setProperty("reducedMotion", true, nullptr);
    juce::ValueTree compare("Compare");
    compare.setProperty("active", 3, nullptr);
    root.appendChild(compare, nullptr);

    const auto reading = readSoundTree(root, true);
    ASSERT_TRUE(reading.has_value());
    // The fingerprint text is read as hexadecimal, so ab becomes 0xab.
    EXPECT_EQ(reading->loadedFingerprint, 0xabu);
    // baselineValue returns the stored baseline clamped (5 gives 1.0), or, when none is stored,
    // the live value passed in, also clamped. A NaN live value falls back to 0.3 for space.
    EXPECT_EQ(baselineValue(*reading, paramMix, 0.1f), 1.0f);
    EXPECT_EQ(baselineValue(*reading, paramFeedback, 0.1f), 0.5f);
    EXPECT_EQ(baselineValue(*reading, paramSpace, 0.1f), 0.1f) << "absent: the live value";
    EXPECT_EQ(baselineValue(*reading, paramSpace, 9.0f), 1.0f);
    EXPECT_EQ(baselineValue(*reading, paramSpace, std::nanf("")), 0.3f);
    // Host keys are repaired too: meterMs 100 reads as 250, uiScale 0.875 snaps to 1.0, inputMeter
    // 5 becomes 2, outputMeter -1 becomes 0 and compareActive 3 becomes 1.
    EXPECT_EQ(reading->host->meterMs, 250.0f);
    EXPECT_EQ(reading->host->uiScale, 1.0f);
    EXPECT_EQ(reading->host->inputMeter, 2);
    EXPECT_EQ(reading->host->outputMeter, 0);
    EXPECT_TRUE(reading->host->reducedMotion);
    EXPECT_EQ(reading->host->compareActive, 1);
    // Host settings exist only in a full reading.
    EXPECT_FALSE(readSoundTree(root, false)->host.has_value());

    root.setProperty("meterMs", "inf", nullptr);
    EXPECT_EQ(readSoundTree(root, true)->host->meterMs, 700.0f);
}

TEST(UiScale, SnapsToTheNearestStepWithTheTieRule)
{
    // Ties between steps go toward 1.0: 0.875 and 1.125 both give 1.0, 1.375 gives 1.25 and 1.75
    // gives 1.5. Out-of-range values take the nearest end (7 gives 2.0, -3 gives 0.75), and NaN or
    // infinity give 1.0.
    const std::pair<double, float> cases[] = {
        {0.8, 0.75f}, {0.875, 1.0f}, {1.125, 1.0f}, {1.375, 1.25f},       {1.75, 1.5f},
        {1.8, 2.0f},  {7.0, 2.0f},   {-3.0, 0.75f}, {std::nan(""), 1.0f}, {INFINITY, 1.0f},
    };
    for (const auto& [scale, expected] : cases)
        EXPECT_EQ(snapUiScale(scale), expected) << scale;
}

// An exponent too large for JUCE's int reads as infinity (the row's default) or zero.
TEST(SoundTreeReader, ReadsNumbersWithHugeExponentsWithoutOverflow)
{
    // 7e000000000000000000001 has exponent 1, so 70 clamps to 1.0; 0.3e+0000000000 has exponent 0
    // and stays 0.3; a huge negative exponent gives 0.
    const std::pair<const char*, float> cases[] = {
        {"328.1e11111111111111", 0.25f},
        {"0.5e-99999999999999", 0.0f},
        {"7e000000000000000000001", 1.0f},
        {"0.3e+0000000000", 0.3f},
        {"abc", 0.0f},
    };
    for (const auto& [text, expected] : cases)
    {
        auto root = currentTree();
        root.getChild(0).setProperty("value", text, nullptr);
        EXPECT_EQ(readSoundTree(root, false)->values[paramMix], expected) << text;
        // The value is removed from the PARAM, and the same text is read again as a baseline with
        // a live value of 0.25.
        root.getChild(0).removeProperty("value", nullptr);
        juce::ValueTree baseline("Baseline");
        baseline.setProperty("mix", text, nullptr);
        root.appendChild(baseline, nullptr);
        EXPECT_EQ(baselineValue(*readSoundTree(root, false), paramMix, 0.25f), expected) << text;
    }
}
