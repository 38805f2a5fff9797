#pragma once

#include "ParameterSpecs.h"
#include "Plan.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvik
{

// 64-bit FNV-1a over bytes: the hash of the imported impulse file (0 for no bytes).
std::uint64_t impulseBytesHash(const void* bytes, std::size_t size);

// The sound reduced to one 64-bit word: FNV-1a run over 64-bit words instead of bytes.
// `values` are the live parameter values in table order; `plan` is the processor's
// (already sanitised) plan; `impulseHash` is impulseBytesHash of the imported impulse.
// Triggers, preset identity, baseline and host settings do not enter it.
std::uint64_t soundFingerprint(const ParameterValues& values, const Plan& plan,
                               std::uint64_t impulseHash);

// Lower-case hexadecimal without prefix or leading zeros ("0" for zero).
std::string fingerprintText(std::uint64_t fingerprint);

} // namespace morvik
