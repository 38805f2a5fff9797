/*
 * Checks the two plain functions behind the editor's status line. composeStatus turns a
 * StatusInputs into text plus a warning flag, and wantedDelayMs works out the delay that SYNC,
 * division, free time and tempo ask for. Both tests are tables whose cases each start from a fresh
 * baseline, so each case shows one rule. The first status rule that applies picks the head of the
 * line, and tempo and delay follow unless a warning replaces the whole line.
 */
#include "editor/page/StatusLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace
{

// 120 BPM from the host, SYNC on at 1/4, nothing else active: the plain running line.
StatusInputs running()
{
    // Wanted and actual delay are both 500 ms, so the plain line carries no TRANSITION suffix.
    StatusInputs in;
    in.bpm = 120.0;
    in.tempoFallback = false;
    in.wantedMs = 500.0;
    in.delayMs = 500.0;
    in.hostIdle = false;
    return in;
}

struct StatusCase
{
    const char* name;
    // Each edit is applied to a fresh copy of running(), so no case leaks into the next.
    std::function<void(StatusInputs&)> change;
    const char* text;
    bool warning;
};

} // namespace

TEST(StatusLine, TheFirstRuleThatAppliesWins)
{
    // Each case sets its own flag together with ones it must outrank; TRANSITION appears when the
    // delay is 1.5 ms off its target but not when it is 0.5 ms off.
    const std::vector<StatusCase> cases{
        {"running", [](StatusInputs&) {}, "RUN  |  120.00 BPM / HOST  |  500.00 ms", false},
        {"sidechain missing",
         [](StatusInputs& in)
         {
             // With all three set, sidechain missing wins, and its warning replaces tempo and
             // delay.
             in.sidechainMissing = true;
             in.timeLimited = true;
             in.bypassOn = true;
         },
         "SIDECHAIN MISSING  |  Connect a host sidechain or choose INPUT.", true},
        {"time limited", [](StatusInputs& in) { in.timeLimited = true; },
         "TIME LIMITED  |  Requested interval exceeds the 16-second history.", true},
        {"bypass spills",
         [](StatusInputs& in)
         {
             in.bypassOn = true;
             // Bypass outranks hold, and with the baseline tail the line reads SPILL.
             in.holding = true;
         },
         "BYPASS / SPILL  |  120.00 BPM / HOST  |  500.00 ms", false},
        {"bypass cuts",
         [](StatusInputs& in)
         {
             in.bypassOn = true;
             in.bypassTail = 1.0f;
         },
         "BYPASS / CUT  |  120.00 BPM / HOST  |  500.00 ms", false},
        {"bypass at half a tail spills",
         [](StatusInputs& in)
         {
             in.bypassOn = true;
             // A tail of 0.49 still spills, while 1.0 cuts.
             in.bypassTail = 0.49f;
         },
         "BYPASS / SPILL  |  120.00 BPM / HOST  |  500.00 ms", false},
        {"hold",
         [](StatusInputs& in)
         {
             in.holding = true;
             // Hold outranks an open throw.
             in.throwOpen = true;
         },
         "HOLD  |  120.00 BPM / HOST  |  500.00 ms", false},
        {"throw capture",
         [](StatusInputs& in)
         {
             in.throwOpen = true;
             in.throwOnly = true;
         },
         "THROW CAPTURE  |  120.00 BPM / HOST  |  500.00 ms", false},
        {"throw only", [](StatusInputs& in) { in.throwOnly = true; },
         "THROW ONLY / READY  |  120.00 BPM / HOST  |  500.00 ms", false},
        {"fallback tempo",
         [](StatusInputs& in)
         {
             in.tempoFallback = true;
             in.bpm = 120.0;
         },
         "RUN  |  120.00 BPM / FALLBACK  |  500.00 ms", false},
        {"host idle",
         [](StatusInputs& in)
         {
             in.hostIdle = true;
             // A host-idle line shows no TRANSITION even though 10 ms is far from the wanted 500
             // ms.
             in.delayMs = 10.0;
         },
         "RUN  |  120.00 BPM / HOST  |  500.00 ms  |  HOST IDLE", false},
        {"transition", [](StatusInputs& in) { in.delayMs = 498.5; },
         "RUN  |  120.00 BPM / HOST  |  500.00 ms  |  TRANSITION 498.5 ms", false},
        {"within a millisecond", [](StatusInputs& in) { in.delayMs = 499.5; },
         "RUN  |  120.00 BPM / HOST  |  500.00 ms", false},
        {"odd tempo",
         [](StatusInputs& in)
         {
             // BPM is printed with two decimals, so 97.126 becomes 97.13.
             in.bpm = 97.126;
             in.wantedMs = 617.76;
             in.delayMs = 617.76;
         },
         "RUN  |  97.13 BPM / HOST  |  617.76 ms", false},
    };
    for (const auto& c : cases)
    {
        // Names the failing case in the test output.
        SCOPED_TRACE(c.name);
        auto in = running();
        c.change(in);
        const auto line = composeStatus(in);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.warning, c.warning);
    }
}

TEST(StatusLine, TheWantedDelayFollowsSyncDivisionAndFreeTime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float sync, division, freeMs;
        double bpm, beatsPerBar, ms;
    };
    // Division indices: 12 is 1/4, one beat or 500 ms at 120 BPM; 18 is one bar and 19 two bars,
    // scaled by beats per bar; 10 is 1/8D, three-quarters of a beat or 375 ms. Indices round away
    // from zero, non-finite ones fall back to 10, and those above 19 clamp to 19. SYNC above 0.5
    // or not finite counts as on. Free time is held between 1 and 4000 ms, and a non-finite free
    // time gives the 328.47 ms default. Any result is capped at the 16000 ms history.
    const std::vector<Case> cases{
        {1.0f, 12.0f, 0.0f, 120.0, 4.0, 500.0},     // 1/4
        {1.0f, 18.0f, 0.0f, 120.0, 4.0, 2000.0},    // 1BAR of 4
        {1.0f, 18.0f, 0.0f, 120.0, 3.0, 1500.0},    // 1BAR of 3
        {1.0f, 19.0f, 0.0f, 120.0, 4.0, 4000.0},    // 2BAR
        {1.0f, 19.0f, 0.0f, 20.0, 4.0, 16000.0},    // 24 s, limited to the history
        {1.0f, 11.5f, 0.0f, 120.0, 4.0, 500.0},     // rounds away from zero to 1/4
        {1.0f, 10.49f, 0.0f, 120.0, 4.0, 375.0},    // 1/8D
        {1.0f, nan, 0.0f, 120.0, 4.0, 375.0},       // not finite: 1/8D
        {1.0f, 40.0f, 0.0f, 120.0, 4.0, 4000.0},    // clamped to 2BAR
        {nan, 12.0f, 0.0f, 120.0, 4.0, 500.0},      // not finite SYNC counts as on
        {0.5f, 12.0f, 250.0f, 120.0, 4.0, 250.0},   // 0.5 is off
        {0.0f, 12.0f, 0.5f, 120.0, 4.0, 1.0},       // at least 1 ms
        {0.0f, 12.0f, nan, 120.0, 4.0, 328.47},     // the default free time
        {0.0f, 12.0f, 9000.0f, 120.0, 4.0, 4000.0}, // at most 4 s
    };
    for (const auto& c : cases)
        EXPECT_NEAR(wantedDelayMs(c.sync, c.division, c.freeMs, c.bpm, c.beatsPerBar), c.ms, 1.0e-3)
            << c.sync << " " << c.division << " " << c.freeMs;
}
