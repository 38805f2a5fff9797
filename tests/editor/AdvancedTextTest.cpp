/*
 * Checks the plain text and choice helpers used by the advanced pages. These are how a stage field
 * turns a value into text and typed text back into a value, how seeds are read and written, which
 * action a stage really plays under each behaviour, and what the live status lines say for given
 * parameter values. Every test is table-driven and includes NaN, infinity, out-of-range and
 * malformed input. Results are compared with exact strings, colours or numbers, so any change of
 * wording or rounding in the helpers has to be made here too.
 */
#include "editor/advanced/EffectiveAction.h"
#include "editor/advanced/LiveTexts.h"
#include "editor/advanced/SeedText.h"
#include "editor/advanced/StageFieldText.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// A quiet NaN for the live-value helpers. Each tested helper maps it to a fixed result rather than
// passing it on: behaviour 0, sync shown as on, the "follows your input" hint and a grey output
// colour.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(StageFieldText, ValuesReadAsTheFieldsShowThem)
{
    struct Case
    {
        int field;
        double value;
        const char* text;
    };
    // Each case is {field index, value, expected text}; the field numbers are raw indices, so
    // reordering the fields breaks this table.
    const Case cases[] = {
        {0, 0.0, "0.0 dB"},    {0, -6.26, "-6.3 dB"}, {0, 6.0, "6.0 dB"},     {0, -0.0, "0.0 dB"},
        {1, -0.35, "L 35 %"},  {1, 0.35f, "R 35 %"}, // the float a stage holds, not 0.35 exactly
        {1, 0.0, "Center"},    {1, 0.0049, "Center"}, {1, -0.0049, "Center"}, {1, 0.01, "R 1 %"},
        {1, -1.0, "L 100 %"},  {2, 0.35f, "35 %"},    {2, 0.0, "0 %"},        {3, 0.5, "50 %"},
        {4, 45.0, "45 ms"},    {4, 250.0, "250 ms"},  {5, -0.5, "-50 %"},     {5, -0.0, "0 %"},
        {6, 0.123f, "12.3 %"}, {7, 2.0, "200 %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stageFieldText(c.field, c.value), c.text)
            << "field " << c.field << " " << c.value;
}

// Parsing rules the cases pin. A leading L or l makes the result negative whatever sign follows
// ("L -30" gives -0.3). R makes it positive ("R -40" gives 0.4), and a bare number keeps its own
// sign. Percent fields divide by 100 ("150" gives 1.5), and text with no number, or empty text,
// reads as 0.
TEST(StageFieldText, TypedTextsReadAsTheFieldValues)
{
    struct Case
    {
        int field;
        const char* text;
        double value;
    };
    // "3 5" reads as 35 once the space is dropped, then 0.35 after the percent division.
    const Case cases[] = {
        {0, "-6 dB", -6.0},   {0, "+3.5", 3.5},    {0, "loud", 0.0},   {0, "", 0.0},
        {1, "L25", -0.25},    {1, "l 25", -0.25},  {1, "L -30", -0.3}, {1, "r 40", 0.4},
        {1, "R -40", 0.4},    {1, "-20", -0.2},    {1, "0", 0.0},      {1, "Center", 0.0},
        {1, "L 35 %", -0.35}, {2, "35 %", 0.35},   {2, "3 5", 0.35}, // the space goes first
        {3, "abc", 0.0},      {4, "120ms", 120.0}, {5, "-50 %", -0.5}, {7, "150", 1.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(stageFieldValue(c.field, c.text), c.value)
            << "field " << c.field << " '" << c.text << "'";
}

// Round trip over every field: format a value, parse the text, and expect the same value back.
// Every field other than Level must print enough digits to return within 1e-9.
TEST(StageFieldText, EveryShownTextReadsBackToItsValue)
{
    for (int field = 0; field < stageFieldCount; ++field)
    {
        const auto& range = stageFieldRanges[static_cast<std::size_t>(field)];
        // Stepping seven steps at a time keeps the sweep short while still starting at the
        // minimum. The bound is inclusive, but the value is accumulated in floating point, so the
        // maximum itself may be skipped.
        for (double value = range.minimum; value <= range.maximum; value += range.step * 7.0)
        {
            // Level shows one decimal place, so it reads back within half of one.
            const double within = field == fieldLevel ? 0.05 + 1e-9 : 1e-9;
            EXPECT_NEAR(stageFieldValue(field, stageFieldText(field, value)), value, within)
                << "field " << field << " " << value;
        }
    }
}

// Seed text is read as a 64-bit decimal prefix and then cut to its low 32 bits. 4294967296 is 2^32
// and gives 0, and 9999999999 minus 2·2^32 leaves 1410065407. Parsing stops at the first non-digit
// ("12abc" gives 12), and text with no leading digit gives 0.
TEST(SeedText, SeedsAreReadAs64BitNumbersAndNarrowed)
{
    struct Case
    {
        const char* text;
        std::uint32_t seed;
    };
    const Case cases[] = {
        {"", 0u},
        {"5", 5u},
        {"007", 7u},
        {"4294967295", 4294967295u},
        {"4294967296", 0u},
        {"9999999999", 1410065407u},
        {"99999999999999999999999", 4135583743u}, // longer than any 64-bit number: wraps
        {"12abc", 12u},
        {"abc", 0u},
    };
    // Each seed is compared as an unsigned 32-bit value, so the wrapped results must match
    // exactly.
    for (const auto& c : cases)
        EXPECT_EQ(seedFromText(c.text), c.seed) << "'" << c.text << "'";
    // Writing back uses the full unsigned range: the largest seed prints with no sign and zero
    // prints as "0".
    EXPECT_EQ(seedText(4294967295u), "4294967295");
    EXPECT_EQ(seedText(0u), "0");
}

// Every behaviour, action and step parity: only a plain REPLY is ever replaced.
TEST(EffectiveAction, OnlyReplyTakesTheBehavioursPattern)
{
    using namespace morvik;
    // Expected for REPLY, per behaviour: {even step, odd step}.
    const int replyAllReplies[4][2] = {{actionReply, actionReply},
                                       {actionReply, actionGhost},
                                       {actionReply, actionReply},
                                       {actionStutter, actionReverse}};
    // Sweeps all four behaviours, all eight action codes, and one even and one odd step. Any
    // action other than REPLY must come back unchanged. For REPLY, the row for the behaviour is
    // indexed by step % 2.
    for (int behaviour = 0; behaviour < 4; ++behaviour)
        for (int action = 0; action < 8; ++action)
            for (int step : {2, 3})
            {
                // Only the stage under test is set, and the others keep the default, which the
                // next test shows acts as REPLY. So under FRACTURE the whole counted plan is REPLY
                // exactly when the tested action is.
                Plan plan;
                plan.count = 8;
                // Steps 2 and 3 are both below the count of 8, so the changed stage is always a
                // counted one.
                plan.stages[static_cast<std::size_t>(step)].action = action;
                const int expected =
                    action == actionReply ? replyAllReplies[behaviour][step % 2] : action;
                EXPECT_EQ(effectiveAction(plan, step, behaviour), expected)
                    << "behaviour " << behaviour << " action " << action << " step " << step;
            }
}

// FRACTURE replaces REPLY with stutter on even steps and reverse on odd steps only while every
// stage below the count is REPLY. One counted stage with another action turns the pattern off for
// all steps, and stages at or beyond the count are ignored.
TEST(EffectiveAction, FractureLeavesReplyAloneOnceAnyCountedStageHasAnAction)
{
    using namespace morvik;
    Plan plan;
    plan.count = 4;
    // Index 6 is past the count of 4, so this darken leaves the FRACTURE pattern in place below.
    plan.stages[6].action = actionDarken; // beyond the count: does not count
    EXPECT_EQ(effectiveAction(plan, 0, behaviourFracture), actionStutter);
    EXPECT_EQ(effectiveAction(plan, 1, behaviourFracture), actionReverse);
    // Stage 3 is the last counted stage, so setting it is enough to switch the pattern off for
    // steps 0 and 1.
    plan.stages[3].action = actionMove;
    EXPECT_EQ(effectiveAction(plan, 0, behaviourFracture), actionReply);
    EXPECT_EQ(effectiveAction(plan, 1, behaviourFracture), actionReply);
    EXPECT_EQ(effectiveAction(plan, 1, behaviourGroove), actionGhost)
        << "GROOVE looks at the stage alone";
}

// sliceMatters is true for exactly the codes 1, 4 and 5 among the eight, and false for all others.
TEST(EffectiveAction, TheSliceMattersForGhostStutterAndReverseOnly)
{
    for (int action = 0; action < 8; ++action)
        EXPECT_EQ(sliceMatters(action), action == 1 || action == 4 || action == 5) << action;
}

// The live behaviour value is rounded to the nearest integer (1.4 gives 1, 1.6 gives 2) and
// clamped to 0..3 (-2 gives 0, 9 gives 3). NaN and positive infinity both give 0 rather than the
// top of the range.
TEST(EffectiveAction, TheLiveBehaviourIsClampedRoundedAndDefaulted)
{
    const std::pair<float, int> cases[] = {
        {0.0f, 0},  {1.4f, 1}, {1.6f, 2},       {3.0f, 3},
        {-2.0f, 0}, {9.0f, 3}, {notANumber, 0}, {std::numeric_limits<float>::infinity(), 0}};
    for (const auto& [live, behaviour] : cases)
        EXPECT_EQ(behaviourOf(live), behaviour) << live;
}

// A non-empty failure text takes priority and shows in orange. Without one, the file name shows in
// white, and with neither, a fixed prompt shows in white.
TEST(LiveTexts, TheImpulseLineShowsAFailureFirstThenTheName)
{
    const auto failed = impulseLine(unsupportedWavText, "Hall.wav");
    EXPECT_EQ(failed.text, unsupportedWavText);
    EXPECT_EQ(failed.colour, liveColours::orange);
    const auto named = impulseLine({}, "Hall.wav");
    EXPECT_EQ(named.text, "Hall.wav");
    EXPECT_EQ(named.colour, liveColours::white);
    const auto none = impulseLine({}, {});
    EXPECT_EQ(none.text, "Choose a mono or stereo room recording.");
    EXPECT_EQ(none.colour, liveColours::white);
}

// The length is printed in milliseconds with one decimal place (1234.56 gives "1234.6 ms"),
// followed by the channel count. The limits and the second line are fixed text.
TEST(LiveTexts, TheImpulseDetailsShowLengthAndChannels)
{
    EXPECT_EQ(impulseDetails(0.0f, 0),
              "WAV / up to 3 s and 2 MiB / 0.0 ms / 0 ch.\nEmbedded in the preset and song.");
    EXPECT_EQ(impulseDetails(1234.56f, 2),
              "WAV / up to 3 s and 2 MiB / 1234.6 ms / 2 ch.\nEmbedded in the preset and song.");
}

// Sync counts as on only above 0.5, so 0.5 itself and any negative value show the free-time text,
// while NaN falls back to on.
TEST(LiveTexts, TheSyncHintFollowsTheLiveSyncValue)
{
    const juce::String on = "SYNC is on. Switch SYNC off to use free time.";
    const juce::String off = "Free milliseconds. Musical sync is switched off.";
    EXPECT_EQ(syncHint(1.0f), on);
    EXPECT_EQ(syncHint(0.51f), on);
    EXPECT_EQ(syncHint(0.5f), off);
    EXPECT_EQ(syncHint(0.0f), off);
    EXPECT_EQ(syncHint(-4.0f), off);
    EXPECT_EQ(syncHint(notANumber), on) << "the default is on";
}

// A missing sidechain always wins, whatever the duck source. With the sidechain present, a source
// of 1 shows the connected text, and 0 or NaN shows the input-following text.
TEST(LiveTexts, AMissingSidechainWarnsWhateverTheDuckSource)
{
    for (float source : {0.0f, 1.0f, notANumber})
    {
        const auto hint = sidechainHint(true, source);
        EXPECT_EQ(hint.text, "SIDECHAIN MISSING - connect a source in your host.");
        EXPECT_EQ(hint.colour, liveColours::orange);
    }
    EXPECT_EQ(sidechainHint(false, 1.0f).text, "Sidechain connected. Set DUCK on the main page.");
    EXPECT_EQ(sidechainHint(false, 0.0f).text, "Follows your input. Set DUCK on the main page.");
    EXPECT_EQ(sidechainHint(false, notANumber).text,
              "Follows your input. Set DUCK on the main page.");
    EXPECT_EQ(sidechainHint(false, 1.0f).colour, liveColours::grey);
}

// Only a gain strictly above 1.0 switches to the orange warning, so exactly 1.0 stays grey. NaN is
// treated as no warning.
TEST(LiveTexts, TheOutputWarningStartsAboveFullScale)
{
    const auto safe = outputHint(1.0f);
    EXPECT_EQ(safe.text,
              "Final gain after the dry/wet mix.\nKeep headroom for the next processor.");
    EXPECT_EQ(safe.colour, liveColours::grey);
    const auto hot = outputHint(1.01f);
    EXPECT_EQ(hot.text,
              "Final gain after the dry/wet mix.\nLevel above 0 dBFS - reduce output gain.");
    EXPECT_EQ(hot.colour, liveColours::orange);
    EXPECT_EQ(outputHint(notANumber).colour, liveColours::grey);
}

// An out-of-range room index shows the hint of the nearest end: -2 gives the first text and 7
// gives the last.
TEST(LiveTexts, ARoomOutsideTheRangeShowsTheNearestHint)
{
    EXPECT_EQ(roomHint(-2), "Original stereo width and movement.");
    EXPECT_EQ(roomHint(2), "A wider, longer tail for sustained sounds.");
    EXPECT_EQ(roomHint(7), "Convolves the echoes with your selected WAV.");
}
