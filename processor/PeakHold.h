#pragma once

#include <atomic>

namespace morvik
{

// Raises a held peak that the editor reads and clears concurrently. Bounded:
// after three lost races the block's peak is dropped rather than spinning on
// the audio thread.
inline void raisePeakHold(std::atomic<float>& held, float peak)
{
    float seen = held.load(std::memory_order_relaxed);
    for (int attempt = 0; attempt < 3 && peak > seen; ++attempt)
        if (held.compare_exchange_strong(seen, peak, std::memory_order_relaxed))
            return;
}

} // namespace morvik
