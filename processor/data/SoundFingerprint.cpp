/*
 * Reduces a sound to a 64-bit fingerprint with FNV-1a. WordHash feeds whole 64-bit words: the
 * clamped non-trigger parameters, the plan header, the impulse hash and then every stage. The same
 * xor-then-multiply round hashes impulse bytes one byte at a time.
 */
#include "SoundFingerprint.h"

#include <array>
#include <bit>
#include <charconv>

namespace morvik
{
namespace
{

constexpr std::uint64_t offsetBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t prime = 0x100000001b3ull;

// The letters LEGACY and MUTEDWET in ASCII, first letter most significant.
constexpr std::uint64_t legacyMarker = 0x4c4547414359ull;
constexpr std::uint64_t mutedWetMarker = 0x4d55544544574554ull;

struct WordHash
{
    std::uint64_t value = offsetBasis;

    void add(std::uint64_t word) { value = (value ^ word) * prime; }
    // Sign-extends first, so -1 enters as a word of all ones rather than 0xffffffff.
    void addInt(std::int32_t v) { add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    void addFlag(bool flag) { add(flag ? 1u : 0u); }

    // Negative zero is the same sound as positive zero.
    void addFloat(float v) { add(std::bit_cast<std::uint32_t>(v == 0.0f ? 0.0f : v)); }
};

bool isTrigger(int index)
{
    return index == paramThrowTrigger || index == paramPanicTrigger;
}

void addParameters(WordHash& hash, const ParameterValues& values)
{
    for (int i = 0; i < parameterCount; ++i)
        if (!isTrigger(i))
            hash.addFloat(clampParameterValue(i, values[static_cast<std::size_t>(i)]));
}

void addPlanHeader(WordHash& hash, const Plan& plan)
{
    hash.addInt(plan.count);
    hash.add(plan.seed);
    hash.addInt(plan.algorithm);
    hash.addInt(plan.routing);
    hash.addInt(plan.room);
    hash.addFlag(plan.throwOnly);
}

void addStage(WordHash& hash, const Stage& stage)
{
    hash.addInt(stage.action);
    hash.addFlag(stage.mute);
    for (float v : {stage.levelDb, stage.pan, stage.offset, stage.intensity, stage.lengthMs,
                    stage.toneOffset, stage.actionBlend, stage.duckSensitivity})
        hash.addFloat(v);
    // A marker enters only when its flag is set, so a stage with neither flag adds exactly the ten
    // words above.
    if (stage.legacyEchoStrength)
        hash.add(legacyMarker);
    if (stage.outputMuted)
        hash.add(mutedWetMarker);
}

} // namespace

std::uint64_t impulseBytesHash(const void* bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    std::uint64_t hash = offsetBasis;
    const auto* data = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * prime;
    return hash;
}

std::uint64_t soundFingerprint(const ParameterValues& values, const Plan& plan,
                               std::uint64_t impulseHash)
{
    WordHash hash;
    addParameters(hash, values);
    addPlanHeader(hash, plan);
    hash.add(impulseHash);
    // Every slot of plan.stages enters, not only the first plan.count.
    for (const auto& stage : plan.stages)
        addStage(hash, stage);
    return hash.value;
}

std::string fingerprintText(std::uint64_t fingerprint)
{
    // Sixteen characters hold the largest value's sixteen hex digits, so to_chars never runs out
    // of room.
    std::array<char, 16> digits{};
    const auto end =
        std::to_chars(digits.data(), digits.data() + digits.size(), fingerprint, 16).ptr;
    return std::string(digits.data(), end);
}

} // namespace morvik
