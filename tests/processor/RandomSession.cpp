/*
 * Drives a processor through a long, seeded session of random changes and block sizes. Before each
 * block, prepareBlock first releases any trigger parameter pressed by the previous block, then
 * makeChanges rolls each event kind against its per-block chance, then it picks a block length and
 * writes input into every channel. The input kind and level are held for a random run of blocks;
 * samples come from an xorshift state separate from the std::mt19937 that chooses events, sizes,
 * plans and impulses. Plan changes go through setPlan, impulse changes through the processor's
 * sound lock, and counts of events and input kinds are kept for the caller to inspect.
 */
#include "RandomSession.h"

#include "WavBuilder.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// How often each change happens before a block (a block is 300 samples on average).
constexpr std::array<double, RandomSession::eventKinds> eventChance{
    0.05,   // parameterMove
    0.004,  // planPublish
    0.003,  // roomSwitch
    0.003,  // engineSwitch
    0.0008, // impulseImport
    0.0004, // impulseRemoval
    0.001,  // panicPress
    0.002,  // throwPress
    0.002,  // holdToggle
    0.002,  // bypassToggle
    0.001,  // hostBypassToggle (a bypassed host turns it back ten times sooner)
    0.0005, // hostReset
    0.0003, // hostPrepare
};

// Draws from [low, high) with the session's generator.
float uniform(std::mt19937& random, float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(random);
}

int below(std::mt19937& random, int count)
{
    // count must be positive; the result lies in [0, count).
    return static_cast<int>(random() % static_cast<std::uint32_t>(count));
}

// Ranges a little past what the editor allows: publishing must clamp them.
morvik::Stage randomStage(std::mt19937& random)
{
    morvik::Stage stage;
    // Eight action values, 0 to 7, are drawn.
    stage.action = below(random, 8);
    stage.levelDb = uniform(random, -60.0f, 12.0f);
    stage.pan = uniform(random, -1.2f, 1.2f);
    stage.offset = uniform(random, -1.2f, 1.2f);
    stage.intensity = uniform(random, 0.0f, 1.2f);
    stage.lengthMs = uniform(random, 1.0f, 1000.0f);
    // About one stage in six is muted and one in eight has its output muted.
    stage.mute = below(random, 6) == 0;
    stage.toneOffset = uniform(random, -1.2f, 1.2f);
    stage.actionBlend = uniform(random, 0.0f, 1.0f);
    stage.duckSensitivity = uniform(random, 0.0f, 2.0f);
    stage.legacyEchoStrength = below(random, 2) == 0;
    stage.outputMuted = below(random, 8) == 0;
    // One stage in twenty gets a NaN level, which publishing must also cope with.
    if (below(random, 20) == 0)
        stage.levelDb = std::numeric_limits<float>::quiet_NaN();
    return stage;
}

morvik::Plan randomPlan(std::mt19937& random)
{
    morvik::Plan plan;
    for (auto& stage : plan.stages)
        stage = randomStage(random);
    // Counts run from 0 to maxStages + 1, one past the number of stages, so an out-of-range count
    // is sometimes published.
    plan.count = below(random, morvik::maxStages + 2);
    plan.seed = random();
    plan.throwOnly = below(random, 5) == 0;
    plan.algorithm = below(random, 4);
    plan.room = below(random, 4);
    plan.routing = below(random, 4);
    return plan;
}

// A decaying noise tail, long enough sometimes for the tail convolver, at a
// rate that sometimes needs resampling.
juce::MemoryBlock randomImpulseFile(std::mt19937& random)
{
    // The lengths and rates are picked independently; the 44100 and 96000 Hz rates differ from the
    // session's 48000 Hz.
    const int lengths[] = {64, 2000, 5000, 48000, 150000};
    const std::uint32_t rates[] = {44100, 48000, 96000};
    const int length = lengths[below(random, 5)];
    const auto rate = rates[below(random, 3)];
    std::vector<float> left(static_cast<std::size_t>(length));
    std::vector<float> right(left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        // An envelope of exp(-6 i / length) falls from 1 to about 0.0025 by the last sample,
        // whatever the length.
        const float decay = std::exp(-6.0f * static_cast<float>(i) / static_cast<float>(length));
        left[i] = decay * uniform(random, -1.0f, 1.0f);
        right[i] = decay * uniform(random, -1.0f, 1.0f);
    }
    // Half the files are mono, built from the left channel only.
    const auto bytes = below(random, 2) == 0 ? wavtest::monoFloat(rate, left)
                                             : wavtest::stereoFloat(rate, left, right);
    return juce::MemoryBlock(bytes.data(), bytes.size());
}

} // namespace

RandomSession::RandomSession(MorVikAudioProcessor& processorToDrive, std::uint32_t seed)
    : processor(processorToDrive), random(seed)
{
}

int RandomSession::prepareBlock(juce::AudioBuffer<float>& buffer)
{
    // A trigger set to 1 through its parameter in the previous block is set back to 0 before any
    // new changes, so the press lasts exactly one block.
    if (releaseTrigger >= 0)
    {
        setPlain(processor, morvik::parameterSpecs[static_cast<std::size_t>(releaseTrigger)].id,
                 0.0f);
        releaseTrigger = -1;
    }
    makeChanges();

    const int sizes[] = {512, 256, 128, 64, 32};
    // Half the blocks use one of the listed sizes, the other half any length from 1 to maxBlock.
    const int samples =
        below(random, 2) == 0 ? sizes[below(random, 5)] : 1 + below(random, maxBlock);
    // The counter is read before it is decremented and starts at 0, so the first block always
    // picks an input kind; a pick then lasts 20 to 419 further blocks.
    if (inputBlocksLeft-- <= 0)
    {
        input = static_cast<Input>(below(random, inputKinds));
        // The level is 10 raised to a value in [-3, 0.6), from 0.001 to just under 4.
        level = std::pow(10.0f, uniform(random, -3.0f, 0.6f));
        inputBlocksLeft = 20 + below(random, 400);
    }
    ++inputBlocks[input];
    // Each channel takes fresh samples from the noise state, so channels differ.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        fillInput(buffer.getWritePointer(channel), samples);
    return samples;
}

void RandomSession::processBlock(juce::AudioBuffer<float>& block)
{
    if (hostBypass)
        processor.processBlockBypassed(block, midi);
    else
        processor.processBlock(block, midi);
}

void RandomSession::makeChanges()
{
    // Every event kind is rolled on its own each block, so several changes can land before the
    // same block, in this fixed order.
    if (chance(eventChance[parameterMove]))
        moveParameter();
    if (chance(eventChance[planPublish]))
        publishRandomPlan();
    if (chance(eventChance[roomSwitch]))
        switchRoom();
    if (chance(eventChance[engineSwitch]))
        switchEngine();
    if (chance(eventChance[impulseImport]))
        importImpulse();
    if (chance(eventChance[impulseRemoval]))
        removeImpulse();
    if (chance(eventChance[panicPress]))
    {
        press(morvik::paramPanicTrigger);
        ++eventCount[panicPress];
    }
    if (chance(eventChance[throwPress]))
    {
        press(morvik::paramThrowTrigger);
        ++eventCount[throwPress];
    }
    if (chance(eventChance[holdToggle]))
        toggle("hold", holdToggle);
    if (chance(eventChance[bypassToggle]))
        toggle("internal_bypass", bypassToggle);
    // Bypassed, the chance is 0.01 per block against 0.001 otherwise, so bypass spans last about
    // 100 blocks and unbypassed spans about 1000.
    if (chance(eventChance[hostBypassToggle] * (hostBypass ? 10.0 : 1.0)))
    {
        hostBypass = !hostBypass;
        ++eventCount[hostBypassToggle];
    }
    if (chance(eventChance[hostReset]))
    {
        processor.reset();
        ++eventCount[hostReset];
    }
    if (chance(eventChance[hostPrepare]))
    {
        // Re-prepares at the session's rate and largest block size.
        processor.prepareToPlay(sampleRate, maxBlock);
        ++eventCount[hostPrepare];
    }
}

void RandomSession::moveParameter()
{
    int index = below(random, morvik::parameterCount);
    // The trigger parameters only change through press(), so draws that land on them move feedback
    // instead.
    if (index == morvik::paramThrowTrigger || index == morvik::paramPanicTrigger)
        index = morvik::paramFeedback;
    const auto& spec = morvik::parameterSpecs[static_cast<std::size_t>(index)];
    float value = uniform(random, spec.minValue, spec.maxValue);
    // Any parameter whose type is not "float" gets a whole value.
    if (spec.type != "float")
        value = std::round(value);
    // Long silent tails at the top of the range are where feedback goes wrong.
    if (index == morvik::paramFeedback && below(random, 3) == 0)
        value = spec.maxValue;
    setPlain(processor, spec.id, value);
    ++eventCount[parameterMove];
}

void RandomSession::publishRandomPlan()
{
    publish(randomPlan(random));
    ++eventCount[planPublish];
}

void RandomSession::switchRoom()
{
    // Starts from the processor's current plan so only the room changes.
    auto plan = processor.plan;
    plan.room = below(random, 4);
    publish(plan);
    ++eventCount[roomSwitch];
}

void RandomSession::switchEngine()
{
    auto plan = processor.plan;
    plan.algorithm = below(random, 4);
    plan.routing = below(random, 4);
    publish(plan);
    ++eventCount[engineSwitch];
}

// As an import does: decode off the lock, then keep the bytes and publish.
void RandomSession::importImpulse()
{
    const auto bytes = randomImpulseFile(random);
    // Decoding happens before the lock is taken; only storing the bytes, publishing and updating
    // the tail estimate run under soundLock.
    auto decoded = RoomImpulse::decode(bytes, sampleRate);
    {
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        processor.impulseData = bytes;
        processor.publishImpulseUnlocked(std::move(decoded), sampleRate);
        processor.updateTailEstimateUnlocked();
    }
    // Half the imports also switch the plan to the impulse room; the rest leave the impulse loaded
    // but unused by the room.
    if (below(random, 2) == 0)
    {
        auto plan = processor.plan;
        plan.room = morvik::roomImpulse;
        publish(plan);
    }
    ++eventCount[impulseImport];
}

void RandomSession::removeImpulse()
{
    const std::lock_guard<std::mutex> lock(processor.soundLock);
    processor.impulseData.reset();
    // A null impulse with a zero rate removes it.
    processor.publishImpulseUnlocked(nullptr, 0.0);
    processor.updateTailEstimateUnlocked();
    ++eventCount[impulseRemoval];
}

// Half the presses come from a host automating the trigger parameter, half
// from the editor's button.
void RandomSession::press(int parameter)
{
    // fireTrigger presses at once; the parameter path is held at 1 and released by the next
    // prepareBlock.
    if (below(random, 2) == 0)
    {
        processor.fireTrigger(parameter);
        return;
    }
    setPlain(processor, morvik::parameterSpecs[static_cast<std::size_t>(parameter)].id, 1.0f);
    releaseTrigger = parameter;
}

void RandomSession::toggle(const char* id, Event event)
{
    const int index = morvik::parameterIndex(id);
    // The live value decides the direction: above 0.5 counts as on and is turned off.
    const bool on = processor.parameterValues[static_cast<std::size_t>(index)]->load() > 0.5f;
    setPlain(processor, id, on ? 0.0f : 1.0f);
    ++eventCount[event];
}

// Through the editor's path; every fourth change is an undoable edit.
void RandomSession::publish(morvik::Plan plan)
{
    // One change in four is passed to setPlan as an undoable edit.
    processor.setPlan(plan, below(random, 4) == 0);
}

void RandomSession::fillInput(float* channel, int samples)
{
    for (int i = 0; i < samples; ++i)
        channel[i] = inputSample();
}

float RandomSession::inputSample()
{
    // One xorshift step on the 32-bit state; every sample advances it once, whatever the input
    // kind.
    noiseState ^= noiseState << 13;
    noiseState ^= noiseState >> 17;
    noiseState ^= noiseState << 5;
    // The top 24 bits are scaled to [-1, 1).
    const float unit = static_cast<float>(noiseState >> 8) * (2.0f / 16777216.0f) - 1.0f;
    // The low six bits are all zero for about one sample in 64, and bit 6 picks the sign of the
    // rare values.
    const bool rare = (noiseState & 63u) == 0;
    const float sign = (noiseState & 64u) != 0 ? 1.0f : -1.0f;
    switch (input)
    {
    case noise:
        return level * unit;
    case silence:
        return 0.0f;
    case notANumber:
        return rare ? std::numeric_limits<float>::quiet_NaN() : level * unit;
    case infinity:
        return rare ? sign * std::numeric_limits<float>::infinity() : level * unit;
    case huge:
        return rare ? sign * 1e30f : level * unit;
    case denormal:
        // Scaling by 1e-38 keeps nearly every sample below the smallest normal float, so the input
        // is denormal.
        return unit * 1e-38f;
    case mixture:
        break;
    // inputKinds is the count, not a kind; it yields silence.
    case inputKinds:
        return 0.0f;
    }
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             1e30f,
                             -1e30f,
                             unit * 1e-38f,
                             0.0f,
                             unit};
    // Bits 7 to 9 pick one of the eight entries, so a mixture sample is NaN, an infinity, plus or
    // minus 1e30, denormal, zero or plain noise.
    return hostile[(noiseState >> 7) & 7u];
}

bool RandomSession::chance(double probability)
{
    // True with the given probability, since the draw lies in [0, 1).
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < probability;
}
