#pragma once

#include "DelayEngineReport.h"
#include "DelayEngineSlice.h"
#include "DelayEngineStereo.h"
#include "LinearRamp.h"
#include "Parameters.h"
#include "Plan.h"
#include "SpatialRoom.h"
#include "WetImpulse.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace morvik
{

// The linear gain of the last decibel value converted: pow is costly next to a small host
// block, so a value is converted only when it changes.
struct DecibelCache
{
    float db = 0.0f;
    float gain = 1.0f;

    float gainOf(float newDb)
    {
        if (newDb != db)
        {
            db = newDb;
            gain = static_cast<float>(std::pow(10.0, static_cast<double>(newDb) / 20.0));
        }
        return gain;
    }
};

// The whole real-time signal path: a 16-second stereo history on an absolute sample clock,
// the four delay engines, the feedback loop with its routings, the repeat story, captured
// slices and the wet output stage with its room. `process` never allocates, locks or waits;
// it works in place in sub-blocks of at most 64 samples.
class DelayEngine
{
public:
    static constexpr int maxSubBlock = 64;
    static constexpr int playerCount = 8;
    static constexpr int eventCount = 32;
    static constexpr int smearLineCount = 3;
    static constexpr int diffuserLineCount = 2;
    static constexpr int lineCapacity = 2048;

    // Sizes everything for a rate (may allocate) and resets.
    void prepare(double sampleRate);
    // Forgets all sound without touching history memory.
    void reset();
    // Forgets the wet sound at once while keeping the smoothing state.
    void clearWetHistory(WetImpulse* impulse);
    // One host block in place: outL/outR hold the input on entry and the output on return;
    // outR null means mono. Either sidechain channel may be null. The impulse is borrowed for
    // this call only.
    void process(float* outL, float* outR, const float* sidechainL, const float* sidechainR,
                 int numSamples, const Parameters& parameters, const Plan& plan,
                 WetImpulse* impulse);
    // One interpolated history value at an absolute, fractional sample time (0 left, 1 right;
    // any other channel reads 0).
    float read(int channel, double absoluteSample) const;

    double preparedSampleRate() const { return sampleRate; }
    std::uint64_t historyLength() const { return historySize; }
    int rampSamples() const { return rampLength; }
    int fadeSamples() const { return fadeLength; }

    EngineReport report;

private:
    // Values fixed for one process call.
    struct BlockValues
    {
        const Parameters* parameters = nullptr;
        const Plan* plan = nullptr;
        WetImpulse* impulse = nullptr;
        int targetRoom = 0;
        int shortFadeLength = 1; // 2 ms: output-mute fades and slice levels
        double target = 1.0;     // requested delay in samples, limited
        double maxDelay = 1.0;
        float loopLowpassCoefficient = 0.0f;
        float dcPole = 0.0f;
        float duckAttack = 0.0f;
        float duckRelease = 0.0f;
        float loopLimit = 16.0f;
        // The repeat story's view of the plan and the behaviour.
        int behavior = behaviorEcho;
        float swing = 0.0f;
        int stageCount = 1; // plan count limited to 1..8
        bool anyOutputMuted = false;
        bool hasNonReplyAction = false;
        float driftPan[maxStages]{};
        bool silenced[maxStages]{}; // stages whose slices are discarded or fade out
    };

    // The stage values last turned into ramp targets; invalid at the start of every block so
    // that plan edits are picked up.
    struct StageCache
    {
        bool valid = false;
        int stage = 0;
        float evolve = 0.0f;
        float space = 0.0f;
        float blend = 0.0f;
    };

    // Per-sample values handed from the per-sample pass to the room and output passes.
    struct SubBlock
    {
        int size;
        float inL[maxSubBlock], inR[maxSubBlock], key[maxSubBlock];
        float wetL[maxSubBlock], wetR[maxSubBlock];
        float space[maxSubBlock], mix[maxSubBlock], tail[maxSubBlock], bypass[maxSubBlock];
        float outputGain[maxSubBlock], duck[maxSubBlock], duckSensitivity[maxSubBlock];
        float evolve[maxSubBlock], lowMonoCoefficient[maxSubBlock];
        // The wet's last steps, applied after the per-sample pass: the smear mix (when the
        // smear runs block-wise) and the stage's level and balance.
        float smear[maxSubBlock], stageGain[maxSubBlock], stagePan[maxSubBlock];
    };

    // The sample being produced, as the per-sample steps pass it along.
    struct Frame
    {
        std::uint64_t now;
        float inL, inR;
        float glide;      // glideRamp value
        float crossfade;  // cross-fade position x, 1 when none runs
        bool crossfading; // a cross-fade runs on this sample
        float outputMute;
        float stageBlend; // blend x evolve of the current stage
        float wet[2];
        float smear, stageGain, stagePan; // stored for the block pass
    };

    // The heads' course over a steady stretch, worked out before it runs: how far it goes
    // before an event falls due, each sample's cross-fade position and glide head, and where
    // the interval and the event clock end up.
    struct Stretch
    {
        int length;
        float glide; // glideRamp value, 0 or 1
        // Per sample while a cross-fade runs or the glide head leads.
        float crossfade[maxSubBlock];
        double glideDelay[maxSubBlock];
        double lastGlideDelay, appliedDelay, nextEventTime;
    };

    // Block set-up (DelayEngineBlock.cpp).
    void setUpBlock(const Parameters& p, const Plan& plan, WetImpulse* impulse);
    void setDelayTarget(const Parameters& p);
    void setBlockRampTargets(const Parameters& p, const Plan& plan);
    void setUpFirstBlock(const Plan& plan, WetImpulse* impulse);
    void applyTriggers(const Parameters& p);
    void computeFilterCoefficients();
    void finishReport(const Parameters& p);
    int subBlockLength(int samplesLeft) const;

    // Per-sample pass. Steps marked inline are defined in the file of their concern (the head
    // reads in DelayEngineHeads.h) and used only where that file is compiled in, so the
    // compiler can fold them into the pass.
    void runSamples(SubBlock& sb, const float* inL, const float* inR, const float* keyL,
                    const float* keyR);
    void runSample(SubBlock& sb, int i, const float* inL, const float* inR, const float* keyL,
                   const float* keyR);
    inline void readInput(SubBlock& sb, int i, Frame& fr, const float* inL, const float* inR,
                          const float* keyL, const float* keyR);
    inline void advanceBlockRamps();
    template <class F> void forEachBlockRamp(F f)
    {
        for (LinearRamp* ramp :
             {&feedbackRamp, &mixRamp,  &lowMonoHzRamp,   &fractureRamp,  &evolveRamp,
              &spaceRamp,    &duckRamp, &toneRamp,        &inputGainRamp, &outputGainRamp,
              &bypassRamp,   &holdRamp, &tailGainRamp,    &hifiRamp,      &glideRamp,
              &diffuseRamp,  &swapRamp, &routedWidthRamp, &pingLRamp,     &pingRRamp})
            f(*ramp);
    }
    inline void updateLowMonoCoefficient();
    inline void storeSampleControls(SubBlock& sb, int i) const;
    inline void advanceClock();

    // Delay heads (DelayEngineDelay.cpp, DelayEngineHeads.h).
    struct HistoryPoint
    {
        bool valid, has0, has1, hasm, lagrange;
        float f;
        std::int64_t p0, p1, pm, p2;
    };
    void retargetDelay();
    void updateGlideAndAppliedDelay(Frame& fr);
    double appliedDelayOf(float crossfade, float glide, double glideHead) const;
    inline HistoryPoint locate(double x) const;
    inline float valueAt(const HistoryPoint& pt, int channel) const;
    inline StereoSample readBoth(double x) const;
    // Always inlined: each caller knows some of the point's flags, which then fold away.
    [[gnu::always_inline]] inline StereoSample readPoint(const HistoryPoint& pt) const;
    inline StereoSample readSlice(const SlicePlayer& player, int offset) const;
    inline void readPair(double xa, double xb, StereoSample& a, StereoSample& b) const;
    inline void readHeadRun(double distance, int count, float* left, float* right) const;
    inline void readHeadPoints(const double* x, int count, float* left, float* right) const;
    template <class Distance>
    inline void blendHeadRun(const Stretch& st, Distance distance, float* left, float* right) const;
    template <class Distance>
    inline StereoSample blendHeads(const Frame& fr, Distance distance) const;
    inline StereoSample readLoopHeads(const Frame& fr) const;
    inline StereoSample guardTail(const Frame& fr, StereoSample q) const;
    inline StereoSample readOffsetTaps(const Frame& fr, float timing);
    inline float readWidthTap(const Frame& fr) const;

    // Steady stretches: the per-sample pass in block form; when one can run
    // (DelayEngineSteady.cpp), its steps beside their per-sample forms.
    int planStretch(int count, Stretch& st) const;
    bool heldSteady(int count) const;
    bool stageSteady() const;
    bool headsFarEnough(const Stretch& st) const;
    void runStretch(SubBlock& sb, int from, const Stretch& st, const float* inL, const float* inR,
                    const float* keyL, const float* keyR);
    void readInputRun(SubBlock& sb, int from, int count, const float* inL, const float* inR,
                      const float* keyL, const float* keyR);
    void runLoopRun(const SubBlock& sb, int from, const Stretch& st, float* wetL, float* wetR);
    bool diffuseRun(int count, float* left, float* right);
    inline void guardTailRun(const Stretch& st, float* left, float* right) const;
    void writeHistoryRun(const SubBlock& sb, int from, int count, const float* fbL,
                         const float* fbR);
    void shapeWetRun(SubBlock& sb, int from, const Stretch& st, float* wetL, float* wetR);
    inline void readWidthTapRun(const Stretch& st, float* tap) const;
    void widenRun(float* wetL, float* wetR, const float* tap, int count, float mute,
                  float sp) const;
    void toneRun(float* wetL, float* wetR, int count);
    void storeStretchControls(SubBlock& sb, int from, int count) const;

    // Feedback loop (DelayEngineLoop.cpp).
    void updateCaptureGate();
    void runLoop(Frame& fr);
    inline float diffuse(int channel, std::uint64_t now, float q);
    inline float filterLoop(int channel, float s);
    // What the history is written from, read off the loop's ramps: the channel swap, the loop
    // gain, the input's feed and how much of each channel goes in mono (ping) or as it is.
    struct HistoryFeed
    {
        float swap, loopGain, feedIn, pingL, pingR, own;
    };
    HistoryFeed historyFeed() const;
    inline void writeHistory(const Frame& fr, float fbL, float fbR);
    inline void storeHistoryValue(int channel, float w);
    inline void advanceDiffuser();

    // Repeat story: start and behaviour changes (DelayEngineStory.cpp), the event clock
    // (DelayEngineEvents.cpp), the stage values (DelayEngineStages.cpp).
    void applyBehaviourChange(int behavior);
    void startStory(const Frame& fr); // while the story is not running
    bool repeatEventDue() const
    {
        return storyRunning && nextEventTime <= static_cast<double>(samplesWritten) + 0.5;
    }
    void fireRepeatEvent(); // when an event is due
    int sliceActionOf(int stage) const;
    void launchSlice(int stage, int action);
    double swingShift() const;
    void prepareStageValues(const Parameters& p, const Plan& plan);
    void updateStageValues(Frame& fr);
    void updateOutputMuteTarget(const Stage& st);
    void setStageTargets(const Stage& st, int stage, float e, float sp, float blend);
    float smearTarget(const Stage& st, int stage, float blend) const;

    // Captured slices (DelayEngineSlices.cpp).
    void resetSlices();
    bool slicesBusy() const { return pendingEvents > 0 || activePlayers > 0; }
    void playSlices(Frame& fr); // while slices wait or play
    void startDuePlayers();
    void startPlayer(SlicePlayer& player, const SliceEvent& event);
    inline float stepPlayer(SlicePlayer& player, float fracture, float blend, int& offset);
    bool stageSilenced(int stage) const;
    void prepareEdgeWindows();
    float edgeWindow(int distance, int fade) const;

    // Wet path (DelayEngineWet.cpp).
    void shapeWet(Frame& fr);
    inline void applyOutputMute(Frame& fr);
    inline void applyWidth(Frame& fr) const;
    inline void applyTone(Frame& fr);
    void updateToneCoefficients(float t);
    inline void applySmear(Frame& fr);
    inline void applyStageLevel(Frame& fr);
    bool smearRunsWholeSubBlock(int n) const;
    void finishWet(SubBlock& sb);
    void runSmearBlock(SubBlock& sb);

    // Room (DelayEngineRoom.cpp).
    static int targetRoomOf(const Plan& plan, const WetImpulse* impulse);
    void takeOverRoom(int kind, WetImpulse* impulse, float space);
    void exchangeImpulse(WetImpulse* impulse);
    bool roomIsSteady() const;
    void runRoom(SubBlock& sb, bool steady);
    void runSteadyRoom(SubBlock& sb);
    inline void runRoomSample(SubBlock& sb, int i);
    void switchRoom(int kind, WetImpulse* impulse);
    void emptyRoom();

    // Output pass (DelayEngineOutput.cpp).
    void writeOutputBlock(const SubBlock& sb, float* outL, float* outR);
    void writeOutput(const SubBlock& sb, int i, float* outL, float* outR);
    void runOutputFilters(const SubBlock& sb, float* lowL, float* lowR, float* envelope);
    void lowMonoRun(const SubBlock& sb, const float* lowL, const float* lowR, float* wL, float* wR);
    void wetGainRun(const SubBlock& sb, const float* envelope, float* wetGain);
    void meterRun(const SubBlock& sb, const float* wL, const float* wR, const float* left,
                  const float* right, bool mono);
    static void mixOutput(const SubBlock& sb, const float* wL, const float* wR,
                          const float* wetGain, float* left, float* right);
    inline void applyLowMono(float& wL, float& wR, float coefficient);
    inline float duckFactor(float key, float depth, float sensitivity, float evolve);
    static inline float duckGain(float depth, float envelope, float sensitivity, float evolve);
    inline void updateMeters(float inL, float inR, float wL, float wR, float outL, float outR,
                             bool mono);

    std::array<std::vector<float>, 2> history;
    std::array<SlicePlayer, playerCount> players{};
    std::array<SliceEvent, eventCount> events{};
    // The slices' raised-cosine edges, worked out in prepare for the usual fade (fadeLength) and
    // for short ones; other fades compute theirs.
    static constexpr int shortFades = 16;
    std::vector<float> fullFadeWindow;
    float shortFadeWindow[shortFades + 1][shortFades]{};
    double sampleRate = 48000.0;
    double previousDelay = 1.0;
    double currentDelay = 1.0;
    std::uint64_t samplesWritten = 0;
    std::uint64_t validFrom = 0;
    std::uint64_t throwEnd = 0;
    std::uint64_t smearStart = 0;
    std::uint64_t diffuserStart = 0;
    double nextEventTime = 0.0;
    double appliedDelay = 1.0;
    double tailGuardDelay = 1.0;
    std::uint64_t lastLoudWrite = 0;
    std::uint64_t tailGuardEnd = 0;
    bool loudWritten = false;
    std::int32_t lastBehavior = 0;
    std::uint64_t historySize = 0;
    std::uint64_t writeIndex = 0;
    std::int32_t crossfadeRemaining = 0;
    std::int32_t rampLength = 1;
    std::int32_t panicRemaining = 0;
    std::int32_t fadeLength = 1;
    std::int32_t pendingEvents = 0;
    // No queued slice can start or be discarded before this sample unless a slice is queued or
    // a block (with its plan) begins first; 0 looks at the queue on the next sample.
    std::uint64_t eventScanFrom = 0;
    std::int32_t activePlayers = 0;
    std::uint32_t eventCounter = 0;
    bool rampsPrimed = false;
    bool storyRunning = false;
    bool cutCleared = false;
    float duckEnvelope = 0.0f;
    float captureGate = 1.0f;
    float loopLowpass[2]{};
    float dcInput[2]{};
    float dcOutput[2]{};
    float toneLowpass[2]{};
    float lowMonoLowpass[2]{};
    float smearBuffers[2][smearLineCount][lineCapacity]{};
    std::int32_t smearLength[smearLineCount]{1, 1, 1};
    std::int32_t smearIndex[smearLineCount]{};
    std::int32_t smearShortest = 1;
    std::int32_t smearLongest = 1;
    bool smearByBlock = false; // this sub-block's smear lines run in finishWet
    float diffuserBuffers[2][diffuserLineCount][lineCapacity]{};
    std::int32_t diffuserLength[diffuserLineCount]{1, 1};
    std::int32_t diffuserIndex[diffuserLineCount]{};
    double glideDelay = 1.0;
    double glideCoefficient = 0.0;
    float hifiAmount = 0.0f;
    float toneCached = 100.0f;
    float toneCoefficient = 0.0f;
    float shelfGain = 0.0f;
    float lowMonoHzCached = -1.0f;
    float lowMonoCoefficient = 0.0f;

    LinearRamp feedbackRamp, mixRamp, lowMonoHzRamp, fractureRamp, evolveRamp, spaceRamp, duckRamp,
        toneRamp, inputGainRamp, outputGainRamp, bypassRamp, holdRamp, tailGainRamp, hifiRamp,
        glideRamp, diffuseRamp, swapRamp, routedWidthRamp, pingLRamp, pingRRamp;
    std::int32_t blockRampSamplesLeft = 0; // samples until every block ramp has arrived
    LinearRamp blendRamp, duckSensitivityRamp, stageGainRamp, stagePanRamp, stageTimingRamp,
        stageToneRamp, smearRamp, outputMutedRamp;

    SpatialRoom room;
    std::int32_t roomKind = 0;
    WetImpulse* roomImpulse = nullptr; // only compared, never called: it may already be gone
    float roomLast[2]{};
    std::int32_t roomFadeRemaining = 0;
    float roomSend = 0.0f;
    float rmsCoefficient = 1e-4f;
    float inputMeanSquare = 0.0f;
    float outputMeanSquare = 0.0f;
    bool impulseClearPending = true;

    BlockValues block;
    StageCache stageCache;
    DecibelCache inputTrim, outputTrim, stageGain;
};

} // namespace morvik
