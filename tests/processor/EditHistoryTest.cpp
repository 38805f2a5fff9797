/*
 * Checks the processor's undo history, where a beginUserEdit/endUserEdit bracket records the sound
 * captured at its outermost begin onto undoStack only when the sound has changed, and reports that
 * to the host as a non-parameter state change. The EditHistory fixture builds a prepared processor
 * and attaches a HostDisplayCounter as its listener for each test, detaching it afterwards. Its
 * helpers read the live mix value and the sizes of the undo and redo stacks. The tests cover the
 * 32-step cap, undo and redo through navigateHistory, gestures left open during an undo, snapshots
 * that no longer restore, the A/B compare slots and loading host state.
 */
#include "SoundStateSupport.h"

#include <gtest/gtest.h>

namespace
{

// Counts the host notifications that mark the song as modified.
struct HostDisplayCounter : juce::AudioProcessorListener
{
    int changes = 0;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Only changes flagged as non-parameter state are counted, so plain parameter moves made
        // by setPlain leave changes untouched.
        if (details.nonParameterStateChanged)
            ++changes;
    }
};

class EditHistory : public ::testing::Test
{
protected:
    // Built before SetUp runs, so the listener is added to a processor that is already prepared.
    std::unique_ptr<MorVikAudioProcessor> processor = preparedProcessor();
    HostDisplayCounter host;

    void SetUp() override { processor->addListener(&host); }
    // Members are destroyed in reverse order, so host goes before processor; removing the listener
    // here keeps the processor from holding a pointer to a destroyed counter.
    void TearDown() override { processor->removeListener(&host); }

    // One bracketed edit that sets the mix.
    void editMix(float value)
    {
        processor->beginUserEdit();
        setPlain(*processor, "mix", value);
        processor->endUserEdit();
    }

    float mix() const { return liveValue(*processor, morvik::paramMix); }
    std::size_t undoSteps() const { return processor->undoStack.size(); }
    std::size_t redoSteps() const { return processor->redoStack.size(); }
};

} // namespace

TEST_F(EditHistory, AnUnchangedSoundRecordsNothing)
{
    // The bracket ends with mix at 0.25, the same value the untouched sound has (see the 0.25
    // snapshot in HandOverTest), so start and end compare equal and no step or host change is
    // recorded.
    processor->beginUserEdit();
    setPlain(*processor, "mix", 0.25f);
    processor->endUserEdit();
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(host.changes, 0);

    processor->beginUserEdit();
    // UI scale and favorites change inside a bracket, but neither is part of the captured sound;
    // favorites is written under soundLock like the other shared sound fields.
    processor->setUiScale(1.5f);
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        processor->favorites = "MVK-001";
    }
    processor->endUserEdit();
    EXPECT_EQ(undoSteps(), 0u) << "host keys are not part of a snapshot";
}

TEST_F(EditHistory, NestedBracketsRecordOneStepFromTheOutermostBegin)
{
    const auto before = processor->captureSound();
    processor->beginUserEdit();
    setPlain(*processor, "mix", 0.5f);
    processor->beginUserEdit();
    setPlain(*processor, "mix", 0.7f);
    processor->endUserEdit();
    processor->endUserEdit();
    ASSERT_EQ(undoSteps(), 1u);
    // The step holds the sound from before the first set, not the 0.5 sound between the two
    // begins, and the host hears a single change when the outermost end closes.
    EXPECT_EQ(processor->undoStack.back(), before);
    EXPECT_EQ(host.changes, 1);
}

TEST_F(EditHistory, KeepsThirtyTwoSteps)
{
    // Thirty-three edits set mix to 0.01 through 0.33, and the 33rd push drops the oldest snapshot
    // (the untouched sound), so undoing all 32 steps stops at 0.01, the first edit's result.
    for (int i = 1; i <= 33; ++i)
        editMix(0.01f * static_cast<float>(i));
    EXPECT_EQ(undoSteps(), 32u);
    for (int i = 0; i < 32; ++i)
        processor->navigateHistory(false);
    EXPECT_FLOAT_EQ(mix(), 0.01f) << "the first edit can no longer be undone";
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(redoSteps(), 32u);
    // An undo on an empty undo stack changes nothing.
    processor->navigateHistory(false);
    EXPECT_FLOAT_EQ(mix(), 0.01f);
}

TEST_F(EditHistory, UndoRedoAndANewEditClearsRedo)
{
    editMix(0.5f);
    editMix(0.6f);
    processor->navigateHistory(false);
    EXPECT_FLOAT_EQ(mix(), 0.5f);
    // Redo moves the snapshot back onto the undo stack, which holds 2 again.
    processor->navigateHistory(true);
    EXPECT_FLOAT_EQ(mix(), 0.6f);
    EXPECT_EQ(undoSteps(), 2u);
    processor->navigateHistory(false);
    ASSERT_EQ(redoSteps(), 1u);
    // Before this edit, undo holds 1 and redo holds 1; the new edit pushes the 0.5 sound and
    // clears redo, giving 2 and 0.
    editMix(0.9f);
    EXPECT_EQ(redoSteps(), 0u);
    EXPECT_EQ(undoSteps(), 2u);
}

TEST_F(EditHistory, UndoDropsAnOpenGesture)
{
    processor->beginUserEdit();
    setPlain(*processor, "mix", 0.8f);
    // Undo while a bracket is open clears editPending, so the later endUserEdit has no begin state
    // to compare and records nothing; with nothing on the stack the value stays at 0.8.
    processor->navigateHistory(false);
    EXPECT_FALSE(processor->editPending);
    EXPECT_FLOAT_EQ(mix(), 0.8f) << "nothing recorded to go back to";
    processor->endUserEdit();
    EXPECT_EQ(undoSteps(), 0u);

    editMix(0.4f);
    processor->beginUserEdit();
    setPlain(*processor, "mix", 0.95f); // a knob held down
    // The held gesture is dropped and the last recorded snapshot, the 0.8 sound captured before
    // editMix(0.4), is restored; that step moves from undo to redo.
    processor->navigateHistory(false);
    EXPECT_FLOAT_EQ(mix(), 0.8f) << "back one recorded step";
    processor->endUserEdit();
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(redoSteps(), 1u);
}

TEST_F(EditHistory, ASnapshotThatNoLongerRestoresStaysOnItsStack)
{
    editMix(0.5f);
    // The top snapshot is replaced by bytes that cannot be restored, so the undo fails, the step
    // stays on undoStack, nothing goes to redo and mix keeps 0.5.
    processor->undoStack.back() = juce::MemoryBlock("broken", 6);
    processor->navigateHistory(false);
    EXPECT_FLOAT_EQ(mix(), 0.5f);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(redoSteps(), 0u);
}

TEST_F(EditHistory, CompareSlotsHoldTwoSoundsAndLeaveTheStacksAlone)
{
    editMix(0.5f);
    // Selecting the slot that is already active stores nothing into it.
    processor->selectCompare(0);
    EXPECT_TRUE(processor->compareSlots[0].isEmpty()) << "the active slot captures nothing";

    // Switching to the empty B leaves the current sound playing, and both slots end up holding the
    // same bytes.
    processor->selectCompare(1);
    EXPECT_EQ(processor->compareActive, 1);
    EXPECT_EQ(processor->compareSlots[0], processor->compareSlots[1]);
    EXPECT_FLOAT_EQ(mix(), 0.5f);

    setPlain(*processor, "mix", 0.9f); // B's sound, not bracketed
    // Here a negative index lands on slot 0 and 2 lands on slot 1; A brings back 0.5 and B the
    // unbracketed 0.9 it was left with.
    processor->selectCompare(-3);
    EXPECT_EQ(processor->compareActive, 0);
    EXPECT_FLOAT_EQ(mix(), 0.5f);
    processor->selectCompare(2);
    EXPECT_FLOAT_EQ(mix(), 0.9f);
    // Compare switches leave both stacks alone; the single step comes from editMix.
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(redoSteps(), 0u);
    EXPECT_EQ(host.changes, 4) << "one edit and three switches";
}

TEST_F(EditHistory, ALoadedSongEmptiesTheHistory)
{
    editMix(0.5f);
    editMix(0.6f);
    processor->navigateHistory(false);
    // The bracket is left open so the test can show that loading a song also drops editPending and
    // pendingBefore.
    processor->beginUserEdit();
    const auto state = hostState(*processor);
    // A block that cannot be decoded is refused before anything is touched, so the one undo step
    // survives.
    restoreHostState(*processor, juce::MemoryBlock("junk", 4));
    EXPECT_EQ(undoSteps(), 1u) << "a refused state keeps the history";
    restoreHostState(*processor, state);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(redoSteps(), 0u);
    EXPECT_FALSE(processor->editPending);
    EXPECT_TRUE(processor->pendingBefore.isEmpty());
}
