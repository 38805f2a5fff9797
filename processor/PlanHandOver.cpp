#include "MorVikAudioProcessor.h"

#include "BlockTiming.h"
#include "TailRule.h"

#include <algorithm>

void MorVikAudioProcessor::publishPlanUnlocked(morvik::Plan newPlan)
{
    plan = morvik::sanitisePlan(newPlan);
    const auto words = morvik::planToWords(plan);
    // The caller's first counter increment made the counter odd; the fence
    // keeps the word stores behind it on every CPU.
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i < words.size(); ++i)
        publishedPlan[i].store(words[i], std::memory_order_relaxed);
}

// Parameters and plan words are copied together under the plan counter so a
// block never mixes two publishes. After three torn reads the block keeps the
// previous copy instead of waiting for the writer.
void MorVikAudioProcessor::readConsistentCopy()
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto before = planRevision.load(std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        const auto values = clampedParameterValues();
        morvik::PlanWords words;
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = publishedPlan[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (planRevision.load(std::memory_order_relaxed) == before)
        {
            parameterSnapshot = values;
            audioPlan = morvik::planFromWords(words);
            return;
        }
    }
}

morvik::ParameterValues MorVikAudioProcessor::clampedParameterValues() const
{
    morvik::ParameterValues values;
    for (int i = 0; i < morvik::parameterCount; ++i)
        values[static_cast<std::size_t>(i)] = morvik::clampParameterValue(
            i, parameterValues[static_cast<std::size_t>(i)]->load(std::memory_order_relaxed));
    return values;
}

void MorVikAudioProcessor::updateTailEstimateUnlocked()
{
    const auto values = clampedParameterValues();

    morvik::HostTempo tempo;
    tempo.bpm = hostBpm.load(std::memory_order_relaxed);
    tempo.beatsPerBar = beatsPerBar.load(std::memory_order_relaxed);

    morvik::TailInputs inputs;
    inputs.bypassCut =
        values[morvik::paramInternalBypass] > 0.5f && values[morvik::paramBypassTail] >= 0.5f;
    inputs.hold = values[morvik::paramHold] > 0.5f;
    inputs.delaySeconds = std::min(morvik::repeatSeconds(values, tempo), 16.0);
    inputs.feedback = values[morvik::paramFeedback];
    inputs.room = plan.room;
    inputs.algorithm = plan.algorithm;
    inputs.impulseLengthMs = impulseLengthMs.load(std::memory_order_relaxed);
    tailSeconds.store(morvik::tailLengthSeconds(inputs), std::memory_order_relaxed);
}
