/*
 * Stress test for graph editing across threads. An audio thread runs processBlock on random noise,
 * a publisher thread rewrites the plan without undo steps, and the test thread drives tool
 * switches, paints, drags, keys and mute actions. The loop stops once every side has done its
 * minimum work or two minutes have passed. The test then checks that no drag or edit was left open
 * and that the final plan is one sanitisePlan leaves unchanged.
 */
#include "GraphTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// Drags, keys and actions on the message thread while the audio thread plays and another
// thread publishes plans. Run under ThreadSanitizer by scripts/tsan.sh.
namespace
{

using GraphConcurrency = GraphFixture;

TEST_F(GraphConcurrency, DragsWhileAudioPlaysAndAnotherThreadPublishesPlans)
{
    // The rate details and prepareToPlay are both set before the audio thread starts processing.
    processor->setRateAndBufferSizeDetails(48000.0, 256);
    processor->prepareToPlay(48000.0, 256);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> publishes{0};

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            juce::Random random(3);
            while (!stop.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample(c, i, 0.3f * (random.nextFloat() - 0.5f));
                processor->processBlock(buffer, midi);
                blocks.fetch_add(1);
            }
        });
    std::thread publisher(
        [&]
        {
            for (int k = 0; !stop.load(); ++k)
            {
                auto plan = planOf(*processor);
                // Pans cycle through -0.4, -0.2, 0, 0.2 and 0.4 across the eight stages, while the
                // count runs from 4 to 8.
                plan.stages[static_cast<std::size_t>(k % 8)].pan = (k % 5) * 0.2f - 0.4f;
                plan.count = 4 + k % 5;
                // Each publish adds no undo step, but it still moves the revision.
                processor->setPlan(plan, false);
                publishes.fetch_add(1);
                // The pause lets other threads read the plan between publishes.
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int drags = 0;
    // Enough of each part's work, however slow the build: sanitizers slow the paint most.
    while ((drags < 60 || blocks.load() < 100 || publishes.load() < 100) &&
           std::chrono::steady_clock::now() < deadline)
    {
        // Steps 0 to 3 stay within the smallest count of 4, so the mute action below can be
        // refused only for a stale revision, never for range.
        const int step = drags % 4;
        graph->toolTabs[static_cast<std::size_t>(drags % 8)].onClick();
        render();
        const auto from = point(step);
        press(from);
        for (int k = 1; k <= 5; ++k)
            drag(from + juce::Point<float>(3.0f * k, -4.0f * k),
                 k % 2 == 0 ? juce::ModifierKeys::altModifier : 0);
        // Every third drag is cancelled with escape before its release.
        if (drags % 3 == 0)
            key(juce::KeyPress::escapeKey);
        release(from);
        key(juce::KeyPress::upKey);
        // A publish may have moved the revision since it was read, so either outcome of this
        // action is accepted.
        graph->runAction(4, step, processor->planRevision.load());
        ++drags;
    }
    stop.store(true);
    audio.join();
    publisher.join();

    EXPECT_GE(drags, 60);
    EXPECT_GE(blocks.load(), 100);
    EXPECT_GE(publishes.load(), 100);
    EXPECT_EQ(graph->dragIndex, -1);
    EXPECT_FALSE(graph->editing);
    EXPECT_FALSE(processor->editPending);
    const auto plan = planOf(*processor);
    EXPECT_EQ(morvik::sanitisePlan(plan), plan);
    // With all writers stopped, the revision must be even.
    EXPECT_EQ(processor->planRevision.load() % 2, 0u);
}

} // namespace
