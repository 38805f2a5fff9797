/*
 * Builds the stored form of a sound. soundTreeUnlocked copies the host parameter tree and stamps
 * it with the state versions, the loaded fingerprint as hex text and the preset name and id. It
 * then appends a StagePlan child holding the plan and its stages and a Baseline child of plain
 * values. Triggers are released in the copy. soundFingerprintUnlocked hashes the live values with
 * the plan and the impulse hash.
 */
#include "MorVikAudioProcessor.h"

#include "SoundFingerprint.h"
#include "SoundParameters.h"
#include "SoundTreeReader.h"

namespace
{

juce::String rowId(int row)
{
    const auto id = morvik::parameterSpecs[static_cast<std::size_t>(row)].id;
    return juce::String::fromUTF8(id.data(), static_cast<int>(id.size()));
}

juce::ValueTree stageTree(const morvik::Stage& stage)
{
    juce::ValueTree tree("Stage");
    tree.setProperty("action", static_cast<int>(stage.action), nullptr);
    tree.setProperty("levelDb", static_cast<double>(stage.levelDb), nullptr);
    tree.setProperty("pan", static_cast<double>(stage.pan), nullptr);
    tree.setProperty("offset", static_cast<double>(stage.offset), nullptr);
    tree.setProperty("intensity", static_cast<double>(stage.intensity), nullptr);
    tree.setProperty("lengthMs", static_cast<double>(stage.lengthMs), nullptr);
    tree.setProperty("mute", stage.mute, nullptr);
    tree.setProperty("toneOffset", static_cast<double>(stage.toneOffset), nullptr);
    tree.setProperty("actionBlend", static_cast<double>(stage.actionBlend), nullptr);
    tree.setProperty("duckSensitivity", static_cast<double>(stage.duckSensitivity), nullptr);
    tree.setProperty("legacyEchoStrength", stage.legacyEchoStrength, nullptr);
    // Written only when set, so a tree without this property describes an unmuted stage.
    if (stage.outputMuted)
        tree.setProperty("outputMuted", true, nullptr);
    return tree;
}

juce::ValueTree stagePlanTree(const morvik::Plan& plan, const juce::MemoryBlock& impulseData,
                              const juce::String& impulseName)
{
    juce::ValueTree tree("StagePlan");
    tree.setProperty("count", static_cast<int>(plan.count), nullptr);
    tree.setProperty("seed", static_cast<juce::int64>(plan.seed), nullptr);
    tree.setProperty("throwOnly", plan.throwOnly, nullptr);
    tree.setProperty("algorithm", static_cast<int>(plan.algorithm), nullptr);
    tree.setProperty("routing", static_cast<int>(plan.routing), nullptr);
    tree.setProperty("room", static_cast<int>(plan.room), nullptr);
    // The impulse bytes and their name are stored together and only when there are bytes, so a
    // sound without an impulse has neither property.
    if (!impulseData.isEmpty())
    {
        tree.setProperty("impulse", impulseData.toBase64Encoding(), nullptr);
        tree.setProperty("impulseName", impulseName, nullptr);
    }
    for (const auto& stage : plan.stages)
        tree.appendChild(stageTree(stage), nullptr);
    return tree;
}

juce::ValueTree baselineTree(const morvik::ParameterValues& baseline)
{
    juce::ValueTree tree("Baseline");
    // Each baseline value is a property named by its parameter id, so the tree does not depend on
    // row positions.
    for (int row = 0; row < morvik::parameterCount; ++row)
        tree.setProperty(rowId(row), static_cast<double>(baseline[static_cast<std::size_t>(row)]),
                         nullptr);
    return tree;
}

// A stored sound never holds a pressed THROW or PANIC.
void releaseTriggers(juce::ValueTree& root)
{
    for (auto child : root)
    {
        // Only the copied parameter children carry an id; StagePlan and Baseline have none, read
        // as an empty string, and are passed over.
        const auto id = child.getProperty("id").toString();
        if (id == "throw_trigger" || id == "panic_trigger")
            child.setProperty("value", 0, nullptr);
    }
}

} // namespace

juce::ValueTree MorVikAudioProcessor::soundTreeUnlocked()
{
    // copyState yields a separate tree, so the properties below and the released triggers never
    // reach the live parameter state.
    auto root = valueTreeState.copyState();
    root.setProperty("state_version", morvik::stateVersion, nullptr);
    root.setProperty("stage_state_version", morvik::stageStateVersion, nullptr);
    root.setProperty("loadedFingerprint", juce::String(morvik::fingerprintText(loadedFingerprint)),
                     nullptr);
    root.setProperty("project_tail_audio_restored", false, nullptr);
    root.setProperty("presetName", presetName, nullptr);
    root.setProperty("presetId", presetId, nullptr);
    root.appendChild(stagePlanTree(plan, impulseData, impulseName), nullptr);
    root.appendChild(baselineTree(baseline), nullptr);
    releaseTriggers(root);
    return root;
}

std::uint64_t MorVikAudioProcessor::soundFingerprintUnlocked() const
{
    // Uses the live parameter values, not the baseline, so the fingerprint follows what the host
    // or editor last set.
    return morvik::soundFingerprint(morvik::liveParameterValues(*this), plan, impulseHash);
}
