/*
 * Turns a sound state tree into a SoundReading in one pass. read refuses the whole tree only for
 * type, version, A/B slot or impulse failures; every other value is clamped or defaulted. It reads
 * the slots first (full readings only), then the impulse, plan, stages, parameter rows, texts,
 * fingerprint and baseline, and finally the host keys. Numbers stored as text pass through
 * boundedExponents before conversion. readSoundTree turns running out of memory into no reading.
 */
#include "SoundTreeReader.h"

#include "BinaryXml.h"
#include "MemoryBlockText.h"
#include "SoundFingerprint.h"
#include "UiScale.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace morvik
{

namespace
{

bool isSoundType(const juce::String& type)
{
    // The comparison is case-sensitive; slotIsSound and the preset loader are the ones that ignore
    // case.
    return type == "MORVIK" || type == "NVX_morvik";
}

bool versionsKnown(int sv, int ssv)
{
    // Zero, negative versions and versions newer than this build are refused.
    return sv >= 1 && sv <= stateVersion && ssv >= 1 && ssv <= stageStateVersion;
}

int readInt(const juce::ValueTree& tree, const char* key, int fallback)
{
    return static_cast<int>(tree.getProperty(key, fallback));
}

bool isDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

// JUCE's text-to-double reading gathers the exponent in an int without a limit, so a
// long exponent overflows it. Every exponent beyond eight significant digits reads as
// infinity or zero there, so it is cut to 99999999 first, which reads the same.
std::string boundedExponents(std::string text)
{
    constexpr std::size_t maxExponentDigits = 8;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != 'e' && text[i] != 'E')
            continue;
        std::size_t start = i + 1;
        if (start < text.size() && (text[start] == '+' || text[start] == '-'))
            ++start;
        // Leading zeros are skipped so they do not count: "e+000000000123" keeps 123, while
        // "e123456789" becomes "e99999999".
        while (start < text.size() && text[start] == '0')
            ++start;
        std::size_t end = start;
        while (end < text.size() && isDigitChar(text[end]))
            ++end;
        if (end - start > maxExponentDigits)
            text.replace(start, end - start, std::string(maxExponentDigits, '9'));
    }
    return text;
}

double toDouble(const juce::var& value)
{
    if (!value.isString())
        return static_cast<double>(value);
    const auto bounded = boundedExponents(value.toString().toStdString());
    return juce::String::fromUTF8(bounded.data(), static_cast<int>(bounded.size()))
        .getDoubleValue();
}

double readDouble(const juce::ValueTree& tree, const char* key, double fallback)
{
    return toDouble(tree.getProperty(key, fallback));
}

float readFloat(const juce::ValueTree& tree, const char* key, double fallback)
{
    return static_cast<float>(readDouble(tree, key, fallback));
}

bool readBool(const juce::ValueTree& tree, const char* key)
{
    return static_cast<bool>(tree.getProperty(key, false));
}

juce::String readText(const juce::ValueTree& tree, const char* key, int maxChars)
{
    return tree.getProperty(key).toString().substring(0, maxChars);
}

juce::String rowId(int row)
{
    const auto id = parameterSpecs[static_cast<std::size_t>(row)].id;
    return juce::String::fromUTF8(id.data(), static_cast<int>(id.size()));
}

// In double, so that a huge finite value clamps instead of turning infinite as a float.
float clampRowValue(int row, double value)
{
    const auto& spec = parameterSpecs[static_cast<std::size_t>(row)];
    // NaN and infinities take the row default instead of a bound.
    if (!std::isfinite(value))
        return spec.defaultValue;
    return static_cast<float>(
        std::clamp(value, static_cast<double>(spec.minValue), static_cast<double>(spec.maxValue)));
}

// A slot must hold a sound snapshot of a version this build reads; the tag's case is
// not checked here, as earlier builds wrote slots under either spelling.
bool slotIsSound(const juce::MemoryBlock& slot)
{
    if (slot.isEmpty())
        return true;
    const auto tree = treeFromBinary(slot.getData(), slot.getSize());
    if (!tree.isValid())
        return false;
    const auto type = tree.getType().toString();
    return (type.equalsIgnoreCase("MORVIK") || type.equalsIgnoreCase("NVX_morvik")) &&
           versionsKnown(readInt(tree, "state_version", 1),
                         readInt(tree, "stage_state_version", 1));
}

bool readSlot(const juce::ValueTree& compare, const char* key, juce::MemoryBlock& slot)
{
    // A missing A or B key is empty text, which decodes to an empty slot and passes. Text that
    // decodes but holds no known sound refuses.
    return decodeBlock(compare.getProperty(key).toString(), maxCompareSlotBytes, slot) &&
           slotIsSound(slot);
}

int readRoom(const juce::ValueTree& stagePlan)
{
    const int room = readInt(stagePlan, "room", roomOff);
    // Anything below roomStudio becomes roomOff and anything above roomImpulse is capped at
    // roomImpulse, so every stored integer lands on a room.
    if (room < roomStudio)
        return roomOff;
    return std::min(room, static_cast<int>(roomImpulse));
}

Stage readStage(const juce::ValueTree& child, int ssv)
{
    Stage stage;
    stage.action = std::clamp(readInt(child, "action", actionReply), 0, 7);
    stage.levelDb = readFloat(child, "levelDb", 0.0);
    stage.pan = readFloat(child, "pan", 0.0);
    stage.offset = readFloat(child, "offset", 0.0);
    stage.intensity = readFloat(child, "intensity", 0.5);
    stage.lengthMs = readFloat(child, "lengthMs", 45.0);
    stage.mute = readBool(child, "mute");
    // outputMuted exists only from stage version 5; older records read as not muted.
    stage.outputMuted = ssv >= 5 && readBool(child, "outputMuted");
    stage.toneOffset = readFloat(child, "toneOffset", 0.0);
    stage.actionBlend = readFloat(child, "actionBlend", 1.0);
    stage.duckSensitivity = readFloat(child, "duckSensitivity", 1.0);
    // Stage records before version 3 always used the old echo strength.
    stage.legacyEchoStrength = ssv >= 3 ? readBool(child, "legacyEchoStrength") : true;
    return stage;
}

Plan readPlan(const juce::ValueTree& stagePlan, int ssv, int room)
{
    Plan plan;
    plan.room = room;
    plan.algorithm = std::clamp(readInt(stagePlan, "algorithm", algorithmClean), 0, 3);
    // Routing is read only from stage version 4 on; older trees get routingStereo even if they
    // carry a routing key.
    plan.routing = ssv >= 4 ? std::clamp(readInt(stagePlan, "routing", routingStereo), 0, 3)
                            : static_cast<int>(routingStereo);
    // Without a StagePlan child, room, algorithm and routing come from their fallbacks and the
    // rest keeps Plan's defaults.
    if (!stagePlan.isValid())
        return plan;

    // For example, a stored 0 gives 1 and a stored 99 gives maxStages.
    plan.count = std::max(1, std::min(readInt(stagePlan, "count", 4), maxStages));
    const auto seed = static_cast<juce::int64>(stagePlan.getProperty("seed", 1));
    // The low 32 bits are kept, so a stored -1 becomes 4294967295.
    plan.seed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(seed));
    plan.throwOnly = readBool(stagePlan, "throwOnly");
    // Children beyond maxStages are ignored. Stage slots past the child count keep their defaults,
    // whatever count says.
    const int children = std::min(stagePlan.getNumChildren(), maxStages);
    for (int i = 0; i < children; ++i)
        plan.stages[static_cast<std::size_t>(i)] = readStage(stagePlan.getChild(i), ssv);
    return plan;
}

// The first root child of any type whose "id" names the row supplies its value.
float readParameter(const juce::ValueTree& root, int row)
{
    const auto& spec = parameterSpecs[static_cast<std::size_t>(row)];
    // The two trigger rows are never restored; they always read as 0.
    if (row == paramThrowTrigger || row == paramPanicTrigger)
        return 0.0f;
    const auto id = rowId(row);
    for (const auto& child : root)
        if (child.getProperty("id").toString() == id)
            return clampRowValue(row, readDouble(child, "value", spec.defaultValue));
    return spec.defaultValue;
}

void readBaseline(const juce::ValueTree& root, SoundReading& reading)
{
    // A missing Baseline is an invalid tree with no properties, so every row stays empty and
    // baselineValue falls back to the live value.
    const auto baseline = root.getChildWithName("Baseline");
    for (int row = 0; row < parameterCount; ++row)
    {
        const juce::Identifier key(rowId(row));
        if (baseline.hasProperty(key))
            reading.baseline[static_cast<std::size_t>(row)] = toDouble(baseline.getProperty(key));
    }
}

HostKeys readHostKeys(const juce::ValueTree& root, std::array<juce::MemoryBlock, 2> slots)
{
    HostKeys keys;
    keys.inputMeter = std::clamp(readInt(root, "inputMeter", 0), 0, 2);
    keys.outputMeter = std::clamp(readInt(root, "outputMeter", 0), 0, 2);
    keys.uiScale = snapUiScale(readDouble(root, "uiScale", 1.0));
    const double meterMs = readDouble(root, "meterMs", 700.0);
    // A finite value is held to 250..1500 ms, so 5000 gives 1500; a non-finite one gives 700.
    keys.meterMs =
        std::isfinite(meterMs) ? static_cast<float>(std::clamp(meterMs, 250.0, 1500.0)) : 700.0f;
    keys.reducedMotion = readBool(root, "reducedMotion");
    keys.favorites = readText(root, "favorites", maxFavoritesChars);
    // Any positive active value means 1 and anything else means 0; without a Compare child the
    // fallback is 0.
    keys.compareActive = readInt(root.getChildWithName("Compare"), "active", 0) > 0 ? 1 : 0;
    keys.compareSlots = std::move(slots);
    return keys;
}

std::optional<SoundReading> read(const juce::ValueTree& root, bool full)
{
    if (!root.isValid() || !isSoundType(root.getType().toString()))
        return std::nullopt;
    const int sv = readInt(root, "state_version", 1);
    const int ssv = readInt(root, "stage_state_version", 1);
    if (!versionsKnown(sv, ssv))
        return std::nullopt;

    std::array<juce::MemoryBlock, 2> slots;
    // Slots are decoded before anything else so that a bad slot refuses the tree early; a tree
    // without a Compare child has two empty slots.
    if (full)
    {
        const auto compare = root.getChildWithName("Compare");
        if (compare.isValid() &&
            !(readSlot(compare, "A", slots[0]) && readSlot(compare, "B", slots[1])))
            return std::nullopt;
    }

    SoundReading reading;
    const auto stagePlan = root.getChildWithName("StagePlan");
    const int room = readRoom(stagePlan);
    // An absent impulse property is empty text and gives no bytes; malformed impulse text refuses
    // the whole tree.
    if (!decodeBlock(stagePlan.getProperty("impulse").toString(), maxImpulseBytes,
                     reading.impulseBytes))
        return std::nullopt;
    // The impulse room with no bytes refuses the tree rather than falling back to another room.
    if (room == roomImpulse && reading.impulseBytes.isEmpty())
        return std::nullopt;

    reading.plan = readPlan(stagePlan, ssv, room);
    for (int row = 0; row < parameterCount; ++row)
        reading.values[static_cast<std::size_t>(row)] = readParameter(root, row);
    reading.impulseHash =
        impulseBytesHash(reading.impulseBytes.getData(), reading.impulseBytes.getSize());
    // A name without bytes would show an impulse that is not there.
    if (!reading.impulseBytes.isEmpty())
        reading.impulseName = readText(stagePlan, "impulseName", maxImpulseNameChars);
    reading.presetName = readText(root, "presetName", maxPresetTextChars);
    reading.presetId = readText(root, "presetId", maxPresetTextChars);
    if (root.hasProperty("loadedFingerprint"))
        reading.loadedFingerprint = static_cast<std::uint64_t>(
            root.getProperty("loadedFingerprint").toString().getHexValue64());
    readBaseline(root, reading);
    if (full)
        reading.host = readHostKeys(root, std::move(slots));
    return reading;
}

} // namespace

std::optional<SoundReading> readSoundTree(const juce::ValueTree& tree, bool full)
{
    try
    {
        return read(tree, full);
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }
}

float baselineValue(const SoundReading& reading, int row, float liveValue)
{
    const auto& stored = reading.baseline[static_cast<std::size_t>(row)];
    // A stored baseline is clamped as it stands; without one, the live value goes through
    // clampParameterValue and then clampRowValue.
    return clampRowValue(row, stored ? *stored : clampParameterValue(row, liveValue));
}

} // namespace morvik
