/*
 * Checks how the message side hands the stage plan and the room impulse to the audio thread. A
 * plan is published as atomic words inside a planRevision bracket, and while the counter is odd a
 * block keeps its previous audioPlan and parameterSnapshot. An impulse is published as a pointer,
 * and one that the audio thread has marked in impulseInUse is moved to retiredImpulses. It is
 * freed only by a later reclaimRetiredUnlocked after the mark is cleared. The threaded tests run
 * both paths while blocks play, to show no block sees a mixed plan or a freed impulse.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

// This mirrors a message-side publish: it takes soundLock, reclaims retired impulses first, then
// wraps the write in one counter bracket, so the revision rises by 2 per publish.
void publishLocked(MorVikAudioProcessor& processor, const morvik::Plan& plan)
{
    const std::lock_guard<std::mutex> lock(processor.soundLock);
    processor.reclaimRetiredUnlocked();
    processor.planRevision.fetch_add(1);
    processor.publishPlanUnlocked(plan);
    processor.planRevision.fetch_add(1);
}

TEST(PlanHandOver, ConstructionPublishesTheStudioRoomPlan)
{
    MorVikAudioProcessor processor;
    auto expected = morvik::processorDefaultPlan();
    // The constructor's plan is the default plan with the studio room, passed through
    // sanitisePlan, and it is set up without a publish bracket, so planRevision is still 0.
    expected.room = morvik::roomStudio;
    expected = morvik::sanitisePlan(expected);
    EXPECT_EQ(processor.plan, expected);
    EXPECT_EQ(processor.audioPlan, expected);
    EXPECT_EQ(processor.planRevision.load(), 0u);
    // Decoding publishedPlan word by word shows the published words carry the same plan as the
    // message-side and audio-side copies.
    morvik::PlanWords words;
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = processor.publishedPlan[i].load();
    EXPECT_EQ(morvik::planFromWords(words), expected);
}

TEST(PlanHandOver, BlockTakesThePublishedPlanAndParameters)
{
    auto processor = preparedProcessor();
    auto plan = processor->plan;
    plan.algorithm = morvik::algorithmDiffuse;
    // The plan is published twice, so planRevision climbs from 0 to 4.
    plan.stages[2].levelDb = -40.0f; // out of range: the published copy is sanitised
    publishLocked(*processor, plan);
    publishLocked(*processor, plan);
    EXPECT_EQ(processor->planRevision.load(), 4u);
    setPlain(*processor, "mix", 0.75f);

    auto buffer = noiseBuffer(2, 64);
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    // The block takes the sanitised plan, and it equals the message-side plan, so the stored plan
    // is the sanitised copy too.
    EXPECT_EQ(processor->audioPlan, morvik::sanitisePlan(plan));
    EXPECT_EQ(processor->audioPlan, processor->plan);
    EXPECT_FLOAT_EQ(processor->parameterSnapshot[morvik::paramMix], 0.75f);
}

TEST(PlanHandOver, BlockDuringAPublishKeepsThePreviousCopy)
{
    auto processor = preparedProcessor();
    const auto before = processor->audioPlan;
    auto plan = processor->plan;
    plan.room = morvik::roomConcertHall;
    // A single increment leaves the counter odd, which is what a block sees when it runs in the
    // middle of a publish.
    processor->planRevision.fetch_add(1); // a writer is in the middle of a publish
    processor->publishPlanUnlocked(plan);
    setPlain(*processor, "mix", 0.9f);

    auto buffer = noiseBuffer(2, 64);
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    EXPECT_EQ(processor->audioPlan, before);
    // The parameters are held back as well: the snapshot keeps the previous mix of 0.25 although
    // 0.9 was set.
    EXPECT_FLOAT_EQ(processor->parameterSnapshot[morvik::paramMix], 0.25f);

    // The closing increment makes the counter even again, and the next block takes both the
    // concert-hall plan and the 0.9 mix.
    processor->planRevision.fetch_add(1);
    processor->processBlock(buffer, midi);
    EXPECT_EQ(processor->audioPlan.room, morvik::roomConcertHall);
    EXPECT_FLOAT_EQ(processor->parameterSnapshot[morvik::paramMix], 0.9f);
}

TEST(PlanHandOver, NonFiniteOrOutOfRangeParametersAreCleaned)
{
    auto processor = preparedProcessor();
    // These values are written straight into the raw parameter storage, around the host range, so
    // the block is fed a NaN and an over-range value.
    processor->parameterValues[morvik::paramFeedback]->store(std::nanf(""));
    processor->parameterValues[morvik::paramOutputTrimDb]->store(40.0f);
    auto buffer = noiseBuffer(2, 64);
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    // In the snapshot, the NaN feedback becomes 0.35 and the 40 dB trim is clamped to 12 dB.
    EXPECT_FLOAT_EQ(processor->parameterSnapshot[morvik::paramFeedback], 0.35f);
    EXPECT_FLOAT_EQ(processor->parameterSnapshot[morvik::paramOutputTrimDb], 12.0f);
}

// The writer stores precomputed words in a tight loop, the way publishPlanUnlocked
// stores them inside the counter bracket, so that blocks often overlap a store.
TEST(PlanHandOver, ConcurrentPublishesNeverMixTwoPlans)
{
    auto processor = preparedProcessor();
    const auto first = processor->plan;
    auto second = first;
    // Every stage, the count and the room all differ from the first plan, so a block that read
    // part of one plan and part of the other would match neither.
    for (auto& stage : second.stages)
    {
        stage.action = morvik::actionDarken;
        stage.levelDb = -6.0f;
        stage.pan = 0.5f;
        stage.mute = true;
    }
    second.count = 3;
    second.room = morvik::roomConcertHall;
    second = morvik::sanitisePlan(second);
    ASSERT_NE(first, second);
    // Both plans are encoded once up front, so the writer loop does nothing but store words.
    const morvik::PlanWords words[] = {morvik::planToWords(first), morvik::planToWords(second)};

    std::atomic<bool> running{true};
    std::atomic<int> mixed{0};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            // One-sample blocks keep each processBlock short, so blocks start often and overlap
            // the stores.
            juce::AudioBuffer<float> buffer(2, 1);
            juce::MidiBuffer midi;
            while (running.load())
            {
                buffer.clear();
                processor->processBlock(buffer, midi);
                if (processor->audioPlan != first && processor->audioPlan != second)
                    mixed.fetch_add(1);
                blocks.fetch_add(1);
            }
        });
    // The writer alternates the two plans until the audio thread has finished 20000 blocks.
    for (int i = 0; blocks.load() < 20000; ++i)
    {
        processor->planRevision.fetch_add(1);
        // The fence keeps the relaxed word stores from becoming visible ahead of the increment
        // that makes the counter odd.
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t w = 0; w < words[0].size(); ++w)
            processor->publishedPlan[w].store(words[i % 2][w], std::memory_order_relaxed);
        processor->planRevision.fetch_add(1);
    }
    running.store(false);
    audio.join();
    EXPECT_EQ(mixed.load(), 0);
}

TEST(ImpulseHandOver, PublishingSetsLengthChannelsAndRate)
{
    MorVikAudioProcessor processor;
    const std::lock_guard<std::mutex> lock(processor.soundLock);
    processor.publishImpulseUnlocked(unitImpulse(4800, 1), 96000.0);
    EXPECT_FLOAT_EQ(processor.impulseLengthMs.load(), 100.0f);
    EXPECT_EQ(processor.impulseChannels.load(), 1);
    EXPECT_EQ(processor.impulseSampleRate, 96000.0);
    EXPECT_EQ(processor.publishedImpulse.load(), processor.impulse.get());
    // The first publish retires nothing, because no block has marked the earlier empty impulse as
    // in use.
    EXPECT_TRUE(processor.retiredImpulses.empty());

    // Publishing null sets the length, channels and rate back to zero and leaves publishedImpulse
    // null.
    processor.publishImpulseUnlocked(nullptr, 48000.0);
    EXPECT_EQ(processor.impulseLengthMs.load(), 0.0f);
    EXPECT_EQ(processor.impulseChannels.load(), 0);
    EXPECT_EQ(processor.impulseSampleRate, 0.0);
    EXPECT_EQ(processor.publishedImpulse.load(), nullptr);
    EXPECT_TRUE(processor.retiredImpulses.empty());
}

TEST(ImpulseHandOver, ImpulseInTheHazardSlotWaitsForTheNextReclaim)
{
    MorVikAudioProcessor processor;
    const std::lock_guard<std::mutex> lock(processor.soundLock);
    processor.publishImpulseUnlocked(unitImpulse(), 48000.0);
    morvik::WetImpulse* old = processor.impulse.get();
    // Storing the current impulse in impulseInUse marks it as held by a running block, so the next
    // publish must retire it instead of freeing it.
    processor.impulseInUse.store(old); // the audio thread is running a block with it

    processor.publishImpulseUnlocked(unitImpulse(), 48000.0);
    ASSERT_EQ(processor.retiredImpulses.size(), 1u);
    EXPECT_EQ(processor.retiredImpulses[0].get(), old);
    // The second impulse was never marked, so replacing it frees it at once, and retiredImpulses
    // still holds only the first.
    processor.publishImpulseUnlocked(unitImpulse(), 48000.0); // the second one goes at once
    ASSERT_EQ(processor.retiredImpulses.size(), 1u);
    EXPECT_EQ(processor.retiredImpulses[0].get(), old);

    processor.impulseInUse.store(nullptr); // the block ended
    // With the mark cleared, reclaiming frees the retired impulse.
    processor.reclaimRetiredUnlocked();
    EXPECT_TRUE(processor.retiredImpulses.empty());
}

// A convolver that notices use after destruction.
class WatchedImpulse : public RoomImpulse
{
public:
    // misuse counts each tickBlock made on an object whose destructor has run, and uses counts
    // every call.
    WatchedImpulse(std::atomic<int>& misuse, std::atomic<int>& uses)
        : RoomImpulse(unitSample, unitSample, 1, 1, 2, 48000.0), misuse(misuse), uses(uses)
    {
    }
    // The destructor clears alive, so a tickBlock on a destroyed object finds a value other than
    // aliveMark.
    ~WatchedImpulse() override { alive.store(0); }

    void tickBlock(const float* inL, const float* inR, float* outL, float* outR, int n) override
    {
        if (alive.load() != aliveMark)
            misuse.fetch_add(1);
        uses.fetch_add(1);
        RoomImpulse::tickBlock(inL, inR, outL, outR, n);
    }

private:
    static constexpr int aliveMark = 0x5eed;
    static constexpr float unitSample[1] = {1.0f};
    std::atomic<int> alive{aliveMark};
    std::atomic<int>& misuse;
    std::atomic<int>& uses;
};

TEST(ImpulseHandOver, ExchangesDuringPlaybackNeverFreeTheImpulseInUse)
{
    auto processor = preparedProcessor();
    auto plan = processor->plan;
    // The impulse room and full space make blocks run the published impulse, which is why uses
    // must be above zero.
    plan.room = morvik::roomImpulse;
    publishLocked(*processor, plan);
    setPlain(*processor, "space", 1.0f);

    std::atomic<int> misuse{0};
    std::atomic<int> uses{0};
    std::atomic<bool> running{true};
    std::thread audio(
        [&]
        {
            auto buffer = noiseBuffer(2, 64);
            juce::MidiBuffer midi;
            while (running.load())
                processor->processBlock(buffer, midi);
        });
    // Each of the 3000 publishes replaces the impulse a block may be running, and an impulse freed
    // mid-block would show up in misuse.
    for (int i = 0; i < 3000; ++i)
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        processor->publishImpulseUnlocked(std::make_unique<WatchedImpulse>(misuse, uses), 48000.0);
    }
    running.store(false);
    audio.join();
    EXPECT_EQ(misuse.load(), 0);
    EXPECT_GT(uses.load(), 0);
    // Once the audio thread has stopped no impulse is marked, so one more reclaim empties
    // retiredImpulses.
    EXPECT_EQ(processor->impulseInUse.load(), nullptr);
    const std::lock_guard<std::mutex> lock(processor->soundLock);
    processor->reclaimRetiredUnlocked();
    EXPECT_TRUE(processor->retiredImpulses.empty());
}

} // namespace
