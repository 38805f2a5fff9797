#pragma once

namespace morvik
{

// One block's look at a momentary trigger: it fires on a rise of the parameter
// above 0.5, or when the editor's press counter moved since the last block
// (so a pulse too short for any block to see still counts). Only inequality is
// tested, so the counter may wrap; two presses between blocks fire once.
inline bool triggerFires(float value, int count, bool& high, int& seen)
{
    const bool isHigh = value > 0.5f;
    const bool fires = (isHigh && !high) || count != seen;
    high = isHigh;
    seen = count;
    return fires;
}

} // namespace morvik
