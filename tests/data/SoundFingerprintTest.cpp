/*
 * Pins down soundFingerprint, the 64-bit hash of parameter values, a plan and an impulse hash, and
 * its text form. Each test builds a Sound, edits one part, and compares fingerprints against a
 * reference: either the default sound or changedSound, which sets non-default words of every kind
 * the hash reads. The cases fix which inputs count (every stage, every flag, the impulse bytes),
 * which do not (trigger parameters, the sign of zero), and that live values are clamped before
 * hashing.
 */
#include "SoundFingerprint.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>

using namespace morvik;

namespace
{

// One complete input to the hash, starting from the default values and plan with no impulse
// (impulse hash 0).
struct Sound
{
    ParameterValues values = defaultParameterValues();
    Plan plan = processorDefaultPlan();
    std::uint64_t impulseHash = 0;

    std::uint64_t fingerprint() const { return soundFingerprint(values, plan, impulseHash); }
};

std::uint64_t hashOf(std::string_view bytes)
{
    // Hashes the raw bytes of the view with no terminator, so "RIFF" hashes four bytes.
    return impulseBytesHash(bytes.data(), bytes.size());
}

// A sound that differs from the default in every kind of word the hash reads.
Sound changedSound()
{
    Sound s;
    s.values[paramMix] = 0.5f;
    s.values[paramTone] = -0.75f;
    s.values[paramTimeFreeMs] = 1000.0f;
    s.plan.count = 3;
    s.plan.seed = 0xffffffffu;
    s.plan.algorithm = algorithmGlide;
    s.plan.routing = routingCross;
    s.plan.room = roomImpulse;
    s.plan.throwOnly = true;
    s.plan.stages[0].action = actionMove;
    s.plan.stages[0].levelDb = -3.0f;
    s.plan.stages[0].pan = -0.5f;
    s.plan.stages[0].mute = true;
    // Stages 4 and 7 lie beyond the count of 3, yet their fields still feed the fingerprint, as
    // the stage-beyond-the-count case below relies on.
    s.plan.stages[4].lengthMs = 120.0f;
    s.plan.stages[4].legacyEchoStrength = true;
    s.plan.stages[7].action = actionReturn;
    s.plan.stages[7].toneOffset = 0.25f;
    s.plan.stages[7].outputMuted = true;
    s.impulseHash = hashOf("RIFF");
    return s;
}

} // namespace

// Expected values worked out independently from the word-hash definition.
TEST(SoundFingerprint, MatchesValuesWorkedOutByHand)
{
    // The three constants are fixed results, so any change to the word order or encoding of the
    // hash breaks them.
    EXPECT_EQ(Sound{}.fingerprint(), 0x71af146b1779c444ull);
    EXPECT_EQ(hashOf("RIFF"), 0xf3449c2c980f8250ull);
    EXPECT_EQ(changedSound().fingerprint(), 0x2f19e9a6eaeaaf3eull);
}

TEST(SoundFingerprint, ImpulseHashIsZeroWithoutBytes)
{
    EXPECT_EQ(impulseBytesHash(nullptr, 0), 0u);
}

TEST(SoundFingerprint, TriggersAndSignOfZeroDoNotCount)
{
    const auto reference = changedSound().fingerprint();

    auto pressed = changedSound();
    // Trigger parameters are left out of the hash, so pressing them leaves the fingerprint equal.
    pressed.values[paramThrowTrigger] = 1.0f;
    pressed.values[paramPanicTrigger] = 1.0f;
    EXPECT_EQ(pressed.fingerprint(), reference);

    auto zeros = Sound{};
    auto negativeZeros = Sound{};
    // Minus zero must hash like plus zero, both in a parameter and in stage fields.
    negativeZeros.values[paramSwing] = -0.0f;
    negativeZeros.plan.stages[2].levelDb = -0.0f;
    negativeZeros.plan.stages[6].pan = -0.0f;
    EXPECT_EQ(negativeZeros.fingerprint(), zeros.fingerprint());
}

TEST(SoundFingerprint, LiveValuesAreClampedAndNonFiniteTakesTheDefault)
{
    const auto reference = Sound{}.fingerprint();

    auto outOfRange = Sound{};
    // NaN swing takes its default and a mix of 7 clamps to 1, so this sound must equal one with
    // only mix set to 1.
    outOfRange.values[paramSwing] = std::numeric_limits<float>::quiet_NaN();
    outOfRange.values[paramMix] = 7.0f;
    auto clamped = Sound{};
    clamped.values[paramMix] = 1.0f;
    EXPECT_EQ(outOfRange.fingerprint(), clamped.fingerprint());
    // Guards against the clamped value simply collapsing to the default.
    EXPECT_NE(clamped.fingerprint(), reference);
}

TEST(SoundFingerprint, ChangingAValueAndBackRestoresTheFingerprint)
{
    auto s = changedSound();
    const auto reference = s.fingerprint();
    s.values[paramFeedback] = 0.9f;
    EXPECT_NE(s.fingerprint(), reference);
    // Restoring the original value must give the original fingerprint, so the hash depends only on
    // the current sound.
    s.values[paramFeedback] = changedSound().values[paramFeedback];
    EXPECT_EQ(s.fingerprint(), reference);
}

TEST(SoundFingerprint, EveryPartOfTheSoundChangesIt)
{
    struct Case
    {
        const char* what;
        void (*edit)(Sound&);
    };
    // Each edit alters one field of changedSound to a different value; a collision reports the
    // part whose change was lost.
    const Case cases[] = {
        {"parameter", [](Sound& s) { s.values[paramHold] = 1.0f; }},
        {"count", [](Sound& s) { s.plan.count = 4; }},
        {"seed", [](Sound& s) { s.plan.seed = 0; }},
        {"algorithm", [](Sound& s) { s.plan.algorithm = algorithmHiFi; }},
        {"routing", [](Sound& s) { s.plan.routing = routingPingL; }},
        {"room", [](Sound& s) { s.plan.room = roomConcertHall; }},
        {"throwOnly", [](Sound& s) { s.plan.throwOnly = false; }},
        {"other impulse bytes", [](Sound& s) { s.impulseHash = hashOf("RIFX"); }},
        {"stage beyond the count", [](Sound& s) { s.plan.stages[5].intensity = 0.75f; }},
        {"action", [](Sound& s) { s.plan.stages[1].action = actionGhost; }},
        {"mute", [](Sound& s) { s.plan.stages[1].mute = true; }},
        {"duckSensitivity", [](Sound& s) { s.plan.stages[1].duckSensitivity = 2.0f; }},
        {"legacy flag alone", [](Sound& s) { s.plan.stages[2].legacyEchoStrength = true; }},
        {"muted wet alone", [](Sound& s) { s.plan.stages[2].outputMuted = true; }},
    };
    const auto reference = changedSound().fingerprint();
    for (const auto& c : cases)
    {
        auto s = changedSound();
        c.edit(s);
        EXPECT_NE(s.fingerprint(), reference) << c.what;
    }
}

TEST(SoundFingerprint, StageFlagsAreNotInterchangeable)
{
    // The legacy flag counts by stage position and not as a single plan-wide bit, and it differs
    // from outputMuted on the same stage.
    auto legacyOnFirst = Sound{};
    legacyOnFirst.plan.stages[0].legacyEchoStrength = true;
    auto legacyOnSecond = Sound{};
    legacyOnSecond.plan.stages[1].legacyEchoStrength = true;
    auto mutedOnFirst = Sound{};
    mutedOnFirst.plan.stages[0].outputMuted = true;
    EXPECT_NE(legacyOnFirst.fingerprint(), legacyOnSecond.fingerprint());
    EXPECT_NE(legacyOnFirst.fingerprint(), mutedOnFirst.fingerprint());
}

TEST(SoundFingerprint, TextIsLowerCaseHexWithoutLeadingZeros)
{
    // Zero prints as a single digit rather than an empty string.
    EXPECT_EQ(fingerprintText(0), "0");
    EXPECT_EQ(fingerprintText(0x00ab), "ab");
    EXPECT_EQ(fingerprintText(0xffffffffffffffffull), "ffffffffffffffff");
    EXPECT_EQ(fingerprintText(0x2f19e9a6eaeaaf3eull), "2f19e9a6eaeaaf3e");
}
