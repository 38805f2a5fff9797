/*
 * Tests the processor's editing calls: stage writes guarded by a plan revision token, setPlan with
 * and without undo, trigger presses, a full sound reset and its undo, UI scale snapping, the delay
 * preview and favorites matching. Each test builds its own processor, and fields that soundLock
 * guards are set and read while holding it.
 */
#include "SoundStateSupport.h"

#include "FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SoundEditing, AStaleStageTokenIsRefusedAndTheOtherChangeKept)
{
    auto processor = preparedProcessor();
    auto token = processor->planRevision.load();
    morvik::Stage stage;
    stage.action = morvik::actionGhost;
    // A write with the current token succeeds and hands back the new revision in the same
    // variable, so the next write can use it.
    ASSERT_TRUE(processor->trySetStage(2, stage, token));
    EXPECT_EQ(token, processor->planRevision.load());
    stage.pan = 0.5f;
    ASSERT_TRUE(processor->trySetStage(3, stage, token)) << "the returned token chains";
    EXPECT_EQ(processor->undoStack.size(), 0u) << "the caller brackets stage writes";

    auto other = processor->plan;
    other.algorithm = morvik::algorithmDiffuse;
    processor->setPlan(other, false);
    stage.levelDb = -12.0f;
    const auto stale = token;
    // setPlan moved the revision, so the old token is refused and left unchanged; the other plan
    // change and the earlier stage writes stay.
    EXPECT_FALSE(processor->trySetStage(2, stage, token));
    EXPECT_EQ(token, stale);
    EXPECT_EQ(processor->plan.algorithm, morvik::algorithmDiffuse);
    EXPECT_EQ(processor->plan.stages[2].levelDb, 0.0f);
    EXPECT_EQ(processor->plan.stages[3].pan, 0.5f);

    other.count = 4;
    processor->setPlan(other, false);
    token = processor->planRevision.load();
    // With the count at 4, stage 5 and index -1 are both refused without touching the token.
    EXPECT_FALSE(processor->trySetStage(5, stage, token));
    EXPECT_FALSE(processor->trySetStage(-1, stage, token));
    EXPECT_EQ(token, processor->planRevision.load());
}

TEST(SoundEditing, SetPlanAsAnEditIsOneUndoStepWhenItChangesThePlan)
{
    auto processor = preparedProcessor();
    // Publishing an unchanged plan as an edit pushes no undo step.
    processor->setPlan(processor->plan, true);
    EXPECT_EQ(processor->undoStack.size(), 0u);
    auto changed = processor->plan;
    changed.stages[0].levelDb = 99.0f; // sanitised into range
    const auto before = processor->planRevision.load();
    processor->setPlan(changed, true);
    // One publish moves the revision by two, and the level of 99 dB is clamped to 6 dB.
    EXPECT_EQ(processor->planRevision.load(), before + 2);
    EXPECT_EQ(processor->plan.stages[0].levelDb, 6.0f);
    EXPECT_EQ(processor->undoStack.size(), 1u);
}

TEST(SoundEditing, TriggersCountEveryPressAndOnlyForTheTriggerRows)
{
    auto processor = preparedProcessor();
    processor->fireTrigger(3);
    // Neither row 3 nor -1 is a trigger row, so no counter moves.
    processor->fireTrigger(-1);
    EXPECT_EQ(processor->throwTriggerCount.load(), 0);
    EXPECT_EQ(processor->panicTriggerCount.load(), 0);
    processor->fireTrigger(morvik::paramThrowTrigger);
    processor->fireTrigger(morvik::paramThrowTrigger);
    processor->fireTrigger(morvik::paramPanicTrigger);
    EXPECT_EQ(processor->throwTriggerCount.load(), 2);
    EXPECT_EQ(processor->panicTriggerCount.load(), 1);
    EXPECT_EQ(liveValue(*processor, morvik::paramThrowTrigger), 0.0f) << "released again";
}

TEST(SoundEditing, ResetIsOneUndoStepThatAlsoRemovesTheImpulse)
{
    auto processor = preparedProcessor();
    setPlain(*processor, "mix", 0.8f);
    processor->setPlan(morvik::processorDefaultPlan(), false);
    importImpulse(*processor, impulseWav(), "Hall.wav");
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        processor->presetName = "Dub";
        processor->favorites = "MVK-002";
        processor->compareSlots[1] = juce::MemoryBlock("B", 1);
    }
    // The whole sound is captured so the undo can be compared against it.
    const auto before = processor->captureSound();

    processor->resetSound();
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        EXPECT_TRUE(processor->impulseData.isEmpty());
        EXPECT_EQ(processor->impulse, nullptr);
        EXPECT_EQ(processor->publishedImpulse.load(), nullptr);
        EXPECT_TRUE(processor->impulseName.isEmpty());
        EXPECT_EQ(processor->impulseHash, 0u);
        EXPECT_EQ(processor->plan.room, morvik::roomStudio);
        EXPECT_EQ(processor->presetName, "Crossroads");
        EXPECT_EQ(processor->presetId, "INIT");
        // After the reset the loaded fingerprint equals the current one, while favorites and
        // compare slots survive it.
        EXPECT_EQ(processor->loadedFingerprint, processor->soundFingerprintUnlocked())
            << "shown without the modified mark";
        EXPECT_EQ(processor->favorites, "MVK-002");
        EXPECT_EQ(processor->compareSlots[1].getSize(), 1u);
    }
    EXPECT_EQ(liveValue(*processor, morvik::paramMix), 0.25f);
    EXPECT_EQ(processor->impulseLengthMs.load(), 0.0f);
    ASSERT_EQ(processor->undoStack.size(), 1u);

    // Going back one step in history restores the captured sound, impulse and name included.
    processor->navigateHistory(false);
    EXPECT_EQ(processor->captureSound(), before);
    const std::lock_guard<std::mutex> lock(processor->soundLock);
    EXPECT_NE(processor->impulse, nullptr);
    EXPECT_EQ(processor->impulseName, "Hall.wav");
}

TEST(SoundEditing, UiScaleSnaps)
{
    MorVikAudioProcessor processor;
    // Values snap to 0.75, 1, 1.25, 1.5 or 2; a value midway between two steps goes to the one
    // nearer 1, 7 clamps to 2 and NaN gives 1.
    const std::pair<float, float> cases[] = {{0.8f, 0.75f},   {0.875f, 1.0f}, {1.125f, 1.0f},
                                             {1.375f, 1.25f}, {1.75f, 1.5f},  {1.8f, 2.0f},
                                             {7.0f, 2.0f},    {NAN, 1.0f}};
    for (const auto& [scale, expected] : cases)
    {
        processor.setUiScale(scale);
        EXPECT_EQ(processor.uiScale.load(), expected) << scale;
    }
}

TEST(SoundEditing, PreviewDelayFollowsSyncTempoAndTheCap)
{
    MorVikAudioProcessor processor;
    setPlain(processor, "time_division", 12.0f); // 1/4
    // A quarter note at 120 BPM is 500 ms.
    EXPECT_DOUBLE_EQ(processor.previewDelayMs(), 500.0);
    processor.hostBpm = 20.0;
    setPlain(processor, "time_division", 19.0f); // 2BAR of 4/4: 24 s
    // At 20 BPM a 4/4 bar lasts 12 s, so two bars are 24 s, capped at 16000 ms.
    EXPECT_DOUBLE_EQ(processor.previewDelayMs(), 16000.0);
    processor.beatsPerBar = 3.0;
    processor.hostBpm = 90.0;
    // At 90 BPM a beat is about 666.7 ms, a three-beat bar 2000 ms, two bars 4000 ms.
    EXPECT_DOUBLE_EQ(processor.previewDelayMs(), 4000.0);

    setPlain(processor, "sync", 0.0f);
    setPlain(processor, "time_free_ms", 4000.0f);
    EXPECT_DOUBLE_EQ(processor.previewDelayMs(), 4000.0);
    processor.parameterValues[morvik::paramTimeFreeMs]->store(NAN);
    // A non-finite free time gives this fixed value, not the earlier 4000 ms.
    EXPECT_DOUBLE_EQ(processor.previewDelayMs(), 328.47000122070313);
    processor.parameterValues[morvik::paramSync]->store(NAN);
    EXPECT_DOUBLE_EQ(processor.previewDelayMs(), 4000.0)
        << "a SYNC value that is not finite counts as on";
}

TEST(SoundEditing, FavoritesMatchWholeIdentifiersExactly)
{
    MorVikAudioProcessor processor;
    const auto id = [](int i) { return juce::String(std::string(morvik::factoryPresets[i].id)); };
    {
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        // Favorites are identifiers joined by '|'.
        processor.favorites = id(0) + "|" + id(6);
    }
    EXPECT_TRUE(processor.isFavorite(id(0)));
    EXPECT_TRUE(processor.isFavorite(id(6)));
    EXPECT_FALSE(processor.isFavorite(id(1)));
    // Matching is case-sensitive and on whole identifiers, so a lowercase form or a prefix does
    // not match.
    EXPECT_FALSE(processor.isFavorite(id(0).toLowerCase()));
    EXPECT_FALSE(processor.isFavorite(id(0).substring(0, 3)));
    EXPECT_FALSE(processor.isFavorite({}));
    {
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        processor.favorites = id(0) + "|";
    }
    // A trailing '|' leaves an empty entry, which the empty identifier then matches.
    EXPECT_TRUE(processor.isFavorite({}));
}
