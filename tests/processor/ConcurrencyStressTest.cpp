#include "ProcessorTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

// One thread plays audio without pause while others do at the same time what
// hosts and editors do: automate parameters; on the message thread set plans and
// stages, press triggers, undo, redo, switch A/B, reset the sound, save and load
// songs; import and remove impulses; autosave; and (while the host has stopped
// the audio, as hosts must) prepare and reset. Run under ThreadSanitizer by
// scripts/tsan.sh.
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

// Every plan the test publishes is built from a kind k and, per stage, a variant v
// that the stage's length shows. A block that mixed two publishes would hold a
// stage or header of one kind beside those of another, or a stage cut in half.
constexpr int planKinds = 24;
constexpr std::uint32_t firstSeed = 1000;

morvik::Stage stageFor(int kind, int index, int variant)
{
    const int n = kind * 7 + index * 3 + variant;
    morvik::Stage stage;
    stage.action = n % 8;
    stage.levelDb = -static_cast<float>(n % 24);
    stage.pan = static_cast<float>(n % 9 - 4) * 0.25f;
    stage.offset = static_cast<float>(n % 5) * 0.25f;
    stage.intensity = static_cast<float>((n + 1) % 5) * 0.25f;
    stage.lengthMs = 20.0f + 10.0f * static_cast<float>(variant);
    stage.mute = n % 7 == 0;
    stage.toneOffset = static_cast<float>(n % 5 - 2) * 0.25f;
    stage.actionBlend = static_cast<float>(n % 3) * 0.5f;
    stage.duckSensitivity = static_cast<float>(n % 5) * 0.5f;
    return stage;
}

morvik::Plan planFor(int kind)
{
    morvik::Plan plan;
    for (int i = 0; i < morvik::maxStages; ++i)
        plan.stages[static_cast<std::size_t>(i)] = stageFor(kind, i, kind % 4);
    plan.seed = firstSeed + static_cast<std::uint32_t>(kind);
    plan.count = 1 + kind % morvik::maxStages;
    plan.algorithm = kind % 4;
    plan.routing = (kind / 4) % 4;
    plan.room = kind % 3 == 0 ? (kind / 3) % 4 : morvik::roomImpulse;
    return plan;
}

bool isWhole(const morvik::Plan& plan)
{
    if (plan.seed < firstSeed || plan.seed >= firstSeed + planKinds)
        return false;
    const int kind = static_cast<int>(plan.seed - firstSeed);
    const auto expected = planFor(kind);
    if (plan.count != expected.count || plan.algorithm != expected.algorithm ||
        plan.routing != expected.routing || plan.room != expected.room ||
        plan.throwOnly != expected.throwOnly)
        return false;
    for (int i = 0; i < morvik::maxStages; ++i)
    {
        const auto& stage = plan.stages[static_cast<std::size_t>(i)];
        const float variant = (stage.lengthMs - 20.0f) / 10.0f;
        if (variant != std::floor(variant) || variant < 0.0f || variant > 3.0f ||
            stage != stageFor(kind, i, static_cast<int>(variant)))
            return false;
    }
    return true;
}

bool isOneOf(const morvik::Plan& plan, const std::vector<morvik::Plan>& plans)
{
    return std::find(plans.begin(), plans.end(), plan) != plans.end();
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
    // Besides the test's own plans, the start plan and the one "Reset sound" publishes.
    std::vector<morvik::Plan> otherPlans{processor->plan,
                                         morvik::sanitisePlan(morvik::processorDefaultPlan())};
    std::atomic<bool> stop{false};
    AudioPause pause;
    std::atomic<std::int64_t> blocks{0};
    std::atomic<std::int64_t> tornPlans{0};
    std::atomic<std::int64_t> badSamples{0};
    std::atomic<std::int64_t> editorSteps{0};
    std::atomic<std::int64_t> stageEdits{0};
    std::atomic<std::int64_t> songLoads{0};
    std::atomic<std::int64_t> autosaves{0};
    std::atomic<std::size_t> largestHistory{0};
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
            if (!isWhole(processor->audioPlan) && !isOneOf(processor->audioPlan, otherPlans))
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

    // The message thread: the editor's operations and the host loading a song.
    void editSound()
    {
        std::mt19937 random(13);
        std::vector<juce::MemoryBlock> songs;
        while (!stop.load())
        {
            switch (random() % 10)
            {
            case 0:
            case 1:
                processor->setPlan(planFor(static_cast<int>(random() % planKinds)),
                                   random() % 2 == 0);
                break;
            case 2:
                editOneStage(random);
                break;
            case 3:
                processor->fireTrigger(random() % 2 == 0 ? morvik::paramThrowTrigger
                                                         : morvik::paramPanicTrigger);
                break;
            case 4:
                processor->navigateHistory(random() % 3 == 0);
                break;
            case 5:
                processor->selectCompare(static_cast<int>(random() % 2));
                break;
            case 6:
                processor->beginUserEdit();
                setPlain(*processor, "feedback", 0.01f * static_cast<float>(random() % 95));
                processor->endUserEdit();
                break;
            case 7:
                if (random() % 8 == 0)
                    processor->resetSound();
                break;
            default:
                loadSong(random, songs);
                break;
            }
            editorSteps.fetch_add(1);
        }
    }

    void editOneStage(std::mt19937& random)
    {
        morvik::Plan current;
        std::uint64_t revision = 0;
        {
            const std::lock_guard<std::mutex> lock(processor->soundLock);
            current = processor->plan;
            revision = processor->planRevision.load();
        }
        if (!isWhole(current))
            return;
        const int index = static_cast<int>(random() % static_cast<std::uint32_t>(current.count));
        const int kind = static_cast<int>(current.seed - firstSeed);
        if (processor->trySetStage(index, stageFor(kind, index, static_cast<int>(random() % 4)),
                                   revision))
            stageEdits.fetch_add(1);
    }

    // Saves the song now and then and loads one of the saved ones.
    void loadSong(std::mt19937& random, std::vector<juce::MemoryBlock>& songs)
    {
        if (songs.size() < 6 || random() % 2 == 0)
        {
            juce::MemoryBlock song;
            processor->getStateInformation(song);
            songs.push_back(std::move(song));
            return;
        }
        const auto& song = songs[random() % songs.size()];
        processor->setStateInformation(song.getData(), static_cast<int>(song.getSize()));
        songLoads.fetch_add(1);
    }

    // Imports off the message thread: tracked impulses, removals and real WAV files
    // whose bytes the saved songs then carry.
    void exchangeImpulses()
    {
        const std::vector<float> shortImpulse(100, 0.01f);
        const std::vector<float> longImpulse(5000, 0.001f); // with a tail convolver
        const auto wav = impulseFile();
        while (!stop.load() && nextImpulseId.load() < maxTrackedImpulses)
        {
            const int id = nextImpulseId.fetch_add(1);
            std::unique_ptr<RoomImpulse> next;
            juce::MemoryBlock bytes;
            if (id % 5 == 3)
            {
                bytes = wav;
                next = RoomImpulse::decode(bytes, 48000.0);
            }
            else if (id % 5 != 4) // every fifth exchange removes the impulse
            {
                next =
                    std::make_unique<TrackedImpulse>(id, id % 2 == 0 ? shortImpulse : longImpulse);
            }
            const std::lock_guard<std::mutex> lock(processor->soundLock);
            processor->impulseData = bytes;
            processor->publishImpulseUnlocked(std::move(next), 48000.0);
            exchanges.fetch_add(1);
        }
    }

    static juce::MemoryBlock impulseFile()
    {
        juce::MemoryBlock bytes;
        auto* stream = new juce::MemoryOutputStream(bytes, false);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(stream, 48000.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> samples(2, 4800);
        samples.clear();
        samples.setSample(0, 0, 0.5f);
        samples.setSample(1, 3, 0.25f);
        writer->writeFromAudioSampleBuffer(samples, 0, samples.getNumSamples());
        writer.reset();
        return bytes;
    }

    // Hosts save from any thread, for example to autosave.
    void autosave()
    {
        while (!stop.load())
        {
            juce::MemoryBlock song;
            processor->getStateInformation(song);
            autosaves.fetch_add(1);
        }
    }

    void watchHistory()
    {
        while (!stop.load())
        {
            {
                const std::lock_guard<std::mutex> lock(processor->historyLock);
                largestHistory.store(std::max({largestHistory.load(), processor->undoStack.size(),
                                               processor->redoStack.size()}));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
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
    threads.emplace_back([this] { editSound(); });
    threads.emplace_back([this] { exchangeImpulses(); });
    threads.emplace_back([this] { autosave(); });
    threads.emplace_back([this] { watchHistory(); });
    threads.emplace_back([this] { stopAndRestart(); });

    // At least two seconds, then on until every part has done enough work: sanitizer builds
    // and busy machines run the threads far slower. The cap only ends a run that is stuck.
    const auto enoughWork = [this]
    {
        return blocks.load() > 20 && editorSteps.load() > 20 && stageEdits.load() > 0 &&
               songLoads.load() > 0 && exchanges.load() > 20 && autosaves.load() > 0 &&
               hostStops.load() > 4;
    };
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(2) ||
           (!enoughWork() && Clock::now() - start < std::chrono::seconds(240)))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop.store(true);
    for (auto& thread : threads)
        thread.join();

    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        processor->reclaimRetiredUnlocked();
        EXPECT_TRUE(processor->retiredImpulses.empty()) << "the audio thread has let go of all";
    }
    {
        const std::lock_guard<std::mutex> lock(processor->historyLock);
        EXPECT_LE(processor->undoStack.size(), 32u);
        EXPECT_LE(processor->redoStack.size(), 32u);
    }
    EXPECT_LE(largestHistory.load(), 32u);
    EXPECT_EQ(tornPlans.load(), 0);
    EXPECT_EQ(badSamples.load(), 0);
    EXPECT_EQ(callsOnFreedImpulses.load(), 0);
    EXPECT_GT(callsOnLiveImpulses.load(), 0);
    EXPECT_GT(blocks.load(), 20);
    EXPECT_GT(editorSteps.load(), 20);
    EXPECT_GT(stageEdits.load(), 0);
    EXPECT_GT(songLoads.load(), 0);
    EXPECT_GT(exchanges.load(), 20);
    EXPECT_GT(autosaves.load(), 0);
    EXPECT_GT(hostStops.load(), 4);
}

} // namespace
