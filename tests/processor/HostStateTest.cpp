/*
 * Checks saving and restoring host state. A changed sound must come back whole and save to
 * identical bytes, and refused or malformed blocks must change nothing. Plain XML text must load
 * like binary state, and restoreTree keeps or replaces parts according to its full flag and
 * whether the impulse decodes. changedProcessor builds a sound that differs in parameters, plan,
 * impulse, preset fields, host keys and compare slots. Observed captures everything a refused
 * restore must leave equal, and treeOfState, stateOfTree and renamed convert between blocks and
 * ValueTrees so single properties can be broken.
 */
#include "SoundStateSupport.h"

#include "BinaryXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace
{

// A sound that differs from the default in every part host state carries.
std::unique_ptr<MorVikAudioProcessor> changedProcessor()
{
    auto processor = preparedProcessor();
    // Slot A is captured before any change and slot B after the impulse import, so the two compare
    // slots hold different sounds.
    const auto slotA = processor->captureSound();
    setPlain(*processor, "mix", 0.6f);
    setPlain(*processor, "time_free_ms", 777.0f);
    setPlain(*processor, "sync", 0.0f);
    setPlain(*processor, "behavior", 2.0f);
    setPlain(*processor, "tone", -0.35f);
    processor->setPlan(changedPlan(), false);
    importImpulse(*processor, impulseWav(), "Stairwell");
    const auto slotB = processor->captureSound();

    // The remaining fields are written directly under soundLock rather than through setters.
    const std::lock_guard<std::mutex> lock(processor->soundLock);
    processor->presetName = "Tape Ghost";
    processor->presetId = "USER:tape";
    processor->baseline[morvik::paramMix] = 0.4f;
    processor->baseline[morvik::paramFeedback] = 0.8f;
    processor->loadedFingerprint = 0x123456789abcdefull;
    processor->inputMeterMode = 2;
    processor->outputMeterMode = 1;
    processor->uiScale = 1.5f;
    processor->meterMs = 900.0f;
    processor->reducedMotion = true;
    processor->favorites = "INIT|USER:tape";
    processor->compareSlots = {slotA, slotB};
    processor->compareActive = 1;
    return processor;
}

// Everything a refused state must leave alone.
struct Observed
{
    juce::MemoryBlock state;
    // Together with words, planRevision shows whether any publish happened, even one that
    // republished the same plan.
    std::uint64_t planRevision;
    morvik::PlanWords words;
    const morvik::WetImpulse* impulse;
    std::size_t undoSteps;
    morvik::ParameterValues values;

    explicit Observed(MorVikAudioProcessor& processor)
        : state(hostState(processor)), planRevision(processor.planRevision.load()),
          impulse(processor.publishedImpulse.load()), undoSteps(processor.undoStack.size())
    {
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = processor.publishedPlan[i].load();
        for (int row = 0; row < morvik::parameterCount; ++row)
            values[static_cast<std::size_t>(row)] = liveValue(processor, row);
    }

    // The defaulted equality compares every member, so a single changed field fails the check.
    bool operator==(const Observed&) const = default;
};

juce::ValueTree treeOfState(const juce::MemoryBlock& state)
{
    return morvik::treeFromBinary(state.getData(), state.getSize());
}

juce::MemoryBlock stateOfTree(const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    // The tree goes through copyXmlToBinary, which gives a block in the same form the tests
    // restore host state from.
    juce::AudioProcessor::copyXmlToBinary(*tree.createXml(), block);
    return block;
}

juce::ValueTree renamed(const juce::ValueTree& tree, const juce::String& type)
{
    // The properties and children are copied under a new root type, so the test can check that
    // restore looks at the root type name.
    juce::ValueTree copy(type);
    copy.copyPropertiesAndChildrenFrom(tree, nullptr);
    return copy;
}

} // namespace

TEST(HostState, AChangedSoundComesBackWholeAndSavesIdentically)
{
    auto source = changedProcessor();
    const auto saved = hostState(*source);

    auto target = preparedProcessor();
    // The target gets a different plan recorded as one undo step, so the restore has to replace
    // the sound and clear the history as well.
    target->setPlan(changedPlan(morvik::roomOff), true);
    ASSERT_EQ(target->undoStack.size(), 1u);
    restoreHostState(*target, saved);

    for (int row = 0; row < morvik::parameterCount; ++row)
        EXPECT_EQ(liveValue(*target, row), liveValue(*source, row))
            << morvik::parameterSpecs[static_cast<std::size_t>(row)].id;
    {
        const std::lock_guard<std::mutex> lock(target->soundLock);
        EXPECT_EQ(target->plan, source->plan);
        EXPECT_EQ(target->plan.room, morvik::roomImpulse);
        EXPECT_EQ(target->impulseData, source->impulseData);
        EXPECT_NE(target->impulse, nullptr);
        EXPECT_EQ(target->publishedImpulse.load(), target->impulse.get());
        EXPECT_EQ(target->impulseName, "Stairwell");
        EXPECT_EQ(target->impulseHash, source->impulseHash);
        EXPECT_EQ(target->presetName, "Tape Ghost");
        EXPECT_EQ(target->presetId, "USER:tape");
        EXPECT_EQ(target->baseline, source->baseline);
        EXPECT_EQ(target->loadedFingerprint, 0x123456789abcdefull);
        EXPECT_EQ(target->favorites, "INIT|USER:tape");
        EXPECT_EQ(target->compareSlots, source->compareSlots);
        EXPECT_EQ(target->compareActive, 1);
        // The fingerprints match, so the restored sound equals the source in everything the
        // fingerprint covers.
        EXPECT_EQ(target->soundFingerprintUnlocked(), source->soundFingerprintUnlocked());
    }
    EXPECT_EQ(target->inputMeterMode.load(), 2);
    EXPECT_EQ(target->outputMeterMode.load(), 1);
    EXPECT_EQ(target->uiScale.load(), 1.5f);
    EXPECT_EQ(target->meterMs.load(), 900.0f);
    EXPECT_TRUE(target->reducedMotion.load());
    EXPECT_TRUE(target->undoStack.empty()) << "a loaded song starts without history";
    EXPECT_FALSE(target->editPending);

    const auto again = hostState(*target);
    // Saving the restored processor gives the same bytes, so a round trip loses and reorders
    // nothing.
    EXPECT_EQ(again, saved);
}

TEST(HostState, RefusedStatesChangeNothing)
{
    auto source = changedProcessor();
    const auto valid = treeOfState(hostState(*source));
    ASSERT_TRUE(valid.isValid());

    const auto changed = [&](const std::function<void(juce::ValueTree&)>& change)
    {
        // Each case edits a deep copy, so the valid tree stays intact for the next case.
        auto tree = valid.createCopy();
        change(tree);
        return stateOfTree(tree);
    };
    const auto planOf = [](juce::ValueTree& t) { return t.getChildWithName("StagePlan"); };
    const auto compareOf = [](juce::ValueTree& t) { return t.getChildWithName("Compare"); };
    const juce::MemoryBlock notWav("this is no wave file", 20);
    const juce::MemoryBlock notXml("binary but not xml", 18);

    struct Case
    {
        const char* what;
        juce::MemoryBlock state;
    };
    // Each case breaks exactly one rule: the root type, a state or stage-state version, the
    // impulse text or payload, or a compare slot's text, payload or version.
    const Case cases[] = {
        {"type in lower case", stateOfTree(renamed(valid, "morvik"))},
        {"another type", stateOfTree(renamed(valid, "JUCEPrivateData"))},
        {"state_version 8", changed([](auto& t) { t.setProperty("state_version", 8, nullptr); })},
        {"stage_state_version 0",
         changed([](auto& t) { t.setProperty("stage_state_version", 0, nullptr); })},
        {"stage_state_version 6",
         changed([](auto& t) { t.setProperty("stage_state_version", 6, nullptr); })},
        {"room 3 without impulse",
         changed([&](auto& t) { planOf(t).removeProperty("impulse", nullptr); })},
        {"impulse text outside the alphabet", changed(
                                                  [&](auto& t)
                                                  {
                                                      auto text = planOf(t)["impulse"].toString();
                                                      text = text.dropLastCharacters(1) + "!";
                                                      planOf(t).setProperty("impulse", text,
                                                                            nullptr);
                                                  })},
        {"impulse text one character short",
         changed(
             [&](auto& t)
             {
                 const auto text = planOf(t)["impulse"].toString().dropLastCharacters(1);
                 planOf(t).setProperty("impulse", text, nullptr);
             })},
        {"impulse that is not a WAV file",
         changed([&](auto& t)
                 { planOf(t).setProperty("impulse", notWav.toBase64Encoding(), nullptr); })},
        {"slot text malformed",
         changed([&](auto& t) { compareOf(t).setProperty("A", "12.abc", nullptr); })},
        {"slot that is not binary XML",
         changed([&](auto& t)
                 { compareOf(t).setProperty("B", notXml.toBase64Encoding(), nullptr); })},
        {"slot of a newer version",
         changed(
             [&](auto& t)
             {
                 juce::ValueTree newer("MORVIK");
                 newer.setProperty("state_version", 8, nullptr);
                 compareOf(t).setProperty("A", stateOfTree(newer).toBase64Encoding(), nullptr);
             })},
    };

    auto target = preparedProcessor();
    setPlain(*target, "feedback", 0.7f);
    target->setPlan(changedPlan(morvik::roomStudio), true);
    importImpulse(*target, impulseWav(960, 3), "Own");
    // The target has its own feedback, a plan held as one undo step, and its own impulse, so any
    // partial restore would show up in Observed.
    const Observed before(*target);
    ASSERT_EQ(before.undoSteps, 1u);
    for (const auto& c : cases)
    {
        restoreHostState(*target, c.state);
        EXPECT_TRUE(Observed(*target) == before) << c.what;
    }

    const auto good = hostState(*source);
    // A zero size and a null pointer with a real size are both refused.
    target->setStateInformation(good.getData(), 0);
    target->setStateInformation(nullptr, static_cast<int>(good.getSize()));
    // A zero-filled block larger than the state, with the good state copied to its start.
    juce::MemoryBlock oversized(16777217, true);
    oversized.copyFrom(good.getData(), 0, good.getSize());
    restoreHostState(*target, oversized);
    juce::MemoryBlock zeroFirst(good);
    // The same bytes with the first one set to zero.
    zeroFirst[0] = 0;
    restoreHostState(*target, zeroFirst);
    EXPECT_TRUE(Observed(*target) == before) << "sizes and forms outside the rules";
}

TEST(HostState, PlainXmlTextIsRestoredLikeBinaryState)
{
    auto source = changedProcessor();
    const auto text = treeOfState(hostState(*source)).toXmlString();
    ASSERT_TRUE(text.contains("<MORVIK"));
    auto target = preparedProcessor();
    // The XML text is passed as raw UTF-8 bytes without the binary wrapper, and saving afterwards
    // must give the source's bytes.
    target->setStateInformation(text.toRawUTF8(), static_cast<int>(text.getNumBytesAsUTF8()));
    EXPECT_EQ(hostState(*target), hostState(*source));
}

TEST(HostState, EmptySlotsAreWrittenAsEmptyBlocksAndRestoredEmpty)
{
    auto source = changedProcessor();
    auto target = preparedProcessor();
    const auto saved = hostState(*target);
    const auto compare = treeOfState(saved).getChildWithName("Compare");
    // Empty slots are saved as "0."; restoring that text empties the source's filled slots and
    // sets active to 0.
    EXPECT_EQ(compare["A"].toString(), "0.");
    EXPECT_EQ(compare["B"].toString(), "0.");
    EXPECT_EQ(static_cast<int>(compare["active"]), 0);

    restoreHostState(*source, saved);
    const std::lock_guard<std::mutex> lock(source->soundLock);
    EXPECT_TRUE(source->compareSlots[0].isEmpty());
    EXPECT_TRUE(source->compareSlots[1].isEmpty());
    EXPECT_EQ(source->compareActive, 0);
}

TEST(RestoreTree, ATreeWithoutFingerprintRestoresUnmodified)
{
    auto source = changedProcessor();
    auto tree = treeOfState(hostState(*source));
    // With the fingerprint property gone, loadedFingerprint takes the restored sound's own
    // fingerprint, so the sound reads as unmodified.
    tree.removeProperty("loadedFingerprint", nullptr);
    auto target = preparedProcessor();
    ASSERT_TRUE(target->restoreTree(tree, false));
    const std::lock_guard<std::mutex> lock(target->soundLock);
    EXPECT_EQ(target->loadedFingerprint, target->soundFingerprintUnlocked());
}

TEST(RestoreTree, KeepsTheDecodedImpulseForTheSameBytesAndRateOnly)
{
    auto source = changedProcessor();
    const auto tree = treeOfState(hostState(*source));
    const auto* owned = source->impulse.get();
    // Restoring the source's own tree keeps the same decoded impulse object, as both the bytes and
    // the prepared rate are unchanged.
    ASSERT_TRUE(source->restoreTree(tree, false));
    EXPECT_EQ(source->impulse.get(), owned);

    // A processor prepared at 96 kHz decodes the impulse again at its own rate.
    auto other = preparedProcessor(96000.0);
    ASSERT_TRUE(other->restoreTree(tree, false));
    const std::lock_guard<std::mutex> lock(other->soundLock);
    ASSERT_NE(other->impulse, nullptr);
    EXPECT_EQ(other->impulseSampleRate, 96000.0);
}

TEST(RestoreTree, WithoutFullTheHostKeysStay)
{
    auto source = changedProcessor();
    const auto tree = treeOfState(hostState(*source));
    auto target = preparedProcessor();
    {
        const std::lock_guard<std::mutex> lock(target->soundLock);
        target->favorites = "MINE";
        target->compareSlots[0] = juce::MemoryBlock("x", 1);
    }
    target->uiScale = 0.75f;
    // With full false, the UI scale, meter modes, favorites and compare slots keep the target's
    // values, while the sound fields such as the preset name are restored.
    ASSERT_TRUE(target->restoreTree(tree, false));
    EXPECT_EQ(target->uiScale.load(), 0.75f);
    EXPECT_EQ(target->inputMeterMode.load(), 0);
    const std::lock_guard<std::mutex> lock(target->soundLock);
    EXPECT_EQ(target->favorites, "MINE");
    EXPECT_EQ(target->compareSlots[0].getSize(), 1u);
    EXPECT_EQ(target->compareActive, 0);
    EXPECT_EQ(target->presetName, "Tape Ghost") << "the sound itself is restored";
}

TEST(RestoreTree, ANameWithoutImpulseBytesIsDropped)
{
    auto source = changedProcessor();
    auto tree = treeOfState(hostState(*source));
    auto plan = tree.getChildWithName("StagePlan");
    // The impulse bytes are removed and room is set to 2; the tree is accepted, and the impulse
    // the target imported earlier is cleared along with its name, hash and published pointer.
    plan.removeProperty("impulse", nullptr);
    plan.setProperty("room", 2, nullptr);
    auto target = preparedProcessor();
    importImpulse(*target, impulseWav(), "Old");
    ASSERT_TRUE(target->restoreTree(tree, false));
    const std::lock_guard<std::mutex> lock(target->soundLock);
    EXPECT_TRUE(target->impulseData.isEmpty());
    EXPECT_TRUE(target->impulseName.isEmpty());
    EXPECT_EQ(target->impulse, nullptr);
    EXPECT_EQ(target->publishedImpulse.load(), nullptr);
    EXPECT_EQ(target->impulseHash, 0u);
}

namespace
{

// Moves the prepared rate to one no impulse can be decoded for, from inside the first
// parameter change of a restore: the moment between setting the parameters and taking
// the lock, where a real prepareToPlay on another thread could land.
struct RateMover : juce::AudioProcessorListener
{
    MorVikAudioProcessor& processor;
    bool moved = false;

    explicit RateMover(MorVikAudioProcessor& p) : processor(p) {}
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override
    {
        // exchange moves the rate only on the first parameter change of the restore, not on the
        // ones after it.
        if (!std::exchange(moved, true))
            processor.preparedSampleRate.store(1000.0);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
};

} // namespace

TEST(RestoreTree, ADecodeRefusedAfterTheParametersWereSetPutsThemBack)
{
    auto source = changedProcessor();
    const auto tree = treeOfState(hostState(*source));
    auto target = preparedProcessor();
    setPlain(*target, "feedback", 0.7f);
    const Observed before(*target);

    RateMover mover(*target);
    target->addListener(&mover);
    // The decode fails after the parameters were already set, so restoreTree returns false and has
    // to put the parameters back.
    EXPECT_FALSE(target->restoreTree(tree, true));
    target->removeListener(&mover);
    EXPECT_TRUE(mover.moved);
    // The test moved the rate itself, so it is set back by hand before Observed is captured again.
    target->preparedSampleRate.store(48000.0);
    EXPECT_TRUE(Observed(*target) == before);
}
