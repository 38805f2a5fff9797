#pragma once

#include "ParameterSpecs.h"
#include "Plan.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <optional>

namespace morvik
{

// The newest versions of the sound state tree and of its stage records.
constexpr int stateVersion = 7;
constexpr int stageStateVersion = 5;

// Texts longer than these are cut on reading: a huge name would push a snapshot over the
// A/B slot limit and make the plug-in refuse its own saved state.
constexpr int maxImpulseNameChars = 120;
constexpr int maxPresetTextChars = 256;
constexpr int maxFavoritesChars = 8192;

// The per-song settings and A/B slots that only host state carries.
struct HostKeys
{
    int inputMeter = 0;
    int outputMeter = 0;
    float uiScale = 1.0f;
    float meterMs = 700.0f;
    bool reducedMotion = false;
    juce::String favorites;
    int compareActive = 0;
    std::array<juce::MemoryBlock, 2> compareSlots;
};

// Everything a sound state tree says, checked and brought into range, ready to apply.
// Only the baseline still depends on the live parameters: a row the tree does not name
// falls back to the live value when the sound is applied.
struct SoundReading
{
    ParameterValues values{};
    Plan plan; // as read; sanitised when it is published
    juce::MemoryBlock impulseBytes;
    std::uint64_t impulseHash = 0;
    juce::String impulseName; // empty whenever impulseBytes is
    juce::String presetName;
    juce::String presetId;
    std::optional<std::uint64_t> loadedFingerprint;
    std::array<std::optional<double>, parameterCount> baseline{};
    std::optional<HostKeys> host; // only for a full (host state) reading
};

// Reads a sound state tree of any version the plug-in has written. Returns nothing when
// the tree must be refused as a whole: wrong type, unknown versions, malformed impulse or
// A/B slot text, a slot that is not a sound, or the impulse room without an impulse.
// Malformed values inside an accepted tree are clamped or defaulted instead. `full` also
// reads the host keys. Never throws; running out of memory refuses the tree.
std::optional<SoundReading> readSoundTree(const juce::ValueTree& tree, bool full);

// The baseline value of `row` from its reading, given the parameter's live value.
float baselineValue(const SoundReading& reading, int row, float liveValue);

} // namespace morvik
