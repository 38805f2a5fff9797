/*
 * Checks the editor's timed refresh, where each pass reads processor telemetry and parameters into
 * a Readout holding the status line, meter levels and peaks, idle state and repaint counters.
 * RunningEditor stands in for a playing host by bumping the written-sample counter and peak holds
 * before a pass, while the recorder's clock moves 1000/30 ms per pass. Hold times, idle timeouts
 * and decays are therefore counted in whole passes. Tests read the Readout rather than pixels.
 */
#include "OutsideRecorder.h"
#include "PageTestSupport.h"

#include <cmath>

namespace
{

// A processor whose audio side reports through its telemetry as a running host would,
// with a clock the test moves 33 ms per pass.
struct RunningEditor
{
    // Declared before the fixture, so it is built before the editor and destroyed after it.
    OutsideRecorder outside;
    EditorFixture f;

    RunningEditor()
    {
        // At 120 BPM the default division asks for 375 ms, which matches engineDelayMs, so no
        // TRANSITION suffix appears.
        f.processor.hostBpm = 120.0;
        f.processor.tempoFallback = false;
        f.processor.engineDelayMs = 375.0;
    }

    // One pass after a block of audio went through.
    MorVikAudioProcessorEditor::Readout audioPass(float inputPeak = 0.0f, float outputPeak = 0.0f)
    {
        // The written-sample count growing between passes is what marks audio as running; a count
        // that drops, as in the reset test, clears the peaks instead.
        f.processor.engineSamplesWritten += 1600;
        f.processor.inputPeakHold = inputPeak;
        f.processor.outputPeakHold = outputPeak;
        return pass();
    }

    MorVikAudioProcessorEditor::Readout pass()
    {
        // 1000/30 is 33.3 ms per pass, so 9 passes make 300 ms and 21 passes make 700 ms.
        outside.advance(1000.0 / 30.0);
        f.tick();
        return f.window().readout();
    }
};

} // namespace

TEST(Refresh, AProcessorThatHasNotRunReadsAsAnIdleHost)
{
    OutsideRecorder outside;
    EditorFixture f;
    const auto r = f.window().readout();
    // With no audio yet, the tempo reads as FALLBACK and the line ends in HOST IDLE, but this is
    // not a warning.
    EXPECT_EQ(r.status, "RUN  |  120.00 BPM / FALLBACK  |  375.00 ms  |  HOST IDLE");
    EXPECT_FALSE(r.statusWarning);
    EXPECT_TRUE(r.meterIdle);
}

TEST(Refresh, WhileAudioRunsTheStatusShowsTheHostTempoAndIdleComesBackAfter300Ms)
{
    RunningEditor e;
    auto r = e.audioPass();
    EXPECT_EQ(r.status, "RUN  |  120.00 BPM / HOST  |  375.00 ms");
    EXPECT_FALSE(r.meterIdle);
    for (int pass = 0; pass < 9; ++pass) // 9 x 33.3 ms = 300 ms: not yet idle
        r = e.pass();
    EXPECT_FALSE(r.meterIdle);
    // The tenth pass puts 333 ms since the audio pass, past 300 ms, so idle needs strictly more
    // than 300 ms without new samples.
    r = e.pass();
    EXPECT_TRUE(r.meterIdle);
    EXPECT_EQ(r.status, "RUN  |  120.00 BPM / HOST  |  375.00 ms  |  HOST IDLE");
}

TEST(Refresh, TheStatusFollowsTheParametersTelemetryAndPlan)
{
    RunningEditor e;
    // 11.5 rounds to index 12, which is 1/4, so the wanted delay is 500 ms and the engine's 498.5
    // ms shows as a transition.
    e.f.setRaw(morvik::paramTimeDivision, 11.5f); // halves round away from zero: 1/4
    e.f.processor.engineDelayMs = 498.5;
    EXPECT_EQ(e.audioPass().status,
              "RUN  |  120.00 BPM / HOST  |  500.00 ms  |  TRANSITION 498.5 ms");

    e.f.setParameter("internal_bypass", 1.0f);
    e.f.setParameter("hold", 1.0f);
    e.f.setParameter("bypass_tail", 1.0f);
    // Bypass outranks the hold parameter, and a bypass tail of 1 reads as CUT.
    EXPECT_TRUE(e.audioPass().status.startsWith("BYPASS / CUT  |  "));
    e.f.setParameter("internal_bypass", 0.0f);
    e.f.processor.engineHolding = true;
    EXPECT_TRUE(e.audioPass().status.startsWith("HOLD  |  "));
    e.f.processor.engineHolding = false;
    auto plan = e.f.plan();
    plan.throwOnly = true;
    e.f.processor.setPlan(plan, false);
    EXPECT_TRUE(e.audioPass().status.startsWith("THROW ONLY / READY  |  "));

    e.f.setParameter("sync", 0.0f);
    e.f.setParameter("time_free_ms", 250.0f);
    e.f.processor.engineDelayMs = 250.0;
    // With SYNC off, the 250 ms free time is both wanted and actual, so the line carries no
    // transition.
    EXPECT_EQ(e.audioPass().status, "THROW ONLY / READY  |  120.00 BPM / HOST  |  250.00 ms");

    e.f.processor.engineTimeLimited = true;
    auto r = e.audioPass();
    // A limit replaces the whole line and raises the warning flag; sidechain missing then takes
    // its place while both are set.
    EXPECT_EQ(r.status, "TIME LIMITED  |  Requested interval exceeds the 16-second history.");
    EXPECT_TRUE(r.statusWarning);
    e.f.processor.sidechainMissing = true;
    r = e.audioPass();
    EXPECT_EQ(r.status, "SIDECHAIN MISSING  |  Connect a host sidechain or choose INPUT.");
    EXPECT_TRUE(r.statusWarning);
    e.f.processor.sidechainMissing = false;
    e.f.processor.engineTimeLimited = false;
    EXPECT_FALSE(e.audioPass().statusWarning);
}

TEST(Refresh, APeakHoldsForTheMeterResponseThenFalls)
{
    RunningEditor e;
    e.f.processor.meterMs = 700.0f;
    auto r = e.audioPass(0.5f, 0.25f);
    EXPECT_EQ(r.meterPeak[0], 0.5f);
    EXPECT_EQ(r.meterLevel[0], 0.5f); // sample-peak mode shows the peak
    EXPECT_EQ(r.meterPeak[1], 0.25f);
    // Along with the first pass, 21 more bring the total to 700 ms and the peak still holds; the
    // 22nd, at 733 ms, is the first to fall.
    for (int pass = 0; pass < 21; ++pass)
        r = e.audioPass();
    EXPECT_EQ(r.meterPeak[0], 0.5f);
    r = e.audioPass();
    // The factor is one pass of the exp(-(1000/30)/300) fall used in the RMS test below, so the
    // fall begins only once the hold has run out.
    EXPECT_FLOAT_EQ(r.meterPeak[0], 0.5f * 0.89483935f);

    // A peak that arrived between passes is taken once.
    e.f.processor.meterMs = 250.0f;
    r = e.audioPass(0.9f);
    EXPECT_EQ(r.meterPeak[0], 0.9f);
    // The editor zeroes the processor's peak hold after reading it, so a peak is not taken again
    // on the next pass.
    EXPECT_EQ(e.f.processor.inputPeakHold.load(), 0.0f);
}

TEST(Refresh, RmsModesShowTheEngineRmsAndItFallsWhileIdle)
{
    RunningEditor e;
    e.f.processor.inputMeterMode = 1;
    e.f.processor.outputMeterMode = 2;
    e.f.processor.engineInputRms = 0.3f;
    e.f.processor.engineOutputRms = 0.2f;
    auto r = e.audioPass(0.6f, 0.7f);
    EXPECT_EQ(r.meterMode[0], 1);
    EXPECT_EQ(r.meterMode[1], 2);
    // In both RMS modes the level comes from the engine's RMS, while the peak still comes from the
    // peak hold.
    EXPECT_EQ(r.meterLevel[0], 0.3f);
    EXPECT_EQ(r.meterLevel[1], 0.2f);
    EXPECT_EQ(r.meterPeak[1], 0.7f);

    for (int pass = 0; pass < 10; ++pass)
        r = e.pass(); // idle from the tenth pass on
    EXPECT_TRUE(r.meterIdle);
    // Ten idle passes give only one pass of fall, so the RMS level stays put until the meter goes
    // idle and falls from there.
    EXPECT_NEAR(r.meterLevel[0], 0.3 * std::exp(-(1000.0 / 30.0) / 300.0), 1.0e-3);
}

TEST(Refresh, AnEngineResetClearsThePeaks)
{
    RunningEditor e;
    auto r = e.audioPass(0.8f, 0.8f);
    EXPECT_EQ(r.meterPeak[0], 0.8f);
    e.f.processor.engineSamplesWritten = 0;
    r = e.pass();
    EXPECT_EQ(r.meterPeak[0], 0.0f);
    EXPECT_EQ(r.meterPeak[1], 0.0f);
}

TEST(Refresh, NothingRepaintsWhenNothingChanged)
{
    RunningEditor e;
    // The baseline is taken from the second pass, after the first pass has set the counters going.
    e.pass();
    auto before = e.pass();
    for (int pass = 0; pass < 5; ++pass)
    {
        const auto r = e.pass();
        EXPECT_EQ(r.meterRepaints, before.meterRepaints);
        EXPECT_EQ(r.pageRepaints, before.pageRepaints);
    }

    // Audio moving the meters repaints them, not the page.
    before = e.audioPass(0.5f);
    const auto moved = e.audioPass(0.7f);
    // A changed peak costs exactly one meter repaint and leaves the page untouched.
    EXPECT_EQ(moved.meterRepaints, before.meterRepaints + 1);
    EXPECT_EQ(moved.pageRepaints, before.pageRepaints);

    // A sound change repaints the page.
    e.f.setParameter("mix", 0.6f);
    // A parameter change costs exactly one page repaint.
    EXPECT_EQ(e.audioPass(0.7f).pageRepaints, moved.pageRepaints + 1);

    // A meter mode change repaints the meters.
    const auto plain = e.audioPass(0.7f);
    e.f.processor.inputMeterMode = 2;
    EXPECT_EQ(e.audioPass(0.7f).meterRepaints, plain.meterRepaints + 1);
}
