/*
 * Drives message-side calls against a thread that runs processBlock in a loop. The first test
 * mixes edits, plan and stage writes, undo, redo, compare switches, triggers and resets. The
 * second adds a host thread that saves and reloads the song at the same time. The final
 * expectations only confirm that the 32-step cap held and that audio ran; a race or deadlock shows
 * up while the threads run.
 */
#include "SoundStateSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Edits, undo, redo, A/B switches and stage writes on one thread while another
// processes audio: nothing the audio thread reads may race (run under ThreadSanitizer).
TEST(HistoryConcurrency, EditsAndUndoWhileAudioRuns)
{
    auto processor = preparedProcessor();
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            auto buffer = noiseBuffer(2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
                processor->processBlock(buffer, midi);
        });

    for (int round = 0; round < 40; ++round)
    {
        processor->beginUserEdit();
        setPlain(*processor, "mix", 0.01f * static_cast<float>(round));
        processor->endUserEdit();

        morvik::Plan plan;
        // Across the rounds, the count cycles from 1 to 8 and the room from 0 to 2.
        plan.count = 1 + round % 8;
        plan.room = round % 3;
        processor->setPlan(plan, true);

        // The token is read right after setPlan, so trySetStage gets the current revision; its
        // result is not checked, since only the shared access is exercised.
        auto token = processor->planRevision.load();
        morvik::Stage stage;
        stage.action = round % 8;
        processor->trySetStage(0, stage, token);

        processor->navigateHistory(false);
        if (round % 3 == 0)
            processor->navigateHistory(true);
        processor->selectCompare(round % 2);
        processor->fireTrigger(round % 2 == 0 ? morvik::paramThrowTrigger
                                              : morvik::paramPanicTrigger);
        // Every tenth round also resets the sound.
        if (round % 10 == 0)
            processor->resetSound();
    }
    stop = true;
    audio.join();
    EXPECT_LE(processor->undoStack.size(), 32u);
    EXPECT_GT(processor->engineSamplesWritten.load(), 0u) << "the audio thread ran";
}

// A host saving and loading the song on its own thread while the editor edits and
// the audio thread plays: no deadlock between the two locks, no race.
TEST(HistoryConcurrency, HostStateCallsWhileEditingAndPlaying)
{
    auto processor = preparedProcessor();
    juce::MemoryBlock song;
    setPlain(*processor, "feedback", 0.6f);
    // The song is saved with feedback at 0.6 before any thread starts; the host thread then saves
    // on even rounds and reloads this song on odd ones.
    processor->getStateInformation(song);

    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            auto buffer = noiseBuffer(2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
                processor->processBlock(buffer, midi);
        });
    std::thread host(
        [&]
        {
            juce::MemoryBlock saved;
            for (int round = 0; !stop.load(); ++round)
            {
                if (round % 2 == 0)
                    processor->getStateInformation(saved);
                else
                    processor->setStateInformation(song.getData(),
                                                   static_cast<int>(song.getSize()));
            }
        });

    for (int round = 0; round < 40; ++round)
    {
        processor->beginUserEdit();
        setPlain(*processor, "mix", 0.02f * static_cast<float>(round));
        processor->endUserEdit();
        // Even rounds redo and odd rounds undo.
        processor->navigateHistory(round % 2 == 0);
        processor->selectCompare(round % 2);
    }
    stop = true;
    // All three loops stop on the same flag; the host thread is joined before the audio thread.
    host.join();
    audio.join();
    EXPECT_LE(processor->undoStack.size(), 32u);
}
