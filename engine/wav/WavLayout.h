#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace morvik
{

// Where the samples of an accepted WAV file lie and how they are stored. Every
// offset and size is 64-bit so that RF64 sizes never wrap.
struct WavLayout
{
    int formatTag = 0; // 1 integer PCM or 3 IEEE float (extensible resolved to its sub-format)
    bool extensible = false;
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
    uint64_t fmtOffset = 0; // body of the "fmt " chunk
    uint64_t fmtSize = 0;
    uint64_t dataOffset = 0; // body of the "data" chunk
    uint64_t dataSize = 0;
    uint64_t frames = 0;
};

inline constexpr size_t wavMinBytes = 12;
inline constexpr size_t wavMaxBytes = 2097152;

// Checks the container, the chunk walk and the format values of a RIFF or RF64
// WAV file without trusting any size in it; nullopt when the file is refused.
std::optional<WavLayout> readWavLayout(const uint8_t* bytes, size_t size);

} // namespace morvik
