/*
 * Decides whether a byte buffer is a WAV file the engine accepts and, if so, where its format and
 * sample data lie. readWavLayout checks the buffer bounds and the "WAVE" id, then readContainer
 * reads a RIFF or RF64 header into a Container holding the declared size, the ds64 data size and
 * the first chunk offset. ChunkWalk then steps from chunk to chunk up to the end the container
 * declares. It hands "fmt " bodies to readFormat and "data" bodies to dataFits, and returns the
 * layout only once a data chunk has followed a format chunk.
 */
#include "WavLayout.h"

#include <cstring>

namespace morvik
{
namespace
{

// Caps the data length: at 48000 Hz a file may hold at most 3 × 48000 = 144000 frames.
constexpr int maxSeconds = 3;
constexpr int minSampleRate = 8000;
constexpr int maxSampleRate = 192000;
constexpr uint16_t tagPcm = 1;
constexpr uint16_t tagFloat = 3;
constexpr uint16_t tagExtensible = 0xFFFE;
constexpr uint64_t plainFmtSize = 16;
constexpr uint64_t extensibleFmtSize = 40;
constexpr uint64_t minExtensionSize = 22;
constexpr uint64_t minDs64Size = 28;
// A 32-bit data chunk size equal to this value defers to the 64-bit size in ds64.
constexpr uint32_t sizeInDs64 = 0xFFFFFFFF;

// Little-endian: the bytes 0x34 0x12 give 0x1234.
uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t readU64(const uint8_t* p)
{
    return static_cast<uint64_t>(readU32(p)) | static_cast<uint64_t>(readU32(p + 4)) << 32;
}

bool hasId(const uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

struct Container
{
    uint64_t riffSize = 0;
    uint64_t ds64DataSize = 0; // 0 in RIFF files and when RF64 leaves it to the chunk
    uint64_t firstChunk = 0;
};

std::optional<Container> readRf64Container(const uint8_t* bytes, uint64_t size)
{
    // The size check comes before the "ds64" id at offset 12 and its fields are read.
    if (size < 48 || !hasId(bytes + 12, "ds64"))
        return std::nullopt;
    const uint64_t bodySize = readU32(bytes + 16);
    // The body starts at offset 20, and size is at least 48 here, so size - 20 cannot wrap.
    if (bodySize < minDs64Size || bodySize > size - 20)
        return std::nullopt;
    // Chunk bodies are padded to even length: a 29-byte body puts the first chunk at 50.
    const uint64_t firstChunk = 20 + bodySize + (bodySize & 1);
    if (firstChunk > size)
        return std::nullopt;
    return Container{readU64(bytes + 20), readU64(bytes + 28), firstChunk};
}

std::optional<Container> readContainer(const uint8_t* bytes, uint64_t size)
{
    if (hasId(bytes, "RF64"))
        return readRf64Container(bytes, size);
    if (hasId(bytes, "RIFF"))
        return Container{readU32(bytes + 4), 0, 12};
    return std::nullopt;
}

bool bitsSuitFormat(int formatTag, int bits)
{
    if (formatTag == tagPcm)
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (formatTag == tagFloat)
        return bits == 32;
    return false;
}

// Fills the format fields of the layout from a "fmt " body of the given size.
bool readFormat(const uint8_t* body, uint64_t size, WavLayout& layout)
{
    if (size < plainFmtSize)
        return false;
    int tag = readU16(body);
    layout.channels = readU16(body + 2);
    const uint32_t rate = readU32(body + 4);
    layout.blockAlign = readU16(body + 12);
    layout.bitsPerSample = readU16(body + 14);
    layout.extensible = tag == tagExtensible;
    if (layout.extensible)
    {
        // The extension fields are only read once the body is known to hold them.
        if (size < extensibleFmtSize)
            return false;
        const uint64_t extensionSize = readU16(body + 16);
        // The extension starts at body offset 18, and size is at least 40 here, so the subtraction
        // cannot wrap.
        if (extensionSize < minExtensionSize || extensionSize > size - 18)
            return false;
        // An extensible format is replaced by its sub-format tag.
        tag = readU16(body + 24);
    }
    layout.formatTag = tag;
    if (layout.channels < 1 || layout.channels > 2)
        return false;
    if (rate < minSampleRate || rate > maxSampleRate)
        return false;
    layout.sampleRate = static_cast<int>(rate);
    if (!bitsSuitFormat(tag, layout.bitsPerSample))
        return false;
    // For stereo 24-bit samples, blockAlign must be 2 × 24 / 8 = 6.
    return layout.blockAlign == layout.channels * layout.bitsPerSample / 8;
}

bool dataFits(uint64_t size, const WavLayout& layout)
{
    // blockAlign is at least 1 here, because takeData only runs after readFormat has accepted
    // channels and bits. A size of 0 or a partial frame refuses the file.
    if (size == 0 || size % static_cast<uint64_t>(layout.blockAlign) != 0)
        return false;
    const uint64_t frameLimit = static_cast<uint64_t>(maxSeconds) * layout.sampleRate;
    return size / static_cast<uint64_t>(layout.blockAlign) <= frameLimit;
}

class ChunkWalk
{
public:
    ChunkWalk(const uint8_t* bytes, const Container& container)
        : bytes(bytes), ds64DataSize(container.ds64DataSize), end(container.riffSize + 8),
          pos(container.firstChunk)
    {
    }

    std::optional<WavLayout> run()
    {
        while (pos < end)
        {
            if (!readChunk())
                return std::nullopt;
        }
        if (!seenData)
            return std::nullopt;
        return layout;
    }

private:
    bool readChunk()
    {
        // end - pos is checked before it is used, so neither test can wrap.
        if (end - pos < 8)
            return false;
        const uint8_t* header = bytes + pos;
        const bool isData = hasId(header, "data");
        uint64_t size = readU32(header + 4);
        if (isData && ds64DataSize != 0)
        {
            // When ds64 gives the data size, the chunk's own size must be the defer marker or that
            // same value.
            if (size != sizeInDs64 && size != ds64DataSize)
                return false;
            size = ds64DataSize;
        }
        if (size > end - pos - 8)
            return false;
        const uint64_t body = pos + 8;
        if (hasId(header, "fmt ") && !takeFormat(body, size))
            return false;
        if (isData && !takeData(body, size))
            return false;
        pos = body + size;
        // The pad byte is skipped only inside the container, so an unpadded odd last chunk is
        // still accepted.
        if ((size & 1) != 0 && pos < end)
            ++pos;
        return true;
    }

    bool takeFormat(uint64_t body, uint64_t size)
    {
        // A second "fmt " chunk refuses the file.
        if (seenFormat)
            return false;
        seenFormat = true;
        layout.fmtOffset = body;
        layout.fmtSize = size;
        return readFormat(bytes + body, size, layout);
    }

    bool takeData(uint64_t body, uint64_t size)
    {
        // Data before any format, or a second data chunk, refuses the file.
        if (seenData || !seenFormat || !dataFits(size, layout))
            return false;
        seenData = true;
        layout.dataOffset = body;
        layout.dataSize = size;
        layout.frames = size / static_cast<uint64_t>(layout.blockAlign);
        return true;
    }

    const uint8_t* bytes;
    uint64_t ds64DataSize;
    uint64_t end;
    uint64_t pos;
    bool seenFormat = false;
    bool seenData = false;
    WavLayout layout;
};

} // namespace

std::optional<WavLayout> readWavLayout(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < wavMinBytes || size > wavMaxBytes || !hasId(bytes + 8, "WAVE"))
        return std::nullopt;
    const uint64_t count = size;
    const auto container = readContainer(bytes, count);
    // The size must cover "WAVE" and stay inside the buffer; count is at least 12, so count - 8
    // cannot wrap.
    if (!container || container->riffSize < 4 || container->riffSize > count - 8)
        return std::nullopt;
    // The first chunk must start inside the declared container.
    if (container->firstChunk >= container->riffSize + 8)
        return std::nullopt;
    return ChunkWalk(bytes, *container).run();
}

} // namespace morvik
