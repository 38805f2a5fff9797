#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

// One thread plays audio without pause while others do at the same time what
// hosts and editors do: automate parameters, publish plans, exchange and remove
// impulses, press triggers, save and load the state, and (while the host has
// stopped the audio, as hosts must) prepare and reset. Run under
// ThreadSanitizer by scripts/tsan.sh.
namespace
{

using Clock = std::chrono::steady_clock;

constexpr int maxTrackedImpulses = 4096;
constexpr int unborn = 0;
constexpr int alive = 1;
constexpr int destroyed = 2;

// The life of every impulse the test creates, kept outside the impulses so
// that a call on a destroyed one is seen without reading freed memory.
std::array<std::atomic<int>, maxTrackedImpulses> impulseLife{};
std::atomic<std::int64_t> callsOnFreedImpulses{0};
std::atomic<std::int64_t> callsOnLiveImpulses{0};

// An impulse room that notes every call the engine makes on it.
class TrackedImpulse : public RoomImpulse
{
public:
    TrackedImpulse(int idToUse, const std::vector<float>& samples)
        : RoomImpulse(samples.data(), samples.data(), static_cast<int>(samples.size()), 1, 2,
                      48000.0),
          id(idToUse)
    {
        impulseLife[static_cast<std::size_t>(id)].store(alive);
    }
    ~TrackedImpulse() override { impulseLife[static_cast<std::size_t>(id)].store(destroyed); }

    std::pair<float, float> tick(float left, float right) override
    {
        noteCall();
        auto out = RoomImpulse::tick(left, right);
        noteCall();
        return out;
    }
    void tickBlock(const float* inL, const float* inR, float* outL, float* outR, int n) override
    {
        noteCall();
        RoomImpulse::tickBlock(inL, inR, outL, outR, n);
        noteCall();
    }
    void clear() override
    {
        noteCall();
        RoomImpulse::clear();
    }

private:
    void noteCall()
    {
        if (impulseLife[static_cast<std::size_t>(id)].load() == alive)
            callsOnLiveImpulses.fetch_add(1, std::memory_order_relaxed);
        else
            callsOnFreedImpulses.fetch_add(1, std::memory_order_relaxed);
    }

    const int id;
};

// Distinct sanitised plans; each block's plan must be one of them or the start plan.
std::vector<morvik::Plan> planSet(const morvik::Plan& start)
{
    std::vector<morvik::Plan> plans{start};
    std::mt19937 random(3);
    for (std::uint32_t i = 0; i < 24; ++i)
    {
        morvik::Plan plan = morvik::processorDefaultPlan();
        plan.seed = 1000 + i;
        plan.count = 1 + static_cast<int>(random() % morvik::maxStages);
        plan.algorithm = static_cast<int>(random() % 4);
        plan.routing = static_cast<int>(random() % 4);
        plan.room = i % 3 == 0 ? static_cast<int>(random() % 4) : morvik::roomImpulse;
        for (auto& stage : plan.stages)
        {
            stage.action = static_cast<int>(random() % 8);
            stage.levelDb = -static_cast<float>(random() % 24);
            stage.pan = static_cast<float>(static_cast<int>(random() % 21) - 10) / 10.0f;
        }
        plans.push_back(morvik::sanitisePlan(plan));
    }
    return plans;
}

bool isOneOf(const morvik::Plan& plan, const std::vector<morvik::Plan>& plans)
{
    for (const auto& candidate : plans)
        if (candidate == plan)
            return true;
    return false;
}

// The host's side of stopping the audio: it asks, waits for the audio thread
// to park between blocks, works, and lets it go on.
struct AudioPause
{
    std::atomic<bool> requested{false};
    std::atomic<bool> parked{false};

    template <typename Work> void whileParked(Work&& work, const std::atomic<bool>& stop)
    {
        requested.store(true);
        while (!parked.load() && !stop.load())
            std::this_thread::yield();
        if (parked.load())
            work();
        requested.store(false);
    }

    void parkIfAsked()
    {
        if (!requested.load())
            return;
        parked.store(true);
        while (requested.load())
            std::this_thread::yield();
        parked.store(false);
    }
};

class ConcurrencyStress : public ::testing::Test
{
protected:
    std::unique_ptr<MorVikAudioProcessor> processor = preparedProcessor();
    std::vector<morvik::Plan> plans = planSet(processor->plan);
    std::atomic<bool> stop{false};
    AudioPause pause;
    std::atomic<std::int64_t> blocks{0};
    std::atomic<std::int64_t> tornPlans{0};
    std::atomic<std::int64_t> badSamples{0};
    std::atomic<std::int64_t> publishes{0};
    std::atomic<std::int64_t> exchanges{0};
    std::atomic<std::int64_t> hostStops{0};
    std::atomic<int> nextImpulseId{0};

    void playAudio()
    {
        auto input = noiseBuffer(2, 256, 5);
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        while (!stop.load())
        {
            pause.parkIfAsked();
            buffer.makeCopyOf(input, true);
            processor->processBlock(buffer, midi);
            if (!isOneOf(processor->audioPlan, plans))
                tornPlans.fetch_add(1);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (!(std::abs(buffer.getSample(channel, i)) <= 64.0f))
                        badSamples.fetch_add(1);
            blocks.fetch_add(1);
        }
    }

    void automateParameters()
    {
        std::mt19937 random(11);
        while (!stop.load())
        {
            const int index = static_cast<int>(random() % morvik::parameterCount);
            auto* parameter = processor->getParameters()[index];
            parameter->setValueNotifyingHost(
                std::uniform_real_distribution<float>(0.0f, 1.0f)(random));
        }
    }

    void publishPlans()
    {
        std::mt19937 random(13);
        while (!stop.load())
        {
            const auto& plan = plans[1 + random() % (plans.size() - 1)];
            {
                const std::lock_guard<std::mutex> lock(processor->soundLock);
                processor->reclaimRetiredUnlocked();
                processor->planRevision.fetch_add(1);
                processor->publishPlanUnlocked(plan);
                processor->planRevision.fetch_add(1);
                processor->updateTailEstimateUnlocked();
            }
            publishes.fetch_add(1);
        }
    }

    void exchangeImpulses()
    {
        const std::vector<float> shortImpulse(100, 0.01f);
        const std::vector<float> longImpulse(5000, 0.001f); // with a tail convolver
        while (!stop.load() && nextImpulseId.load() < maxTrackedImpulses)
        {
            const int id = nextImpulseId.fetch_add(1);
            std::unique_ptr<RoomImpulse> next;
            if (id % 5 != 4) // every fifth exchange removes the impulse
                next =
                    std::make_unique<TrackedImpulse>(id, id % 2 == 0 ? shortImpulse : longImpulse);
            const std::lock_guard<std::mutex> lock(processor->soundLock);
            processor->publishImpulseUnlocked(std::move(next), 48000.0);
            exchanges.fetch_add(1);
        }
    }

    void pressTriggers()
    {
        while (!stop.load())
        {
            processor->throwTriggerCount.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            processor->panicTriggerCount.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(700));
        }
    }

    void saveAndLoadState()
    {
        while (!stop.load())
        {
            juce::MemoryBlock state;
            processor->getStateInformation(state);
            processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        }
    }

    // Prepare and reset come only while the audio is stopped, as a host calls them.
    void stopAndRestart()
    {
        bool prepareNext = true;
        while (!stop.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pause.whileParked(
                [&]
                {
                    if (prepareNext)
                        processor->prepareToPlay(48000.0, 256);
                    else
                        processor->reset();
                    hostStops.fetch_add(1);
                },
                stop);
            prepareNext = !prepareNext;
        }
    }
};

TEST_F(ConcurrencyStress, AudioKeepsItsInvariantsWhileEveryoneElseWorks)
{
    std::vector<std::thread> threads;
    threads.emplace_back([this] { playAudio(); });
    threads.emplace_back([this] { automateParameters(); });
    threads.emplace_back([this] { publishPlans(); });
    threads.emplace_back([this] { exchangeImpulses(); });
    threads.emplace_back([this] { pressTriggers(); });
    threads.emplace_back([this] { saveAndLoadState(); });
    threads.emplace_back([this] { stopAndRestart(); });

    // Long enough for many host stops; the counts below make sure each part ran.
    const auto until = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop.store(true);
    for (auto& thread : threads)
        thread.join();

    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        processor->reclaimRetiredUnlocked();
        EXPECT_TRUE(processor->retiredImpulses.empty()) << "the audio thread has let go of all";
    }
    EXPECT_EQ(tornPlans.load(), 0);
    EXPECT_EQ(badSamples.load(), 0);
    EXPECT_EQ(callsOnFreedImpulses.load(), 0);
    EXPECT_GT(callsOnLiveImpulses.load(), 0);
    EXPECT_GT(blocks.load(), 20);
    EXPECT_GT(publishes.load(), 20);
    EXPECT_GT(exchanges.load(), 20);
    EXPECT_GT(hostStops.load(), 4);
}

} // namespace
