/*
 * Rebuilds an accepted file as a plain RIFF image that holds only its checked "fmt " and "data"
 * bodies, copied from the offsets in the layout.
 */
#include "WavReaderImage.h"

namespace morvik
{
namespace
{

void appendId(std::vector<uint8_t>& out, const char* id)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(id[i]));
}

// Writes the low 32 bits of value, least significant byte first.
void appendU32(std::vector<uint8_t>& out, uint64_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendChunk(std::vector<uint8_t>& out, const char* id, const uint8_t* body, uint64_t size)
{
    appendId(out, id);
    appendU32(out, size);
    out.insert(out.end(), body, body + size);
    if ((size & 1) != 0)
        out.push_back(0);
}

} // namespace

std::vector<uint8_t> buildWavReaderImage(const uint8_t* bytes, const WavLayout& layout)
{
    const uint64_t fmtPadded = layout.fmtSize + (layout.fmtSize & 1);
    const uint64_t dataPadded = layout.dataSize + (layout.dataSize & 1);
    // Counts "WAVE", two 8-byte chunk headers and the padded bodies: fmt 16 and data 3 give 4 + 8
    // + 16 + 8 + 4 = 40.
    const uint64_t riffSize = 4 + 8 + fmtPadded + 8 + dataPadded;

    std::vector<uint8_t> image;
    image.reserve(8 + riffSize);
    appendId(image, "RIFF");
    appendU32(image, riffSize);
    appendId(image, "WAVE");
    appendChunk(image, "fmt ", bytes + layout.fmtOffset, layout.fmtSize);
    appendChunk(image, "data", bytes + layout.dataOffset, layout.dataSize);
    return image;
}

} // namespace morvik
