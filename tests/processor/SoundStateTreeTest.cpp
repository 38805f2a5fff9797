/*
 * Checks the value tree the processor builds from its sound, and the live fingerprint, each taken
 * under soundLock. The tree tests fix the root type, the order of children and property names, and
 * what a changed plan, an imported impulse and the loaded fingerprint write into the tree. The
 * fingerprint test moves the sound away and back, and checks which changes move the hash: triggers
 * and a negative zero do not, a parameter, a stage beyond the count and a different impulse do.
 */
#include "SoundStateSupport.h"

#include <gtest/gtest.h>

namespace
{

// Holds soundLock around soundTreeUnlocked, the same pattern the tests use at each direct call.
juce::ValueTree treeOf(MorVikAudioProcessor& processor)
{
    const std::lock_guard<std::mutex> lock(processor.soundLock);
    return processor.soundTreeUnlocked();
}

// Keeps the tree's own property order, so joining the names with commas checks both the set of
// keys and their order in one comparison.
juce::StringArray propertyNames(const juce::ValueTree& tree)
{
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add(tree.getPropertyName(i).toString());
    return names;
}

} // namespace

TEST(SoundStateTree, RootChildrenAndKeysInOrder)
{
    MorVikAudioProcessor processor;
    const auto tree = treeOf(processor);
    EXPECT_EQ(tree.getType().toString(), "MORVIK");
    // One PARAM child per parameter comes first, then StagePlan, then Baseline, giving
    // parameterCount + 2 children.
    ASSERT_EQ(tree.getNumChildren(), morvik::parameterCount + 2);
    juce::StringArray ids;
    for (int i = 0; i < morvik::parameterCount; ++i)
    {
        EXPECT_EQ(tree.getChild(i).getType().toString(), "PARAM");
        ids.add(tree.getChild(i)["id"].toString());
    }
    // Every spec id must appear among the PARAM ids, but the order of the PARAM children is not
    // checked.
    for (const auto& spec : morvik::parameterSpecs)
        EXPECT_TRUE(ids.contains(juce::String(std::string(spec.id)))) << spec.id;
    EXPECT_EQ(tree.getChild(morvik::parameterCount).getType().toString(), "StagePlan");
    EXPECT_EQ(tree.getChild(morvik::parameterCount + 1).getType().toString(), "Baseline");
    EXPECT_EQ(propertyNames(tree).joinIntoString(","),
              "state_version,stage_state_version,loadedFingerprint,project_tail_audio_restored,"
              "presetName,presetId");
    EXPECT_EQ(static_cast<int>(tree["state_version"]), 7);
    EXPECT_EQ(static_cast<int>(tree["stage_state_version"]), 5);
    EXPECT_EQ(tree["presetName"].toString(), "Crossroads");
    EXPECT_EQ(tree["presetId"].toString(), "INIT");

    const auto plan = tree.getChildWithName("StagePlan");
    // Without an imported impulse the plan has only the six header keys; the next test shows
    // impulse and impulseName appended after them.
    EXPECT_EQ(propertyNames(plan).joinIntoString(","),
              "count,seed,throwOnly,algorithm,routing,room");
    EXPECT_EQ(static_cast<int>(plan["room"]), 1);
    // All eight stages are stored, not only those within count.
    ASSERT_EQ(plan.getNumChildren(), 8);
    // outputMuted is missing from a default stage's keys; the next test shows it is written only
    // on a stage where it is set.
    EXPECT_EQ(propertyNames(plan.getChild(0)).joinIntoString(","),
              "action,levelDb,pan,offset,intensity,lengthMs,mute,toneOffset,actionBlend,"
              "duckSensitivity,legacyEchoStrength");
    const auto baseline = tree.getChildWithName("Baseline");
    ASSERT_EQ(baseline.getNumProperties(), morvik::parameterCount);
    // The baseline holds one property per parameter; mix is the eighth and holds its default,
    // 0.25.
    EXPECT_EQ(baseline.getPropertyName(7).toString(), "mix");
    EXPECT_EQ(static_cast<double>(baseline["mix"]), 0.25);
}

TEST(SoundStateTree, WritesThePlanImpulseAndFlags)
{
    auto processor = preparedProcessor();
    processor->setPlan(changedPlan(), false);
    const auto bytes = impulseWav();
    importImpulse(*processor, bytes, "Cave");
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        // Written under soundLock, as every test here handles loadedFingerprint.
        processor->loadedFingerprint = 0xab;
    }
    const auto tree = treeOf(*processor);
    const auto plan = tree.getChildWithName("StagePlan");
    EXPECT_EQ(static_cast<int>(plan["count"]), 5);
    // 4294967295 does not fit a signed 32-bit int, so it is read back as int64 to show it was
    // stored without wrapping.
    EXPECT_EQ(static_cast<juce::int64>(plan["seed"]), 4294967295LL);
    // The stored impulse is the base64 of the imported WAV bytes, not the decoded samples.
    EXPECT_EQ(plan["impulse"].toString(), bytes.toBase64Encoding());
    EXPECT_EQ(plan["impulseName"].toString(), "Cave");
    EXPECT_EQ(propertyNames(plan).joinIntoString(","),
              "count,seed,throwOnly,algorithm,routing,room,impulse,impulseName");
    EXPECT_FALSE(plan.getChild(0).hasProperty("outputMuted"));
    EXPECT_TRUE(static_cast<bool>(plan.getChild(1)["outputMuted"]));
    EXPECT_EQ(static_cast<double>(plan.getChild(0)["levelDb"]), -7.5);
    EXPECT_TRUE(static_cast<bool>(plan.getChild(6)["mute"]));
    // The fingerprint is written as lowercase hex with no leading zeros: 0xab becomes "ab" and
    // zero becomes "0".
    EXPECT_EQ(tree["loadedFingerprint"].toString(), "ab");

    const std::lock_guard<std::mutex> lock(processor->soundLock);
    processor->loadedFingerprint = 0;
    EXPECT_EQ(processor->soundTreeUnlocked()["loadedFingerprint"].toString(), "0");
}

TEST(SoundStateTree, AStoredSoundNeverHoldsAPressedTrigger)
{
    MorVikAudioProcessor processor;
    setPlain(processor, "throw_trigger", 1.0f);
    setPlain(processor, "panic_trigger", 1.0f);
    const auto tree = treeOf(processor);
    for (const char* id : {"throw_trigger", "panic_trigger"})
    {
        const auto param = tree.getChildWithProperty("id", id);
        ASSERT_TRUE(param.isValid());
        // The stored value must be the integer 0 even though both live trigger parameters were
        // pressed to 1.
        EXPECT_TRUE(param["value"].isInt()) << id;
        EXPECT_EQ(static_cast<int>(param["value"]), 0) << id;
    }
}

TEST(SoundFingerprintLive, FollowsTheSoundButNotTriggersOrSigns)
{
    auto processor = preparedProcessor();
    const auto start = liveFingerprint(*processor);
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        // A fresh processor's loaded fingerprint equals its live one, which is what makes it count
        // as unmodified.
        EXPECT_EQ(processor->loadedFingerprint, start) << "a new processor is unmodified";
    }

    processor->fireTrigger(morvik::paramThrowTrigger);
    setPlain(*processor, "panic_trigger", 1.0f);
    EXPECT_EQ(liveFingerprint(*processor), start);

    setPlain(*processor, "mix", 0.9f);
    EXPECT_NE(liveFingerprint(*processor), start);
    setPlain(*processor, "mix", 0.25f);
    EXPECT_EQ(liveFingerprint(*processor), start);

    // A negative zero written straight into the tone value must not move the hash.
    processor->parameterValues[morvik::paramTone]->store(-0.0f);
    EXPECT_EQ(liveFingerprint(*processor), start);

    auto plan = processor->plan;
    plan.stages[7].offset = 0.2f;
    processor->setPlan(plan, false);
    const auto unusedStage = liveFingerprint(*processor);
    EXPECT_NE(unusedStage, start) << "a stage beyond the count still counts";

    // Two impulses with the same name that differ only in their first sample still give different
    // fingerprints.
    importImpulse(*processor, impulseWav(480, 1), "Same");
    const auto first = liveFingerprint(*processor);
    importImpulse(*processor, impulseWav(480, 2), "Same");
    EXPECT_NE(liveFingerprint(*processor), first);
}
