/*
 * Message-thread operations that change the sound or read it for the editor. Each plan change here
 * happens under soundLock between two planRevision increments, so the counter is odd while the
 * words are written. User edits are wrapped in beginUserEdit and endUserEdit, which are called
 * with no lock held. Trigger presses go through counters and also through a host parameter pulse.
 */
#include "MorVikAudioProcessor.h"

#include "BlockTiming.h"
#include "Outside.h"
#include "SoundFingerprint.h"
#include "SoundParameters.h"
#include "UiScale.h"
#include "UserPresetFolder.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int lastDivision = 19;
constexpr double defaultFreeSeconds = 0.32847000122070313; // the float default 328.47 ms
constexpr double maxPreviewSeconds = 16.0;

// The gesture brackets the change so the host records it as one user action. The value is clamped
// before it is converted to the normalised range.
void pressParameter(MorVikAudioProcessor& processor, int row, float value)
{
    auto& parameter = morvik::hostParameter(processor, row);
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(
        parameter.convertTo0to1(morvik::clampParameterValue(row, value)));
    parameter.endChangeGesture();
}

} // namespace

void MorVikAudioProcessor::setPlan(morvik::Plan newPlan, bool asUserEdit)
{
    if (asUserEdit)
        beginUserEdit();
    {
        const std::lock_guard<std::mutex> lock(soundLock);
        // Retired impulses are reclaimed here because the lock is already held.
        reclaimRetiredUnlocked();
        planRevision.fetch_add(1);
        publishPlanUnlocked(newPlan);
        planRevision.fetch_add(1);
        updateTailEstimateUnlocked();
    }
    if (asUserEdit)
        endUserEdit();
}

// An optimistic write: refused when any other plan change came since the caller read
// `revision`, so a stage editor that stayed open never overwrites that change.
bool MorVikAudioProcessor::trySetStage(int index, const morvik::Stage& stage,
                                       std::uint64_t& revision)
{
    const std::lock_guard<std::mutex> lock(soundLock);
    if (index < 0 || index >= plan.count || planRevision.load() != revision)
        return false;
    auto changed = plan;
    changed.stages[static_cast<std::size_t>(index)] = stage;
    planRevision.fetch_add(1);
    publishPlanUnlocked(changed);
    // fetch_add returns the odd value, so adding one gives the new even revision. From 4 the
    // counter goes to 5 and then 6, and revision becomes 6 for the caller's next try.
    revision = planRevision.fetch_add(1) + 1;
    return true;
}

// The counter reaches the audio thread even when no block sees the parameter pulse.
void MorVikAudioProcessor::fireTrigger(int parameterIndex)
{
    if (parameterIndex == morvik::paramThrowTrigger)
        throwTriggerCount.fetch_add(1);
    else if (parameterIndex == morvik::paramPanicTrigger)
        panicTriggerCount.fetch_add(1);
    else
        return;
    pressParameter(*this, parameterIndex, 1.0f);
    pressParameter(*this, parameterIndex, 0.0f);
}

// One undoable edit; the A/B slots, favourites and editor settings stay.
void MorVikAudioProcessor::resetSound()
{
    beginUserEdit();
    morvik::setAllParameters(*this, morvik::defaultParameterValues());
    {
        const std::lock_guard<std::mutex> lock(soundLock);
        planRevision.fetch_add(1);
        // The impulse is cleared and published as null with rate 0 inside the same odd window as
        // the default plan.
        impulseData.reset();
        impulseHash = 0;
        impulseName.clear();
        publishImpulseUnlocked(nullptr, 0.0);
        publishPlanUnlocked(morvik::processorDefaultPlan());
        baseline = morvik::defaultParameterValues();
        presetName = "Crossroads";
        presetId = "INIT";
        loadedFingerprint = soundFingerprintUnlocked();
        planRevision.fetch_add(1);
        updateTailEstimateUnlocked();
    }
    endUserEdit();
}

void MorVikAudioProcessor::setUiScale(float scale)
{
    uiScale.store(morvik::snapUiScale(scale));
}

double MorVikAudioProcessor::previewDelayMs() const
{
    const auto live = [this](int row)
    { return parameterValues[static_cast<std::size_t>(row)]->load(std::memory_order_relaxed); };

    const float sync = live(morvik::paramSync);
    // A non-finite sync counts as synced; otherwise sync must be above 0.5.
    const bool synced = !std::isfinite(sync) || (sync >= 0.0f && std::min(sync, 1.0f) > 0.5f);
    double seconds = 0.0;
    if (synced)
    {
        const float division = live(morvik::paramTimeDivision);
        // A non-finite division falls back to index 10. The index is then clamped to 0..19 and
        // rounded, so 19.6 gives 19.
        const double index =
            std::round(std::clamp(std::isfinite(division) ? static_cast<double>(division) : 10.0,
                                  0.0, static_cast<double>(lastDivision)));
        // Beats become seconds at the host tempo: 2 beats at 120 bpm give 1 s.
        seconds = morvik::noteLengthBeats(static_cast<float>(index), beatsPerBar.load()) * 60.0 /
                  hostBpm.load();
    }
    else
    {
        const float freeMs = live(morvik::paramTimeFreeMs);
        // Free time is clamped to 1..4000 ms, so 5000 ms previews as 4 s.
        seconds = std::isfinite(freeMs)
                      ? std::clamp(static_cast<double>(freeMs), 1.0, 4000.0) * 0.001
                      : defaultFreeSeconds;
    }
    // Both paths are capped at 16 s before the value is turned back into milliseconds.
    return std::min(seconds, maxPreviewSeconds) * 1000.0;
}

bool MorVikAudioProcessor::isFavorite(const juce::String& presetIdToFind) const
{
    const std::lock_guard<std::mutex> lock(soundLock);
    juce::StringArray pieces;
    // Favourites are preset IDs joined by "|", and the match is exact.
    pieces.addTokens(favorites, "|", "");
    return pieces.contains(presetIdToFind);
}

// The per-user lookup goes through the outside seam, so tests keep to a private home.
juce::File MorVikAudioProcessor::userPresetDirectory() const
{
    return morvik::userPresetFolder(
        juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory),
        novarilumex::release::outside().userDatabase);
}
