/*
 * Tests that importImpulseFile refuses unsuitable files without side effects and accepts good ones
 * as a single undoable change. The fixture gives each test a fresh temporary folder and a prepared
 * processor that already holds an impulse named "Earlier.wav" while the Studio Room is selected.
 * For a refused file, a SoundMark is taken before the import and compared afterwards: sound bytes,
 * undo depth, plan revision and published impulse pointer. For an accepted file, the test checks
 * the room, name, bytes, hash and published pointer. It also checks that undo restores the earlier
 * state and that long names are cut to 120 characters.
 */
#include "SoundStateSupport.h"
#include "WavBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// 2 × 1024 × 1024 bytes. fullSizeWav lands exactly on this size, and the "2,097,153 bytes" case
// goes one byte past it.
constexpr std::size_t twoMiB = 2097152;

// Decaying noise in -1..1, `channels` interleaved.
std::vector<double> decayingNoise(std::size_t frames, std::uint32_t channels)
{
    // Samples are interleaved, so i / channels is the frame index and every channel in a frame
    // shares one envelope value. For example, with 2 channels, i = 5 falls in frame 2.
    std::vector<double> samples(frames * channels);
    // The fixed seed makes the noise, and therefore the file bytes and their hash, identical on
    // every run.
    juce::Random random(11);
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        // The envelope exp(-6 · frame / frames) starts at 1 and falls to about e^-6 ≈ 0.0025 by
        // the last frame.
        const double decay =
            std::exp(-6.0 * static_cast<double>(i / channels) / static_cast<double>(frames));
        // The 0.9 factor keeps every magnitude below 0.9, inside the 16-bit PCM range.
        samples[i] = 0.9 * decay * (2.0 * random.nextDouble() - 1.0);
    }
    return samples;
}

wavtest::Bytes pcm16(std::uint32_t rate, std::uint32_t channels, std::size_t frames)
{
    return wavtest::wav({.channels = channels, .rate = rate, .bits = 16},
                        wavtest::pcm(decayingNoise(frames, channels), 16));
}

// 192 kHz stereo 16-bit filling exactly 2 MiB: 44 header bytes and 524277 frames.
wavtest::Bytes fullSizeWav()
{
    // Two 16-bit channels take 4 bytes per frame, so (2097152 − 44) / 4 = 524277 frames, and
    // 524277 × 4 + 44 = 2097152 exactly.
    const auto bytes = pcm16(192000, 2, (twoMiB - 44) / 4);
    EXPECT_EQ(bytes.size(), twoMiB);
    return bytes;
}

// Mono float, 480 frames at 48 kHz. The 0.5 at frame 0 makes the file nonzero, so it differs from
// a plain valid file only in the value placed at frame 10.
wavtest::Bytes floatWith(float sample)
{
    std::vector<float> samples(480, 0.0f);
    samples[0] = 0.5f;
    samples[10] = sample;
    return wavtest::monoFloat(48000, samples);
}

// memcpy copies each double's bit pattern into a 64-bit word for put64. Format tag 3 with 64 bits
// per sample declares 64-bit IEEE float data.
wavtest::Bytes float64Wav()
{
    wavtest::Bytes data;
    for (int i = 0; i < 480; ++i)
    {
        const double value = i == 0 ? 0.5 : 0.0;
        std::uint64_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        wavtest::put64(data, word);
    }
    return wavtest::wav({.tag = 3, .channels = 1, .rate = 48000, .bits = 64}, data);
}

wavtest::Bytes rifx()
{
    const auto data = wavtest::pcm(decayingNoise(480, 1), 16);
    // Same fmt and data chunks as an ordinary file, but with "RIFX", the big-endian container id,
    // in place of "RIFF".
    return wavtest::riff({{"fmt ", wavtest::fmtBody({})}, {"data", data}}, {}, "RIFX");
}

wavtest::Bytes text()
{
    // Plain text behind a .wav name, with no RIFF header at all.
    const std::string words = "These are notes, not a recording.\n";
    return {words.begin(), words.end()};
}

juce::MemoryBlock block(const wavtest::Bytes& bytes)
{
    return {bytes.data(), bytes.size()};
}

// What must stay as it was when an import is refused.
struct SoundMark
{
    juce::MemoryBlock sound;
    std::size_t undoSteps = 0;
    std::uint64_t revision = 0;
    // Compared by address, so an import that published even an identical new impulse object would
    // fail expectSame.
    const morvik::WetImpulse* published = nullptr;

    // Reads the atomics and undo stack without soundLock, so call it only while no import is in
    // flight.
    static SoundMark of(MorVikAudioProcessor& processor)
    {
        SoundMark mark;
        mark.sound = processor.captureSound();
        mark.undoSteps = processor.undoStack.size();
        mark.revision = processor.planRevision.load();
        mark.published = processor.publishedImpulse.load();
        return mark;
    }

    void expectSame(MorVikAudioProcessor& processor) const
    {
        // captureSound is compared byte for byte, so any change to the stored sound fails, not
        // just a change of room.
        EXPECT_TRUE(processor.captureSound() == sound) << "the sound changed";
        EXPECT_EQ(processor.undoStack.size(), undoSteps);
        EXPECT_EQ(processor.planRevision.load(), revision);
        EXPECT_EQ(processor.publishedImpulse.load(), published);
    }
};

class ImpulseImport : public ::testing::Test
{
public:
    juce::File write(const juce::String& name, const wavtest::Bytes& bytes)
    {
        // A failed write is reported, but the file is still returned and the case runs on.
        auto file = folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
        return file;
    }

    juce::File folder;
    std::unique_ptr<MorVikAudioProcessor> processor;

protected:
    void SetUp() override
    {
        // getNonexistentChildFile picks an unused name, so files left from an earlier run cannot
        // collide with this test's files.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("morvik-import", "");
        ASSERT_TRUE(folder.createDirectory());
        processor = preparedProcessor();
        // An earlier impulse under the Studio Room: a refusal must keep both.
        importImpulse(*processor, impulseWav(), "Earlier.wav");
        // Only the room changes here, so the stored impulse stays "Earlier.wav" while another room
        // is active. The refusal test checks both.
        auto plan = processor->plan;
        plan.room = morvik::roomStudio;
        processor->setPlan(plan, false);
    }

    // deleteRecursively removes every file, subfolder and FIFO a case created.
    void TearDown() override { folder.deleteRecursively(); }
};

struct ImportCase
{
    const char* name;
    // Called once per case with the fixture, so the file is created inside that test's own folder.
    std::function<juce::File(ImpulseImport&)> make;
};

std::function<juce::File(ImpulseImport&)> writing(const char* name, wavtest::Bytes bytes)
{
    // bytes is captured by value, so the lambda owns its copy. name is a string literal and stays
    // valid.
    return [name, bytes](ImpulseImport& test) { return test.write(name, bytes); };
}

} // namespace

TEST_F(ImpulseImport, EveryUnsuitableFileLeavesTheSoundAndHistoryAlone)
{
    auto plusOne = fullSizeWav();
    // One byte over 2 MiB: the smallest size past the full-size file the acceptance test takes.
    plusOne.push_back(0);
    auto elevenBytes = pcm16(48000, 1, 480);
    // Cut to 11 bytes, shorter than even the 44-byte header.
    elevenBytes.resize(11);

    // Several cases sit one step past a value the acceptance test accepts: 2,097,153 bytes against
    // 2,097,152, 192,001 Hz against 192,000, 144,001 frames against 144,000 (3 s at 48 kHz), and a
    // 16.5 peak against 16.0.
    const std::vector<ImportCase> cases = {
        {"0 bytes", writing("empty.wav", {})},
        {"11 bytes", writing("short.wav", elevenBytes)},
        {"2,097,153 bytes", writing("big.wav", plusOne)},
        {"RIFX", writing("rifx.wav", rifx())},
        {"3 channels", writing("three.wav", pcm16(48000, 3, 480))},
        {"7,999 Hz", writing("low.wav", pcm16(7999, 1, 480))},
        {"192,001 Hz", writing("high.wav", pcm16(192001, 1, 480))},
        {"3 s + 1 frame", writing("long.wav", pcm16(48000, 1, 144001))},
        {"all zero", writing("zero.wav", wavtest::wav({}, wavtest::Bytes(960, 0)))},
        {"NaN", writing("nan.wav", floatWith(std::numeric_limits<float>::quiet_NaN()))},
        {"16.5", writing("loud.wav", floatWith(16.5f))},
        {"64-bit float", writing("double.wav", float64Wav())},
        {"text", writing("notes.wav", text())},
        {"folder",
         [](ImpulseImport& test)
         {
             // A directory whose name looks like a WAV file.
             auto inside = test.folder.getChildFile("x.wav");
             EXPECT_TRUE(inside.createDirectory());
             return inside;
         }},
        {"missing", [](ImpulseImport& test) { return test.folder.getChildFile("gone.wav"); }},
        {"no path", [](ImpulseImport&) { return juce::File(); }},
    };
    // Cases share one processor. This works only because a refusal changes nothing, so each case
    // starts from the fixture's state.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = c.make(*this);
        // The mark is taken after make runs, so creating the file cannot disturb the snapshot.
        const auto mark = SoundMark::of(*processor);
        EXPECT_FALSE(processor->importImpulseFile(file));
        mark.expectSame(*processor);
        // The name and plan are read under soundLock, the lock the processor uses for its sound
        // state.
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        EXPECT_EQ(processor->impulseName, "Earlier.wav");
        EXPECT_EQ(processor->plan.room, morvik::roomStudio);
    }
}

// A FIFO would block an ordinary open until a writer came; the import must refuse it
// at once. The watchdog opens the write end to free a stuck reader, so a fault fails
// the test instead of hanging it.
TEST_F(ImpulseImport, AFifoNamedLikeAWavFileIsRefusedWithoutBlocking)
{
    const auto fifo = folder.getChildFile("x.wav");
    // Mode 0600 gives only the owner read and write access.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto mark = SoundMark::of(*processor);
    auto result =
        std::async(std::launch::async, [&] { return processor->importImpulseFile(fifo); });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    {
        // With O_NONBLOCK, opening the write end returns at once, failing if no reader has the
        // FIFO open, so the watchdog itself cannot hang. If a reader is stuck, this open lets it
        // proceed.
        const int writer = ::open(fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        // Waits for the task so the lambda's references to processor and fifo are not used after
        // the test ends.
        result.wait();
        FAIL() << "the import blocked on a FIFO";
    }
    EXPECT_FALSE(result.get());
    mark.expectSame(*processor);
}

TEST_F(ImpulseImport, AcceptedFilesBecomeTheImpulseRoomInOneUndoStep)
{
    std::vector<float> loudest(480, 0.0f);
    // 16.0 is the loudest peak accepted here. The refusal test rejects 16.5.
    loudest[0] = 16.0f;
    const std::vector<std::pair<const char*, wavtest::Bytes>> cases = {
        {"Full size 192k.wav", fullSizeWav()},
        {"Three seconds.wav", pcm16(48000, 1, 144000)},
        {"Loudest float.wav", wavtest::monoFloat(48000, loudest)},
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        const auto file = write(name, bytes);
        const auto undoSteps = processor->undoStack.size();
        const auto revision = processor->planRevision.load();
        // ASSERT stops the case if the import fails, so the later checks never read stale state.
        ASSERT_TRUE(processor->importImpulseFile(file));
        EXPECT_EQ(processor->undoStack.size(), undoSteps + 1);
        // Each accepted import moves planRevision by exactly two while adding only one undo step.
        EXPECT_EQ(processor->planRevision.load(), revision + 2);
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        EXPECT_EQ(processor->plan.room, morvik::roomImpulse);
        EXPECT_EQ(processor->impulseName, name);
        EXPECT_TRUE(processor->impulseData == block(bytes));
        EXPECT_EQ(processor->impulseHash, morvik::impulseBytesHash(bytes.data(), bytes.size()));
        EXPECT_NE(processor->publishedImpulse.load(), nullptr);
        // The published pointer must be the very object held by impulse, not a separate copy.
        EXPECT_EQ(processor->publishedImpulse.load(), processor->impulse.get());
    }
    // The last file in the loop is the mono float one, so one channel remains.
    EXPECT_EQ(processor->impulseChannels.load(), 1);
}

TEST_F(ImpulseImport, UndoBringsBackTheEarlierRoomAndImpulse)
{
    const auto before = liveFingerprint(*processor);
    // 4410 frames at 44.1 kHz is 0.1 s of stereo audio.
    const auto bytes = pcm16(44100, 2, 4410);
    ASSERT_TRUE(processor->importImpulseFile(write("Plate.wav", bytes)));
    EXPECT_EQ(processor->impulseChannels.load(), 2);
    // false steps back one history entry. The live fingerprint must then equal the one taken
    // before the import.
    processor->navigateHistory(false);
    EXPECT_EQ(liveFingerprint(*processor), before);
    const std::lock_guard<std::mutex> lock(processor->soundLock);
    EXPECT_EQ(processor->plan.room, morvik::roomStudio);
    EXPECT_EQ(processor->impulseName, "Earlier.wav");
}

TEST_F(ImpulseImport, TheStoredNameIsTheFirst120CharactersOfTheFileName)
{
    // 146 characters plus ".wav" makes 150. The stored name keeps the first 120, all of them 'r',
    // so the extension is dropped.
    const auto longName = juce::String::repeatedString("r", 146) + ".wav";
    ASSERT_TRUE(processor->importImpulseFile(write(longName, pcm16(48000, 1, 480))));
    const std::lock_guard<std::mutex> lock(processor->soundLock);
    EXPECT_EQ(processor->impulseName, longName.substring(0, 120));
    // Also checks the length, so the test fails if the stored name were shorter than 120.
    EXPECT_EQ(processor->impulseName.length(), 120);
}
