#pragma once

// Small builders for WAV files in tests: every field is written explicitly so a
// test can break exactly the one it is about.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace wavtest
{

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(Bytes& b, uint64_t v)
{
    for (int s = 0; s < 32; s += 8)
        b.push_back(static_cast<uint8_t>(v >> s));
}

inline void put64(Bytes& b, uint64_t v)
{
    put32(b, v);
    put32(b, v >> 32);
}

inline void putId(Bytes& b, const std::string& id)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(id[i]));
}

inline void set32(Bytes& b, size_t at, uint64_t v)
{
    for (int s = 0; s < 4; ++s)
        b[at + s] = static_cast<uint8_t>(v >> (8 * s));
}

struct Format
{
    uint32_t tag = 1;
    uint32_t channels = 1;
    uint32_t rate = 48000;
    uint32_t bits = 16;
    std::optional<uint32_t> blockAlign; // channels x bits / 8 unless set
    // Extensible form: tag 0xFFFE with this sub-format tag in the identifier.
    std::optional<uint32_t> subFormat;
    uint32_t extensionSize = 22;
    size_t bodySize = 0; // 16 (40 extensible) unless set larger or smaller

    uint32_t align() const { return blockAlign ? *blockAlign : channels * bits / 8; }
};

inline Bytes fmtBody(const Format& f)
{
    Bytes b;
    put16(b, f.subFormat ? 0xFFFE : f.tag);
    put16(b, f.channels);
    put32(b, f.rate);
    put32(b, static_cast<uint64_t>(f.rate) * f.align());
    put16(b, f.align());
    put16(b, f.bits);
    if (f.subFormat)
    {
        static const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        put16(b, f.extensionSize);
        put16(b, f.bits); // valid bits
        put32(b, f.channels == 2 ? 3 : 4);
        put16(b, *f.subFormat);
        b.insert(b.end(), guidTail, guidTail + 14);
    }
    if (f.bodySize != 0)
        b.resize(f.bodySize, 0);
    return b;
}

// Sample encoders: values are in -1..1 for integer formats, raw for float.
inline Bytes pcm(const std::vector<double>& samples, uint32_t bits)
{
    Bytes b;
    for (double x : samples)
    {
        if (bits == 8)
        {
            b.push_back(static_cast<uint8_t>(std::lround(x * 127.0) + 128));
            continue;
        }
        const double full = std::ldexp(1.0, static_cast<int>(bits) - 1) - 1.0;
        const auto v = static_cast<int64_t>(std::llround(x * full));
        for (uint32_t s = 0; s < bits; s += 8)
            b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> s));
    }
    return b;
}

inline Bytes float32(const std::vector<float>& samples)
{
    Bytes b(samples.size() * 4);
    std::memcpy(b.data(), samples.data(), b.size());
    return b;
}

struct Chunk
{
    std::string id;
    Bytes body;
    std::optional<uint64_t> sizeField; // the body size unless set
    bool pad = true;                   // pad byte after an odd body
};

inline void putChunk(Bytes& b, const Chunk& c)
{
    putId(b, c.id);
    put32(b, c.sizeField ? *c.sizeField : c.body.size());
    b.insert(b.end(), c.body.begin(), c.body.end());
    if (c.pad && (c.body.size() & 1) != 0)
        b.push_back(0);
}

inline Bytes chunks(const std::vector<Chunk>& list)
{
    Bytes b;
    for (const auto& c : list)
        putChunk(b, c);
    return b;
}

// "RIFF" file; the RIFF size is the true one unless given.
inline Bytes riff(const std::vector<Chunk>& list, std::optional<uint64_t> riffSize = {},
                  const std::string& id = "RIFF")
{
    const Bytes body = chunks(list);
    Bytes b;
    putId(b, id);
    put32(b, riffSize ? *riffSize : 4 + body.size());
    putId(b, "WAVE");
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

struct Rf64Fields
{
    std::optional<uint64_t> riffSize; // the true one unless set
    uint64_t dataSize = 0;            // ds64 data size
    uint32_t ds64Size = 28;
    uint32_t riffField = 0xFFFFFFFF; // ignored by readers
};

inline Bytes rf64(const std::vector<Chunk>& list, const Rf64Fields& f)
{
    const Bytes body = chunks(list);
    Bytes ds64;
    put64(ds64, 0); // RIFF size, set below
    put64(ds64, f.dataSize);
    put64(ds64, 0); // sample count
    put32(ds64, 0); // table length
    ds64.resize(f.ds64Size, 0);
    Bytes b;
    putId(b, "RF64");
    put32(b, f.riffField);
    putId(b, "WAVE");
    putId(b, "ds64");
    put32(b, f.ds64Size);
    b.insert(b.end(), ds64.begin(), ds64.end());
    if ((f.ds64Size & 1) != 0)
        b.push_back(0);
    b.insert(b.end(), body.begin(), body.end());
    const uint64_t riffSize = f.riffSize ? *f.riffSize : b.size() - 8;
    for (int s = 0; s < 8; ++s)
        b[20 + s] = static_cast<uint8_t>(riffSize >> (8 * s));
    return b;
}

// A plain file: "fmt " then "data".
inline Bytes wav(const Format& f, const Bytes& data)
{
    return riff({{"fmt ", fmtBody(f)}, {"data", data}});
}

inline Bytes monoFloat(uint32_t rate, const std::vector<float>& samples)
{
    return wav({.tag = 3, .channels = 1, .rate = rate, .bits = 32}, float32(samples));
}

inline Bytes stereoFloat(uint32_t rate, const std::vector<float>& left,
                         const std::vector<float>& right)
{
    std::vector<float> frames;
    for (size_t i = 0; i < left.size(); ++i)
    {
        frames.push_back(left[i]);
        frames.push_back(right[i]);
    }
    return wav({.tag = 3, .channels = 2, .rate = rate, .bits = 32}, float32(frames));
}

} // namespace wavtest
