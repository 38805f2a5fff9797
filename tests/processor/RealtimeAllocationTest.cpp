/*
 * Checks that processBlock and processBlockBypassed make no heap allocations while rooms, engines,
 * impulses and actions change between blocks. allocation_counter::arm and disarm bracket a single
 * block; the fixture first runs 20 blocks at 128 BPM in 7/8 whose counts are ignored. Plans and
 * impulses are published the way the processor does, under soundLock, between the counted blocks,
 * never inside one.
 */
#include "AllocationCounter.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{

class RealtimeAllocation : public ::testing::Test
{
protected:
    std::unique_ptr<MorVikAudioProcessor> processor = preparedProcessor();
    TestPlayHead playHead;
    juce::AudioBuffer<float> input = noiseBuffer(2, 512, 11);
    juce::AudioBuffer<float> buffer{2, 512};
    juce::MidiBuffer midi;

    void SetUp() override
    {
        playHead.bpm = 128.0;
        playHead.meter = juce::AudioPlayHead::TimeSignature{7, 8};
        processor->setPlayHead(&playHead);
        for (int i = 0; i < 20; ++i)
            countedBlock(512);
    }
    void TearDown() override { processor->setPlayHead(nullptr); }

    std::size_t countedBlock(int samples)
    {
        // Each counted block starts from the same seeded noise; the block is a view of the first
        // samples, which can be zero, over the buffer's own channel pointers.
        buffer.makeCopyOf(input, true);
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), 2, 0, samples);
        allocation_counter::arm();
        processor->processBlock(block, midi);
        return allocation_counter::disarm();
    }

    void publish(const morvik::Plan& plan)
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        processor->reclaimRetiredUnlocked();
        // The revision is bumped before and after the plan is published, two per publish, matching
        // the rise setPlan shows; retired objects are reclaimed first, still under the lock.
        processor->planRevision.fetch_add(1);
        processor->publishPlanUnlocked(plan);
        processor->planRevision.fetch_add(1);
        processor->updateTailEstimateUnlocked();
    }

    void exchangeImpulse(int length)
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        processor->publishImpulseUnlocked(unitImpulse(length), 48000.0);
    }
};

TEST_F(RealtimeAllocation, CounterSeesAllocations)
{
    allocation_counter::arm();
    auto* leak = new std::vector<int>(100);
    const auto counted = allocation_counter::disarm();
    delete leak;
    EXPECT_GE(counted, 1u);
}

TEST_F(RealtimeAllocation, NoBlockAllocatesAcrossRoomsPublishesAndActions)
{
    struct Step
    {
        int room, algorithm, routing, behavior;
        const char* action;
    };
    const Step steps[] = {
        {0, 0, 0, 0, ""},          {1, 1, 1, 1, "throw"}, {2, 2, 2, 2, "panic"},
        {3, 3, 3, 3, "cut"},       {3, 0, 0, 0, "spill"}, {3, 1, 1, 3, "hold"},
        {1, 3, 3, 2, "sidechain"}, {0, 2, 0, 1, "panic"},
    };
    // Steps cycle through these three lengths, so the impulse changes before every step.
    const int impulseLengths[] = {100, 5000, 140000}; // head only, head and tail
    int stepIndex = 0;
    for (const auto& step : steps)
    {
        auto plan = processor->plan;
        plan.room = step.room;
        plan.algorithm = step.algorithm;
        plan.routing = step.routing;
        plan.seed = plan.seed + 1;
        publish(plan);
        exchangeImpulse(impulseLengths[stepIndex++ % 3]);
        setPlain(*processor, "behavior", static_cast<float>(step.behavior));
        const juce::String action(step.action);
        // "cut" and "spill" both turn internal bypass on; only "cut" also sets bypass_tail.
        setPlain(*processor, "internal_bypass", action == "cut" || action == "spill" ? 1.0f : 0.0f);
        setPlain(*processor, "bypass_tail", action == "cut" ? 1.0f : 0.0f);
        setPlain(*processor, "hold", action == "hold" ? 1.0f : 0.0f);
        setPlain(*processor, "duck_source", action == "sidechain" ? 1.0f : 0.0f);
        setPlain(*processor, "duck_amount", 0.5f);
        // The trigger counters are bumped directly, as fireTrigger does for the trigger rows.
        if (action == "throw")
            processor->throwTriggerCount.fetch_add(1);
        if (action == "panic")
            processor->panicTriggerCount.fetch_add(1);

        // Sizes cover a full block, a single sample, both sides of 64 and an empty block.
        for (const int samples : {512, 1, 63, 64, 65, 0, 300})
            EXPECT_EQ(countedBlock(samples), 0u)
                << "room " << step.room << ", " << step.action << ", " << samples << " samples";
        buffer.makeCopyOf(input, true);
        allocation_counter::arm();
        // The bypass path is checked on the whole 512-sample buffer after each step.
        processor->processBlockBypassed(buffer, midi);
        EXPECT_EQ(allocation_counter::disarm(), 0u) << "host bypass, room " << step.room;
    }
}

} // namespace
