// Feeds arbitrary bytes to the impulse decoder. Whatever the bytes, decoding must
// neither crash nor hang nor allocate without bound; an accepted file must have a
// layout that lies inside the bytes and an impulse that plays finite samples.

#include "RoomImpulse.h"
#include "WavLayout.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{

void checkLayout(const uint8_t* data, size_t size)
{
    const auto layout = morvik::readWavLayout(data, size);
    if (!layout)
        return;
    const bool inside = layout->fmtOffset + layout->fmtSize <= size &&
                        layout->dataOffset + layout->dataSize <= size;
    const bool whole =
        layout->frames * static_cast<uint64_t>(layout->blockAlign) == layout->dataSize &&
        layout->frames > 0 && layout->frames <= 3 * static_cast<uint64_t>(layout->sampleRate);
    if (!inside || !whole)
        __builtin_trap();
}

void checkPlays(RoomImpulse& room)
{
    std::array<float, 64> in{}, outL{}, outR{};
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = i % 3 == 0 ? 1.0f : -0.5f;
    for (int block = 0; block < 8; ++block)
    {
        room.tickBlock(in.data(), in.data(), outL.data(), outR.data(), 64);
        for (size_t i = 0; i < in.size(); ++i)
            if (!std::isfinite(outL[i]) || !std::isfinite(outR[i]))
                __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkLayout(data, size);
    // The byte count picks the host rate, so appending bytes (ignored past the RIFF
    // end) explores every processing factor.
    static constexpr std::array<double, 4> hostRates{48000.0, 44100.0, 96000.0, 192000.0};
    const juce::MemoryBlock bytes(data, size);
    if (auto room = RoomImpulse::decode(bytes, hostRates[size % hostRates.size()]))
        checkPlays(*room);
    return 0;
}
